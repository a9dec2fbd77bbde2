// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Goals end to end: the arm_task_center executable with the test tree, driven
// by an action client, an exception-handling service and detector publishers
// in the test process.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>

#include "vantrelo_arm_test_support/node_process_test.hpp"

using namespace std::chrono_literals;
using test_support::GoalOutcome;
using test_support::TestTaskMode;

namespace
{

// A run whose tree never writes a status code still reports this one. It is a listed error number,
// so such a run also calls the exception service, even when the tree succeeds.
constexpr int32_t kSeededStatusCode = 102500000;

using TaskRun = test_support::NodeProcessTest;

}  // namespace

// The success flag and the exception request vary independently: success with 555 makes a request,
// while failure with 777 makes none. What decides is the status code, not the outcome.
struct OutcomeCase
{
  const char * name;
  test_support::TestTaskMode task_mode;
  bool success;
  int32_t status_code;
  bool exception_request;
};

class TaskOutcome : public TaskRun, public ::testing::WithParamInterface<OutcomeCase>
{
};

TEST_P(TaskOutcome, ResultCarriesTreeOutcomeAndStatusCode)
{
  const auto & c = GetParam();
  // The service answers true at once, so the rows that make a request end as quickly as the others
  // and log the same answer lines.
  peer_.ServeExceptionHandling(true, 0ms);
  StartNode();

  const GoalOutcome outcome = peer_.SendGoal(c.task_mode, 7, 15s);
  ASSERT_TRUE(outcome.accepted);
  ASSERT_TRUE(outcome.result_received) << "the goal must always end as succeeded";
  EXPECT_EQ(outcome.success, c.success);
  EXPECT_EQ(outcome.status_code, c.status_code);
  EXPECT_TRUE(outcome.message.empty());

  // The result can reach the client before the node has written its last lines, so the log is
  // counted only after the run's end has been seen.
  WaitForRunEnd(1);
  // The expected text repeats the node's own spelling and colour codes, green for success and red
  // for failure. Correcting a word here alone would make the count 0.
  EXPECT_EQ(
    Count(
      c.success ? "[INFO] \033[1;32mArm task succeed to compelte.\033[0m"
                : "[ERROR] \033[1;31mArm task failed to compelte.\033[0m"),
    1U);
  EXPECT_EQ(Count("[INFO] status_code: " + std::to_string(c.status_code)), 1U);
  const auto cost = node_->LinesContaining("Arm task excute cost");
  ASSERT_EQ(cost.size(), 1U);
  // The cost is whole milliseconds printed with four zero decimals, such as 812.0000 ms. The $
  // makes the colour reset the end of the line, while the search leaves the start free for a
  // prefix.
  EXPECT_TRUE(std::regex_search(
    cost[0], std::regex(R"(\[INFO\] \x1b\[1;35mArm task excute cost \d+\.0000 ms\x1b\[0m$)")))
    << cost[0];

  if (c.exception_request) {
    // Comparing the whole list checks two things at once: exactly one request was sent, and it
    // carried the code of the result.
    EXPECT_EQ(peer_.ExceptionRequests(), std::vector<int32_t>{c.status_code});
    EXPECT_EQ(Count("[WARN] Waiting ExceptionHandleSrv to complete."), 1U);
    EXPECT_EQ(Count("[INFO] exception handle response ret: true"), 1U);
    EXPECT_EQ(Count("[INFO] ExceptionHandleSrv succeed."), 1U);
  } else {
    EXPECT_TRUE(peer_.ExceptionRequests().empty());
    EXPECT_EQ(Count("Waiting ExceptionHandleSrv"), 0U);
  }
}

INSTANTIATE_TEST_SUITE_P(
  Outcomes, TaskOutcome,
  ::testing::Values(
    // 555 and 102500000 are the listed error numbers of the test set-up.
    OutcomeCase{"SuccessCodeNeverWritten", TestTaskMode::kSucceeds, true, kSeededStatusCode, true},
    OutcomeCase{"FailureWithUnlistedCode", TestTaskMode::kFailsWith777, false, 777, false},
    OutcomeCase{"SuccessWithListedCode", TestTaskMode::kSucceedsWith555, true, 555, true},
    OutcomeCase{
      "FailureCodeNeverWritten", TestTaskMode::kFailsKeepingCode, false, kSeededStatusCode, true}),
  [](const auto & info) { return std::string(info.param.name); });

TEST_F(TaskRun, RejectsGoalWhileTaskRunsAndKeepsTheRunningTarget)
{
  StartNode();
  // 556 is not a listed error number, so this test needs no exception service and the run ends
  // with its tree.
  ASSERT_TRUE(peer_.SendGoalAsync(TestTaskMode::kSlowSucceedsWith556, 10, 5s));
  // The second goal may only go out once the first is known to be running. Otherwise the rejection
  // below would depend on timing.
  ASSERT_TRUE(node_->WaitForLineContaining("Start executing arm task", 5s));

  const GoalOutcome rejected = peer_.SendGoal(TestTaskMode::kSucceeds, 20, 5s);
  EXPECT_FALSE(rejected.accepted);

  const auto first = peer_.WaitForAsyncResult(10s);
  ASSERT_TRUE(first && first->result_received);
  EXPECT_TRUE(first->success);
  EXPECT_EQ(first->status_code, 556);
  WaitForRunEnd(1);

  // Both requests were logged in full, the rejected one too.
  EXPECT_EQ(Count("[INFO] Received goal request: task_mode: 6"), 1U);
  EXPECT_EQ(Count("[INFO] Received goal request: task_mode: 1"), 1U);
  EXPECT_EQ(Count("Aim_trash info --------------------------------------------------"), 2U);
  // The colon keeps these counts to the logged requests: the tree's own line says "aim class_id
  // 10" without one and is checked separately below.
  EXPECT_EQ(Count("class_id: 10"), 1U);
  EXPECT_EQ(Count("class_id: 20"), 1U);
  // The running task's target stayed on the blackboard.
  EXPECT_EQ(Count("[INFO] TaskModeScript finished with aim class_id 10"), 1U);

  // Once the node is free again the next goal is accepted and its target stored.
  const GoalOutcome next = peer_.SendGoal(TestTaskMode::kSlowSucceedsWith556, 30, 10s);
  EXPECT_TRUE(next.accepted);
  // The log keeps growing over the life of the process, so the second run is awaited as end number
  // 2. Waiting for 1 would return on the first run's line.
  WaitForRunEnd(2);
  EXPECT_EQ(Count("[INFO] TaskModeScript finished with aim class_id 30"), 1U);
}

TEST_F(TaskRun, CancelIsAcceptedAndTheRunStillSucceeds)
{
  StartNode();
  ASSERT_TRUE(peer_.SendGoalAsync(TestTaskMode::kSlowSucceedsWith556, 1, 5s));
  ASSERT_TRUE(node_->WaitForLineContaining("Start executing arm task", 5s));
  peer_.CancelAll();
  // Seeing the cancel in the log before the result is awaited shows that it arrived. Without this,
  // a run that ended first would pass as one that survived a cancel.
  ASSERT_TRUE(node_->WaitForLineContaining("Received cancel request", 5s));
  const auto outcome = peer_.WaitForAsyncResult(10s);
  ASSERT_TRUE(outcome && outcome->result_received);
  EXPECT_TRUE(outcome->success);
  WaitForRunEnd(1);
  EXPECT_EQ(Count("Received cancel request"), 1U);
}

TEST_F(TaskRun, RunErrorIsReportedAndReleasesTheNode)
{
  // All three goals go to the same process. Each later one gets a result only if the error before
  // it released the node, so their order is part of the test.
  StartNode();
  const GoalOutcome failed = peer_.SendGoal(TestTaskMode::kThrows, 1, 10s);
  ASSERT_TRUE(failed.accepted);
  ASSERT_TRUE(failed.result_received);
  EXPECT_FALSE(failed.success);
  // A run that ends in an error reports 0 and not the seeded code, which sets it apart from a tree
  // that merely fails without writing a code.
  EXPECT_EQ(failed.status_code, 0);
  WaitForRunEnd(1);
  EXPECT_EQ(Count("simulated fault in TaskModeScript"), 1U);

  const GoalOutcome clash = peer_.SendGoal(TestTaskMode::kWritesTextStatusCode, 1, 10s);
  ASSERT_TRUE(clash.result_received);
  EXPECT_FALSE(clash.success);

  // An ordinary failure comes last to show that normal reporting is back: 777 must arrive
  // unchanged after two runs that ended in errors.
  const GoalOutcome next = peer_.SendGoal(TestTaskMode::kFailsWith777, 1, 10s);
  ASSERT_TRUE(next.result_received);
  EXPECT_EQ(next.status_code, 777);
}

struct ExceptionServiceCase
{
  const char * name;
  bool ret;
  // Also the lower bound for the goal's elapsed time, since the result may only be sent after the
  // service has answered.
  std::chrono::milliseconds delay;
  // The bounds fit one warning when the wait starts and about one more per second. An instant
  // answer gives exactly 1; 2500 ms gives those at 0, 1 and 2 s, and the upper bound of 4 allows
  // for a late answer.
  std::size_t min_warnings;
  std::size_t max_warnings;
};

class ExceptionService : public TaskRun, public ::testing::WithParamInterface<ExceptionServiceCase>
{
};

TEST_P(ExceptionService, RunWaitsForTheAnswerWhateverItSays)
{
  const auto & c = GetParam();
  peer_.ServeExceptionHandling(c.ret, c.delay);
  StartNode();
  const GoalOutcome outcome = peer_.SendGoal(TestTaskMode::kSucceedsWith555, 1, 20s);
  ASSERT_TRUE(outcome.result_received);
  // The answer does not change the result: with ret false the run still succeeds with 555, and
  // only the log line and its level differ.
  EXPECT_TRUE(outcome.success);
  EXPECT_EQ(outcome.status_code, 555);
  EXPECT_GE(outcome.elapsed, c.delay);
  WaitForRunEnd(1);

  const std::size_t warnings = Count("[WARN] Waiting ExceptionHandleSrv to complete.");
  EXPECT_GE(warnings, c.min_warnings);
  EXPECT_LE(warnings, c.max_warnings);
  EXPECT_EQ(Count(std::string("exception handle response ret: ") + (c.ret ? "true" : "false")), 1U);
  EXPECT_EQ(
    Count(c.ret ? "[INFO] ExceptionHandleSrv succeed." : "[ERROR] ExceptionHandleSrv failed."), 1U);
}

INSTANTIATE_TEST_SUITE_P(
  Answers, ExceptionService,
  ::testing::Values(
    ExceptionServiceCase{"AnswersTrue", true, 0ms, 1, 1},
    ExceptionServiceCase{"AnswersFalse", false, 0ms, 1, 1},
    ExceptionServiceCase{"SlowService", true, 2500ms, 3, 4}),
  [](const auto & info) { return std::string(info.param.name); });

TEST_F(TaskRun, AbsentServiceWithTimeoutEndsTheWaitWithAnError)
{
  // Set before StartNode so that the node starts with it. 1.5 s is shorter than the 3 s without a
  // server that would also end the wait, so it is the timeout that is tested here.
  setup_.params()["exception_handle_timeout"] = "1.5";
  StartNode();
  const GoalOutcome outcome = peer_.SendGoal(TestTaskMode::kSucceedsWith555, 1, 10s);
  ASSERT_TRUE(outcome.result_received);
  EXPECT_TRUE(outcome.success);
  EXPECT_EQ(outcome.status_code, 555);
  WaitForRunEnd(1);
  EXPECT_EQ(Count("[ERROR] ExceptionHandleSrv did not answer within 1.5 s"), 1U);
  // One warning at the start and one after a second; the wait is over before a third is due.
  EXPECT_EQ(Count("[WARN] Waiting ExceptionHandleSrv to complete."), 2U);
  // The node is free for the next goal.
  EXPECT_TRUE(peer_.SendGoal(TestTaskMode::kFailsWith777, 1, 10s).result_received);
}

TEST_F(TaskRun, AbsentServiceEndsTheWaitAfterThreeSecondsWithoutAServer)
{
  StartNode();
  const GoalOutcome outcome = peer_.SendGoal(TestTaskMode::kSucceedsWith555, 1, 10s);
  ASSERT_TRUE(outcome.result_received);
  EXPECT_TRUE(outcome.success);
  EXPECT_EQ(outcome.status_code, 555);
  EXPECT_GE(outcome.elapsed, 3s);
  // With no timeout configured in this test, the upper bound shows that the 3 s without a server
  // end the wait on their own.
  EXPECT_LT(outcome.elapsed, 5s);
  WaitForRunEnd(1);
  EXPECT_EQ(
    Count("[ERROR] ExceptionHandleSrv '/test/exception_handle' has had no server for 3 s, going on "
          "without its answer."),
    1U);
  const std::size_t warnings = Count("[WARN] Waiting ExceptionHandleSrv to complete.");
  EXPECT_GE(warnings, 3U);
  EXPECT_LE(warnings, 4U);
  // 777 is not listed, so this goal does not go through another 3 s wait.
  EXPECT_TRUE(peer_.SendGoal(TestTaskMode::kFailsWith777, 1, 10s).result_received)
    << "the node is free for the next goal";
}

TEST_F(TaskRun, ServiceThatDiesDuringTheWaitEndsItAndARestartedOneServesTheNextRun)
{
  peer_.HoldExceptionRequests();
  StartNode();
  ASSERT_TRUE(peer_.SendGoalAsync(TestTaskMode::kSucceedsWith555, 1, 5s));
  const auto requested = std::chrono::steady_clock::now() + 10s;
  // Polls until the request has arrived, for at most 10 s. The server must hold the request before
  // it is stopped, or this would only repeat the case of an absent service. The assertion below
  // reports a request that never came.
  while (peer_.ExceptionRequests().empty() && std::chrono::steady_clock::now() < requested) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(peer_.ExceptionRequests(), std::vector<int32_t>{555});
  std::this_thread::sleep_for(500ms);
  // Taken before the stop, so the measured time covers the whole period without a server.
  const auto died = std::chrono::steady_clock::now();
  peer_.StopServingExceptionHandling();

  const auto outcome = peer_.WaitForAsyncResult(10s);
  ASSERT_TRUE(outcome && outcome->result_received) << "the run kept waiting for a dead service";
  const auto waited = std::chrono::steady_clock::now() - died;
  // The 3 s must count from the loss of the server and not from the start of the wait. The server
  // was up for about 0.5 s of the wait, so counting from the start would end it about 2.5 s after
  // the loss and fail here.
  EXPECT_GE(waited, 2900ms);
  EXPECT_LT(waited, 5s);
  EXPECT_TRUE(outcome->success);
  EXPECT_EQ(outcome->status_code, 555);
  WaitForRunEnd(1);
  EXPECT_EQ(Count("[ERROR] ExceptionHandleSrv '/test/exception_handle' has had no server"), 1U);

  peer_.ServeExceptionHandling(true, 0ms);
  // As a restarted service would be: discovered by the node before the next
  // run asks it. A request sent while the two are still matching can be lost,
  // and the node then waits on a server that is there.
  std::this_thread::sleep_for(1500ms);
  const GoalOutcome next = peer_.SendGoal(TestTaskMode::kSucceedsWith555, 1, 10s);
  ASSERT_TRUE(next.accepted) << "a dead service must not keep the node busy";
  ASSERT_TRUE(next.result_received);
  WaitForRunEnd(2);
  EXPECT_EQ(Count("[INFO] ExceptionHandleSrv succeed."), 1U);
  // Still 1 after two runs, so the second run found the restarted server and did not give up on
  // it.
  EXPECT_EQ(Count("has had no server"), 1U);
}

TEST_F(TaskRun, SlowServiceThatStaysOnTheGraphIsWaitedForUntilShutdown)
{
  peer_.HoldExceptionRequests();
  StartNode();
  ASSERT_TRUE(peer_.SendGoalAsync(TestTaskMode::kSucceedsWith555, 1, 5s));
  // Longer than the 3 s that end a wait without a server, so a node that ignored the server's
  // presence would have finished by now.
  std::this_thread::sleep_for(4500ms);
  EXPECT_FALSE(peer_.WaitForAsyncResult(0ms).has_value());
  EXPECT_GE(Count("[WARN] Waiting ExceptionHandleSrv to complete."), 4U);
  EXPECT_EQ(Count("has had no server"), 0U);
  const auto status = peer_.StatusMessages();
  ASSERT_FALSE(status.empty());
  EXPECT_EQ(status.back().text, "true") << "the heartbeat stays true through the wait";

  const auto signalled = std::chrono::steady_clock::now();
  // No answer ever comes, so only the signal can end this wait. The exit must be prompt and with
  // code 0.
  node_->Signal(SIGINT);
  EXPECT_EQ(node_->WaitExit(5s), std::optional<int>(0)) << node_->Stderr();
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, 3s);
  // The process has already exited, so its handle is dropped; nothing after this line may use
  // node_.
  node_.reset();
}

TEST_F(TaskRun, LateAnswerDoesNotEndTheNextRunsWait)
{
  setup_.params()["exception_handle_timeout"] = "2.0";
  peer_.HoldExceptionRequests();
  StartNode();
  ASSERT_TRUE(peer_.SendGoal(TestTaskMode::kSucceedsWith555, 1, 10s).result_received);
  WaitForRunEnd(1);
  ASSERT_EQ(Count("[ERROR] ExceptionHandleSrv did not answer within 2 s"), 1U);

  // The answer to the first request arrives after its run gave up on it.
  peer_.AnswerHeldRequests(true);
  // Gives the late answer time to reach the node while no run is waiting, before the second
  // request goes out.
  std::this_thread::sleep_for(300ms);
  const GoalOutcome second = peer_.SendGoal(TestTaskMode::kSucceedsWith555, 1, 10s);
  ASSERT_TRUE(second.result_received);
  // Had the late answer been taken for the second request, this run would have ended early and
  // logged a response. Instead it waits out its own 2 s, as its request is held too.
  EXPECT_GE(second.elapsed, 2s);
  WaitForRunEnd(2);
  EXPECT_EQ(Count("[ERROR] ExceptionHandleSrv did not answer within 2 s"), 2U);
  EXPECT_EQ(Count("exception handle response ret:"), 0U);
  EXPECT_EQ(peer_.ExceptionRequests(), (std::vector<int32_t>{555, 555}));
}

TEST_F(TaskRun, HeartbeatFollowsTheTask)
{
  StartNode();
  std::this_thread::sleep_for(1200ms);
  auto idle = peer_.StatusMessages();
  // all_of is true for an empty list, so the size check is what proves that heartbeats arrived at
  // all.
  ASSERT_GE(idle.size(), 2U);
  EXPECT_TRUE(
    std::all_of(idle.begin(), idle.end(), [](const auto & m) { return m.text == "false"; }));

  ASSERT_TRUE(peer_.SendGoalAsync(TestTaskMode::kSlowSucceedsWith556, 1, 5s));
  ASSERT_TRUE(node_->WaitForLineContaining("Start executing arm task", 5s));
  // Lets messages sent before the task began arrive, so that the clear removes them. The slow task
  // has to outlast this pause and the 1 s window after it, or a "false" would be recorded.
  std::this_thread::sleep_for(100ms);
  peer_.ClearRecords();
  std::this_thread::sleep_for(1000ms);
  const auto running = peer_.StatusMessages();
  ASSERT_GE(running.size(), 1U);
  EXPECT_TRUE(
    std::all_of(running.begin(), running.end(), [](const auto & m) { return m.text == "true"; }));

  ASSERT_TRUE(peer_.WaitForAsyncResult(10s));
  std::this_thread::sleep_for(100ms);
  peer_.ClearRecords();
  std::this_thread::sleep_for(700ms);
  const auto after = peer_.StatusMessages();
  ASSERT_GE(after.size(), 1U);
  EXPECT_EQ(after.front().text, "false");
}

// SIGHUP (the terminal or session went away) stops the node as SIGTERM does.
class ShutdownDuringARun : public TaskRun, public ::testing::WithParamInterface<int>
{
};

TEST_P(ShutdownDuringARun, HaltsTheTreeAndExits)
{
  StartNode();
  // This tree does not finish by itself, so the end of the run can only come from the halt that
  // the signal causes.
  ASSERT_TRUE(peer_.SendGoalAsync(TestTaskMode::kRunsUntilHalted, 1, 5s));
  ASSERT_TRUE(node_->WaitForLineContaining("Start executing arm task", 5s));
  std::this_thread::sleep_for(300ms);
  const auto signalled = std::chrono::steady_clock::now();
  node_->Signal(GetParam());
  EXPECT_EQ(node_->WaitExit(5s), std::optional<int>(0)) << node_->Stderr();
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, 3s);
  // The output is still examined after the exit, and the wait allows for lines that are read late.
  EXPECT_TRUE(node_->WaitForCount("Finished executing arm task", 1, 2s));
  // The halted tree is a failed run.
  EXPECT_EQ(Count("Arm task failed to compelte."), 1U);
  // The halt may still need the node: shutdown leaves it on the blackboard
  // until the run is over.
  EXPECT_EQ(Count("TaskModeScript halted with the node on the blackboard"), 1U);
  node_.reset();
}

// Any value other than SIGTERM is named Sighup, so a third signal needs its own name here: test
// names within a suite must be unique.
INSTANTIATE_TEST_SUITE_P(
  StopSignals, ShutdownDuringARun, ::testing::Values(SIGTERM, SIGHUP),
  [](const auto & info) { return info.param == SIGTERM ? "Sigterm" : "Sighup"; });

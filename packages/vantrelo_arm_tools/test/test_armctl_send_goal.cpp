// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// armctl send-goal against a small ArmTaskDecision server in the test: what
// the server receives, what armctl prints and the exit code for each outcome.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "armctl_run.hpp"
#include "process_test_support/child_process.hpp"
#include "rclcpp/rclcpp.hpp"
#include "rclcpp_action/rclcpp_action.hpp"
#include "ros_test_fixture.hpp"
#include "vantrelo_protocol/action/arm_task_decision.hpp"

namespace vantrelo_arm_tools
{
namespace test
{
namespace
{

using namespace std::chrono_literals;
using ArmTaskDecision = vantrelo_protocol::action::ArmTaskDecision;
using ServerGoalHandle = rclcpp_action::ServerGoalHandle<ArmTaskDecision>;

// Bounds a whole armctl run. If armctl hangs, run_armctl returns no exit code, which equals none
// of the expected ones, so the test fails instead of blocking.
constexpr auto kArmctlRunLimit = 60s;

// How the test server treats a goal.
struct ServerBehaviour
{
  // success and status_code are payload in the result message, while abort selects the action
  // status the goal ends with. The two are independent, so a goal can end ABORTED and still carry
  // success=true.
  bool accept{true};
  bool success{true};
  std::int32_t status_code{102500000};
  bool abort{false};
  std::chrono::milliseconds run_time{200ms};
  // An accepted cancel request ends the goal CANCELED (else it runs on, as the arm's tasks do).
  bool cancel_ends_goal{false};
};

// An ArmTaskDecision server that runs each accepted goal on a thread of its
// own for run_time, then ends it as the behaviour says; it records the goals
// and cancel requests it received.
class TestArmServer
{
public:
  // The callbacks capture this and run only while the node is being spun, on the spinner's
  // threads; that is why the goals are kept under mutex_ and the cancel count is atomic.
  TestArmServer(
    const rclcpp::Node::SharedPtr & node, const std::string & name, ServerBehaviour behaviour)
  : behaviour_(behaviour)
  {
    server_ = rclcpp_action::create_server<ArmTaskDecision>(
      node, name,
      [this](const rclcpp_action::GoalUUID &, std::shared_ptr<const ArmTaskDecision::Goal> goal) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before the decision, so a rejected goal also counts as received.
        goals_.push_back(*goal);
        return behaviour_.accept ? rclcpp_action::GoalResponse::ACCEPT_AND_EXECUTE
                                 : rclcpp_action::GoalResponse::REJECT;
      },
      [this](std::shared_ptr<ServerGoalHandle>) {
        ++cancel_requests_;
        return rclcpp_action::CancelResponse::ACCEPT;
      },
      [this](std::shared_ptr<ServerGoalHandle> handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        // The goal runs on its own thread so that this callback returns at once and the spinner
        // stays free for cancel requests. The lambda's copy of the handle keeps the goal alive
        // until run has ended it.
        runs_.emplace_back([this, handle]() { run(handle); });
      });
  }

  ~TestArmServer()
  {
    // Must be set before the joins. run checks it about every 10 ms, so a goal with a 60 s run
    // time ends almost at once; otherwise join would wait out the rest of that time.
    stop_ = true;
    for (auto & run : runs_) {
      run.join();
    }
  }

  std::vector<ArmTaskDecision::Goal> goals()
  {
    // Returns a copy taken under the lock, so a test can inspect the goals while callbacks may
    // still add to them.
    std::lock_guard<std::mutex> lock(mutex_);
    return goals_;
  }

  int cancel_requests() const { return cancel_requests_; }

private:
  // Polls in 10 ms steps until run_time has passed, and ends the goal exactly once on whichever
  // path it leaves by: aborted on shutdown, canceled if the behaviour allows it, otherwise as the
  // behaviour's abort flag says.
  void run(const std::shared_ptr<ServerGoalHandle> & handle)
  {
    const auto end = std::chrono::steady_clock::now() + behaviour_.run_time;
    while (std::chrono::steady_clock::now() < end) {
      if (stop_) {
        handle->abort(std::make_shared<ArmTaskDecision::Result>());
        return;
      }
      // With cancel_ends_goal unset, an accepted cancel leaves the goal in the canceling state and
      // the loop goes on; ROS 2 actions allow a goal in that state to end as succeeded or aborted
      // too.
      if (behaviour_.cancel_ends_goal && handle->is_canceling()) {
        handle->canceled(std::make_shared<ArmTaskDecision::Result>());
        return;
      }
      std::this_thread::sleep_for(10ms);
    }
    auto result = std::make_shared<ArmTaskDecision::Result>();
    result->success = behaviour_.success;
    result->status_code = behaviour_.status_code;
    if (behaviour_.abort) {
      handle->abort(result);
    } else {
      handle->succeed(result);
    }
  }

  ServerBehaviour behaviour_;
  rclcpp_action::Server<ArmTaskDecision>::SharedPtr server_;
  std::mutex mutex_;
  std::vector<ArmTaskDecision::Goal> goals_;
  std::vector<std::thread> runs_;
  std::atomic<int> cancel_requests_{0};
  std::atomic<bool> stop_{false};
};

class SendGoalTest : public RosTest
{
protected:
  // Stores the name that send_goal passes to armctl, then creates the server before spinning
  // starts. The caller owns the returned server and must keep it for as long as the goal is
  // needed.
  std::unique_ptr<TestArmServer> start_server(ServerBehaviour behaviour)
  {
    action_name_ = "/" + unique_name("arm");
    auto server = std::make_unique<TestArmServer>(node_, action_name_, behaviour);
    start_spinning();
    return server;
  }

  // Puts the common options in front, so {"--task-mode", "1"} becomes send-goal --action NAME
  // --wait-server 30 --task-mode 1. action_name_ has to be set first, by start_server or by the
  // test itself.
  ArmctlOutcome send_goal(std::vector<std::string> arguments)
  {
    arguments.insert(
      arguments.begin(), {"send-goal", "--action", action_name_, "--wait-server", "30"});
    return run_armctl(arguments, kArmctlRunLimit);
  }

  std::string action_name_;
};

bool has_line(const ArmctlOutcome & outcome, const std::string & text)
{
  for (const auto & line : outcome.lines) {
    if (line.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

std::string all_output(const ArmctlOutcome & outcome)
{
  std::string text;
  for (const auto & line : outcome.lines) {
    text += line + "\n";
  }
  return text + "--- stderr ---\n" + outcome.error_text;
}

TEST_F(SendGoalTest, SendsTheGoalFromOptionsAndReportsASuccessfulResult)
{
  auto server = start_server({});
  const ArmctlOutcome outcome = send_goal(
    {"--task-mode", "2", "--class-id", "255", "--location", "3", "--mainaxis-type", "1",
     "--transparent", "--map-pose", "1,2,3", "--grab-pose", "0.1,0.2,0.3,0,0,0.6,0.8", "--obb-size",
     "0.05,0.06,0.2", "--timeout", "30"});

  EXPECT_EQ(outcome.exit_code, 0) << all_output(outcome);
  EXPECT_TRUE(has_line(outcome, "goal accepted: id=")) << all_output(outcome);
  EXPECT_TRUE(
    has_line(outcome, "result: status=SUCCEEDED success=true status_code=102500000 message=\"\""))
    << all_output(outcome);
  EXPECT_TRUE(has_line(outcome, "time taken: ")) << all_output(outcome);

  const auto goals = server->goals();
  ASSERT_EQ(goals.size(), 1u);
  const auto & trash = goals[0].aim_trash_info;
  EXPECT_EQ(goals[0].task_mode, 2);
  EXPECT_EQ(trash.class_id, 255);
  EXPECT_EQ(trash.location, 3);
  EXPECT_EQ(trash.mainaxis_type, 1);
  EXPECT_TRUE(trash.is_transparent);
  // "1,2,3" gives a position only, so z is 3 and the orientation stays identity with w = 1. The
  // seven numbers of --grab-pose end in the quaternion 0,0,0.6,0.8, hence z = 0.6 below. No
  // --obb-pose was given, so that pose must keep its default w of 1.
  EXPECT_EQ(trash.map_pose.position.z, 3.0);
  EXPECT_EQ(trash.map_pose.orientation.w, 1.0);
  EXPECT_EQ(trash.grab_pose.position.x, 0.1);
  EXPECT_EQ(trash.grab_pose.orientation.z, 0.6);
  EXPECT_EQ(trash.obb_pose.orientation.w, 1.0);
  EXPECT_EQ(trash.obb_size.z, 0.2);
}

TEST_F(SendGoalTest, GoalFileFillsTheGoalAndOptionsOverrideIt)
{
  auto server = start_server({});
  // The process id keeps test programs that run at the same time from sharing one file.
  const std::string path =
    ::testing::TempDir() + "armctl_send_goal_" + std::to_string(::getpid()) + ".yaml";
  {
    // The inner scope closes the stream, and so flushes the text to disk, before armctl opens the
    // file.
    std::ofstream file(path);
    file << "task_mode: 1\n"
            "aim_trash_info:\n"
            "  class_id: 7\n"
            "  is_transparent: true\n"
            "  obb_pose: {position: {x: 0.5}, orientation: {z: 1, w: 0}}\n";
  }
  const ArmctlOutcome outcome =
    send_goal({"--file", path, "--task-mode", "4", "--transparent=false"});
  std::remove(path.c_str());

  EXPECT_EQ(outcome.exit_code, 0) << all_output(outcome);
  const auto goals = server->goals();
  ASSERT_EQ(goals.size(), 1u);
  // The file says 1 and the option 4, so the option wins. class_id 7 appears only in the file and
  // must come through, while is_transparent goes from true in the file to false by option.
  EXPECT_EQ(goals[0].task_mode, 4);
  EXPECT_EQ(goals[0].aim_trash_info.class_id, 7);
  EXPECT_FALSE(goals[0].aim_trash_info.is_transparent);
  EXPECT_EQ(goals[0].aim_trash_info.obb_pose.position.x, 0.5);
  // The file turns the default orientation around, z = 1 and w = 0, which shows that an explicit
  // zero replaces the default w of 1.
  EXPECT_EQ(goals[0].aim_trash_info.obb_pose.orientation.z, 1.0);
  EXPECT_EQ(goals[0].aim_trash_info.obb_pose.orientation.w, 0.0);
}

TEST_F(SendGoalTest, FailedOutcomesExitWithOne)
{
  struct Case
  {
    const char * name;
    ServerBehaviour behaviour;
    std::string expected_line;
  };
  ServerBehaviour rejecting;
  rejecting.accept = false;
  ServerBehaviour failing;
  failing.success = false;
  // This goal ends with action status SUCCEEDED but reports success=false, so armctl has to look
  // at the payload as well as the status.
  failing.status_code = 102501003;
  ServerBehaviour aborting;
  aborting.abort = true;
  // The reverse of the failing case: the payload claims success while the status is ABORTED, and
  // the exit code must still be 1.
  aborting.success = true;
  const std::vector<Case> cases = {
    {"rejected", rejecting, "goal rejected"},
    {"task failed", failing, "result: status=SUCCEEDED success=false status_code=102501003"},
    {"aborted", aborting, "result: status=ABORTED success=true"}};

  for (const Case & c : cases) {
    SCOPED_TRACE(c.name);
    // unique_name gives the same text throughout one test, so the case's index is added: 0, 1 or
    // 2, taken from its address within the vector. This needs c to be a reference; a copy would
    // not lie in the vector.
    action_name_ = "/" + unique_name("arm") + "_" + std::to_string(&c - cases.data());
    TestArmServer server(node_, action_name_, c.behaviour);
    start_spinning();
    const ArmctlOutcome outcome = send_goal({"--task-mode", "1"});
    EXPECT_EQ(outcome.exit_code, 1) << all_output(outcome);
    EXPECT_TRUE(has_line(outcome, c.expected_line)) << all_output(outcome);
    EXPECT_EQ(server.goals().size(), 1u);
    // Stops serving before this pass's server goes out of scope. It also matters for the next
    // pass, since start_spinning builds the new BackgroundSpin before it releases the one held in
    // spin_, and two would then serve node_ at once.
    spin_.reset();
  }
}

TEST_F(SendGoalTest, GivesUpAfterTimeoutWithoutAResult)
{
  ServerBehaviour slow;
  // Far longer than armctl's one-second timeout, so no result can arrive first; the server's
  // destructor cuts the goal short afterwards.
  slow.run_time = 60s;
  auto server = start_server(slow);
  const ArmctlOutcome outcome = send_goal({"--task-mode", "1", "--timeout", "1"});
  EXPECT_EQ(outcome.exit_code, 1) << all_output(outcome);
  EXPECT_TRUE(has_line(outcome, "goal accepted")) << all_output(outcome);
  EXPECT_NE(outcome.error_text.find("no result within --timeout 1.000 s"), std::string::npos)
    << all_output(outcome);
}

TEST_F(SendGoalTest, CancelAfterSendsOneCancelRequestAndStillWaitsForTheResult)
{
  // Like the arm: the cancel is accepted, the task runs on and the goal succeeds.
  ServerBehaviour long_task;
  // The cancel at 0.5 s falls well inside the two-second run, and the 30 s timeout leaves ample
  // room for the result that follows.
  long_task.run_time = 2s;
  auto server = start_server(long_task);
  const ArmctlOutcome outcome =
    send_goal({"--task-mode", "1", "--cancel-after", "0.5", "--timeout", "30"});
  EXPECT_EQ(outcome.exit_code, 0) << all_output(outcome);
  EXPECT_TRUE(has_line(outcome, ": accepted (return_code=0, goals_canceling=1)"))
    << all_output(outcome);
  EXPECT_TRUE(has_line(outcome, "result: status=SUCCEEDED success=true")) << all_output(outcome);
  EXPECT_EQ(server->cancel_requests(), 1);
}

TEST_F(SendGoalTest, MissingServerFailsAfterWaitServer)
{
  start_spinning();
  // Calls run_armctl directly because send_goal would add its own action name and a 30 s server
  // wait.
  const ArmctlOutcome outcome = run_armctl(
    {"send-goal", "--action", "/" + unique_name("nobody"), "--task-mode", "1", "--wait-server",
     "0.5"},
    kArmctlRunLimit);
  EXPECT_EQ(outcome.exit_code, 1) << all_output(outcome);
  EXPECT_NE(outcome.error_text.find("not available after 0.500 s"), std::string::npos)
    << all_output(outcome);
}

TEST_F(SendGoalTest, StopSignalsDuringAGoalCancelItOrLeaveItAsAsked)
{
  struct Case
  {
    const char * name;
    std::vector<std::string> options;
    bool cancel_ends_goal;
    // Signals sent after acceptance; each after the one before was answered.
    std::vector<int> signals;
    std::vector<std::string> expected_lines;
    std::string expected_in_stderr;
    int cancel_requests;
  };
  // Only the first case lets the cancel end the goal, since it expects a CANCELED result. In the
  // others the goal keeps running, so an early exit is armctl's own decision. The second SIGINT
  // must not send another cancel request, hence a count of 1 for two signals.
  const std::vector<Case> cases = {
    {"first SIGINT cancels and waits for the result",
     {},
     true,
     {SIGINT},
     {"interrupted: cancelling goal ",
      "cancel request: accepted (return_code=0, goals_canceling=1)", "result: status=CANCELED",
      "time taken: "},
     "",
     1},
    {"second SIGINT leaves at once",
     {},
     false,
     {SIGINT, SIGINT},
     {"interrupted: cancelling goal ", "cancel request: accepted"},
     "interrupted again: leaving without waiting for the result; goal ",
     1},
    {"--keep-goal leaves the goal running",
     {"--keep-goal"},
     false,
     {SIGINT},
     {},
     "interrupted: leaving goal ",
     0},
    {"SIGTERM leaves at once", {}, false, {SIGTERM}, {}, "terminated: leaving without waiting", 0}};

  for (const Case & c : cases) {
    SCOPED_TRACE(c.name);
    action_name_ = "/" + unique_name("arm") + "_" + std::to_string(&c - cases.data());
    ServerBehaviour slow;
    slow.run_time = 60s;
    slow.cancel_ends_goal = c.cancel_ends_goal;
    TestArmServer server(node_, action_name_, slow);
    start_spinning();
    std::vector<std::string> arguments = {"send-goal", "--action",      action_name_, "--task-mode",
                                          "1",         "--wait-server", "30"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    test_support::ChildProcess armctl(ARMCTL_PATH, arguments);
    // The signal must come after acceptance, because the messages and cancel counts in the table
    // apply to a goal that is already running.
    ASSERT_TRUE(armctl.WaitForLineContaining("goal accepted", 30s)) << armctl.Stderr();
    for (std::size_t i = 0; i < c.signals.size(); ++i) {
      if (i > 0) {
        // Waiting for the answer to the first SIGINT makes sure armctl has handled it, so the next
        // one is seen as a second interruption and the two cannot merge.
        ASSERT_TRUE(armctl.WaitForLineContaining("cancel request: ", 30s)) << armctl.Stderr();
      }
      armctl.Signal(c.signals[i]);
    }
    // The server's goal runs for a minute: leaving sooner shows armctl did not wait it out.
    EXPECT_EQ(armctl.WaitExit(30s), 130) << armctl.StdoutText() << armctl.Stderr();
    for (const auto & line : c.expected_lines) {
      EXPECT_FALSE(armctl.LinesContaining(line).empty()) << "'" << line << "' missing in:\n"
                                                         << armctl.StdoutText();
    }
    EXPECT_NE(armctl.Stderr().find(c.expected_in_stderr), std::string::npos) << armctl.Stderr();
    EXPECT_EQ(server.cancel_requests(), c.cancel_requests);
    spin_.reset();
  }
}

// A loopback-only Cyclone configuration like the default one, with a short
// participant lease: a killed server is noticed gone after 2 s, not 10.
std::string short_lease_configuration()
{
  // With multicast off, participants find each other through the peer list, where a participant's
  // index determines its port. Automatic indexes let several processes share the host, up to index
  // 30.
  return "<CycloneDDS xmlns=\"https://cdds.io/config\"><Domain Id=\"any\">"
         "<General><Interfaces><NetworkInterface address=\"127.0.0.1\"/></Interfaces>"
         "<AllowMulticast>false</AllowMulticast></General>"
         "<Discovery><LeaseDuration>2s</LeaseDuration><ParticipantIndex>auto</ParticipantIndex>"
         "<MaxAutoParticipantIndex>30</MaxAutoParticipantIndex>"
         "<Peers><Peer address=\"127.0.0.1\"/></Peers></Discovery>"
         "</Domain></CycloneDDS>";
}

TEST_F(SendGoalTest, ServerLeavingTheGraphMidGoalEndsTheWaitWithOne)
{
  struct Case
  {
    const char * name;
    int signal;
  };
  // SIGKILL: the server's participant leaves when its lease expires;
  // SIGTERM: the process ends cleanly and its participant leaves at once.
  const std::vector<Case> cases = {{"killed", SIGKILL}, {"terminated", SIGTERM}};
  start_spinning();
  for (const Case & c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own action name, so the second armctl cannot match the killed server of
    // the first, which discovery may still list.
    const std::string action = "/" + unique_name("arm") + "_" + c.name;
    // An explicit URI is the whole configuration: no ROS_LOCALHOST_ONLY on top of it.
    test_support::ChildProcess server(
      ARM_ACTION_SERVER_PATH, {action},
      {{"CYCLONEDDS_URI", short_lease_configuration()}, {"ROS_LOCALHOST_ONLY", ""}});
    ASSERT_TRUE(server.WaitForLineContaining("serving " + action, 30s)) << server.Stderr();
    test_support::ChildProcess armctl(
      ARMCTL_PATH, {"send-goal", "--action", action, "--task-mode", "1", "--wait-server", "30"});
    ASSERT_TRUE(armctl.WaitForLineContaining("goal accepted", 30s)) << armctl.Stderr();
    // Both sides have to confirm the goal before the signal is sent: armctl has seen the
    // acceptance and the server has begun to run it, so the server disappears mid-goal.
    ASSERT_TRUE(server.WaitForLineContaining("goal running", 30s)) << server.Stderr();
    server.Signal(c.signal);
    // The exit code is left unchecked because it depends on the signal; the call only makes sure
    // the process is gone before armctl is judged.
    server.WaitExit(30s);
    // armctl was given no --timeout and the goal would run for as long as the server lives, so
    // exit code 1 here has to come from noticing that the server is gone. The 30 s comfortably
    // cover the two-second lease in the killed case.
    EXPECT_EQ(armctl.WaitExit(30s), 1) << armctl.StdoutText() << armctl.Stderr();
    EXPECT_NE(
      armctl.Stderr().find(
        "action server " + action +
        " left the ROS graph while waiting for the "
        "result"),
      std::string::npos)
      << armctl.Stderr();
  }
}

}  // namespace
}  // namespace test
}  // namespace vantrelo_arm_tools

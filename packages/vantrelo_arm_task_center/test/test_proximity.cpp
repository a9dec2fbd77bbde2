// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The object-proximity monitor of the running executable: detector messages
// during a task turn into stop requests, exception reports and debug lines.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "vantrelo_arm_test_support/node_process_test.hpp"
#include "vantrelo_protocol/fixed_names.hpp"

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::RosPeer;
using test_support::TaskCenterSetup;
using test_support::TestTaskMode;
namespace fixed_names = vantrelo_protocol::fixed_names;

namespace
{

// Fed in as object coordinates: NaN and infinity both make a distance that is not a finite number,
// which the monitor must treat as too close.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Watches the node from outside in two ways: its printed lines, through Count and node_, and the
// messages peer_ has recorded. ClearRecords empties only the recorded messages; line counts keep
// growing over the node's whole life, so later checks in a test expect totals.
class Proximity : public test_support::NodeProcessTest
{
protected:
  // Starts the node and a task that runs until the node shuts down.
  void StartNodeWithRunningTask()
  {
    // A fatal failure inside StartNode returns only from StartNode; the wrapper stops this helper
    // too, before a goal goes to a node that is not up.
    ASSERT_NO_FATAL_FAILURE(StartNode());
    ASSERT_TRUE(peer_.SendGoalAsync(TestTaskMode::kRunsUntilHalted, 1, 5s));
    ASSERT_TRUE(node_->WaitForLineContaining("Start executing arm task", 5s));
    // A margin after the start line, because detector messages that arrive outside a task are not
    // evaluated.
    std::this_thread::sleep_for(200ms);
  }
};

}  // namespace

// What one detector message holds and what the monitor should make of it. The objects are x, y
// pairs.
struct DistanceCase
{
  // Becomes the suffix of the test's name, so it must be unique and free of spaces.
  const char * name;
  std::vector<std::pair<double, double>> objects;
  const char * logged_minimum;  // nullptr: no debug line
  bool stops;
};

class ProximityDistance : public Proximity, public ::testing::WithParamInterface<DistanceCase>
{
};

// Publishes one case's objects on topic 0 while a task runs, then compares log and stop requests.
// The comparison with the threshold is strict: 1.2 does not stop the arm, 1 does.
TEST_P(ProximityDistance, StopsOnlyForAnObjectCloserThanTheThreshold)
{
  const auto & c = GetParam();
  StartNodeWithRunningTask();
  peer_.ClearRecords();
  peer_.PublishObjectsFor(0, c.objects, 600ms);
  // Lets the last messages and stop requests arrive, so that the checks for absence below mean
  // something.
  std::this_thread::sleep_for(200ms);

  if (c.logged_minimum != nullptr) {
    EXPECT_GE(
      Count(std::string("[DEBUG] Index: 0 Objects around minimum distance : ") + c.logged_minimum),
      1U);
  } else {
    EXPECT_EQ(Count("Objects around minimum distance"), 0U);
  }
  if (c.stops) {
    // Stop requests go out about ten times a second, so 600 ms gives about six; three leaves room
    // for a slow machine.
    EXPECT_GE(peer_.StopMessages().size(), 3U);
    EXPECT_EQ(peer_.StopMessages().front().text, "Stop");
    // The spelling is the one the node prints and has to match it.
    EXPECT_GE(Count("[DEBUG] Obejects in area detected !"), 3U);
    EXPECT_GE(Count("[DEBUG] env_detect_stop_ = true"), 3U);
  } else {
    EXPECT_TRUE(peer_.StopMessages().empty());
    EXPECT_EQ(Count("Obejects in area detected !"), 0U);
  }
}

INSTANTIATE_TEST_SUITE_P(
  Objects, ProximityDistance,
  ::testing::Values(
    DistanceCase{"AtTheThreshold", {{1.2, 0.0}}, "1.2", false},
    DistanceCase{"InsideTheThreshold", {{0.6, 0.8}}, "1", true},
    DistanceCase{"NearestOfSeveral", {{3.0, 4.0}, {0.3, 0.4}, {2.0, 0.0}}, "0.5", true},
    // Distances that are not finite numbers stop the arm (fail-safe); the
    // logged minimum is that of the finite ones.
    DistanceCase{
      "NotANumberOrInfinite", {{kNaN, 0.0}, {kInf, 1.0}, {0.0, -kInf}}, "3.4028235e+38", true},
    DistanceCase{"NotANumberBesideAFarObject", {{5.0, 0.0}, {0.1, kNaN}}, "5", true},
    DistanceCase{"FarBeyondTheFloatRange", {{1.0e300, 0.0}}, "3.4028235e+38", false},
    DistanceCase{"EmptyList", {}, nullptr, false}),
  [](const auto & info) { return std::string(info.param.name); });

TEST_F(Proximity, AnyTopicSufficesAndEachKeepsItsOwnFlag)
{
  StartNodeWithRunningTask();
  peer_.ClearRecords();
  // An empty list logs no distance line, which is why topic 0 counts zero below although it did
  // publish.
  peer_.PublishObjects(0, {});
  peer_.PublishObjectsFor(1, {{0.2, 0.1}}, 500ms);
  EXPECT_GE(Count("[DEBUG] Index: 1 Objects around minimum distance : "), 1U);
  EXPECT_EQ(Count("[DEBUG] Index: 0 Objects around minimum distance"), 0U);
  EXPECT_GE(peer_.StopMessages().size(), 3U);

  // Clearing topic 1 ends the stop requests; topic 0 never set its flag.
  peer_.PublishObjects(1, {{5.0, 5.0}});
  // Lets requests already under way arrive before the records are cleared; the 500 ms after that
  // would hold about five more if the flag were still set.
  std::this_thread::sleep_for(400ms);
  peer_.ClearRecords();
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(peer_.StopMessages().empty());
}

TEST_F(Proximity, UnknownDistanceWarnsOncePerTopicWhileItLasts)
{
  StartNodeWithRunningTask();
  peer_.ClearRecords();
  // Many messages in 600 ms, but a single warning: the topic is remembered as warned until it
  // reports finite distances only.
  peer_.PublishObjectsFor(0, {{0.1, kNaN}}, 600ms);
  peer_.PublishObjectsFor(1, {{kInf, 0.0}}, 300ms);
  EXPECT_GE(peer_.StopMessages().size(), 3U);
  const auto topic0 = node_->LinesContaining(
    "[WARN] Index: 0 topic '/test/objects_a' reports an object whose distance is not a finite "
    "number (x: 0.1, y: nan): counted as too close until the topic reports finite distances "
    "only.");
  EXPECT_EQ(topic0.size(), 1U);
  EXPECT_EQ(Count("[WARN] Index: 1 topic '/test/objects_b' reports an object"), 1U);

  // Finite distances clear the topics; the next unknown one warns again.
  peer_.PublishObjects(0, {{5.0, 5.0}});
  peer_.PublishObjects(1, {{5.0, 5.0}});
  std::this_thread::sleep_for(400ms);
  peer_.ClearRecords();
  std::this_thread::sleep_for(400ms);
  EXPECT_TRUE(peer_.StopMessages().empty());
  peer_.PublishObjectsFor(0, {{kNaN, kNaN}}, 300ms);
  EXPECT_FALSE(peer_.StopMessages().empty());
  // Two in the node's whole output: one from the first spell, one from this. Topic 1 stays at one,
  // since it sent nothing unknown again.
  EXPECT_EQ(Count("[WARN] Index: 0 topic '/test/objects_a' reports an object"), 2U);
  EXPECT_EQ(Count("[WARN] Index: 1 topic"), 1U);
}

// Stop requests and exception reports run at different rates from the same detection. Over 7 s,
// reports fall at about 0, 3 and 6 s; a fourth would come only at 9 s.
TEST_F(Proximity, ExceptionReportsAtOnceThenEveryThreeSeconds)
{
  StartNodeWithRunningTask();
  peer_.ClearRecords();
  const auto start = std::chrono::steady_clock::now();
  peer_.PublishObjectsFor(0, {{0.5, 0.0}}, 7000ms);
  const auto reports = peer_.ExceptionReports();
  const auto stops = peer_.StopMessages();

  // Stop goes out every cycle: about ten a second.
  EXPECT_GE(stops.size(), 50U);
  EXPECT_LE(stops.size(), 75U);
  ASSERT_EQ(reports.size(), 3U) << "one at once, then about 3 s and 6 s in";
  for (const auto & report : reports) {
    EXPECT_EQ(report.text, "102501003");
  }
  EXPECT_LT(reports[0].at - start, 500ms);
  EXPECT_GE(reports[1].at - reports[0].at, 2900ms);
  EXPECT_GE(reports[2].at - reports[1].at, 2900ms);
  EXPECT_LT(reports[2].at - reports[1].at, 3400ms);

  // A detection that starts again within 3 s of the last report: stop at
  // once, the next report only 3 s after the previous one.
  peer_.PublishObjects(0, {});
  std::this_thread::sleep_for(500ms);
  peer_.ClearRecords();
  const auto restart = std::chrono::steady_clock::now();
  peer_.PublishObjectsFor(0, {{0.5, 0.0}}, 1000ms);
  EXPECT_FALSE(peer_.StopMessages().empty());
  EXPECT_LT(peer_.StopMessages().front().at - restart, 400ms);
  // The last report came about 6 s in and this spell ends about 8.5 s in, so there is normally no
  // report to check; one that does come must keep the 3 s spacing.
  for (const auto & report : peer_.ExceptionReports()) {
    EXPECT_GE(report.at - reports.back().at, 2900ms);
  }
}

// The immediate first report belongs to the node's life, not to the task, so a second task must
// not get it again.
TEST_F(Proximity, FirstReportShortcutComesOncePerNodeLife)
{
  StartNode();
  ASSERT_TRUE(peer_.SendGoalAsync(TestTaskMode::kSlowSucceedsWith556, 1, 5s));
  ASSERT_TRUE(node_->WaitForLineContaining("Start executing arm task", 5s));
  peer_.PublishObjectsFor(0, {{0.5, 0.0}}, 400ms);
  ASSERT_EQ(peer_.ExceptionReports().size(), 1U);
  const auto first_report = peer_.ExceptionReports().front().at;

  // A second task detecting again within 3 s of that report gets stop
  // requests at once but no immediate report.
  ASSERT_TRUE(peer_.WaitForAsyncResult(5s));
  // The first run has to be over before the second goal is sent.
  WaitForRunEnd(1);
  ASSERT_TRUE(peer_.SendGoalAsync(TestTaskMode::kSlowSucceedsWith556, 1, 5s));
  ASSERT_TRUE(node_->WaitForCount("Start executing arm task", 2, 5s));
  peer_.ClearRecords();
  peer_.PublishObjectsFor(0, {{0.5, 0.0}}, 400ms);
  // Once 3 s have passed a report is due anyway, and the check that none came would prove nothing.
  ASSERT_LT(std::chrono::steady_clock::now() - first_report, 2900ms) << "the test ran too slowly";
  EXPECT_FALSE(peer_.StopMessages().empty());
  EXPECT_TRUE(peer_.ExceptionReports().empty());
}

// No goal is sent. The object at about 0.14 would stop the arm during a task, but here not even
// the debug line appears.
TEST_F(Proximity, MessagesOutsideATaskClearTheFlagAndLogNothing)
{
  StartNode();
  peer_.PublishObjectsFor(0, {{0.1, 0.1}}, 600ms);
  EXPECT_EQ(Count("Objects around minimum distance"), 0U);
  EXPECT_TRUE(peer_.StopMessages().empty());
  EXPECT_TRUE(peer_.ExceptionReports().empty());
}

TEST(ProximityNames, DefaultNamesStayAbsoluteAndATopicListedTwiceGetsTwoFlags)
{
  TaskCenterSetup setup;
  // Without these entries the node falls back on its built-in names, which the peer then uses as
  // well.
  setup.params().erase(fixed_names::kActionParameter);
  setup.params().erase(fixed_names::kStopTopicParameter);
  setup.params()[fixed_names::kObjectTopicsParameter] = "[objects, objects]";
  test_support::PeerNames names;
  names.action = fixed_names::kActionName;
  names.stop_topic = fixed_names::kStopTopic;
  // One publisher is enough: both entries of the list resolve to this topic.
  names.object_topics = {"/robot2/objects"};
  RosPeer peer(names);

  // The namespace moves the relative detector topic, not the absolute defaults.
  ChildProcess node(
    NODE_EXECUTABLE, setup.NodeArguments({"-r", "__ns:=/robot2"}), setup.Environment());
  ASSERT_TRUE(node.WaitForLineContaining("load BehaviorTree success!", 15s)) << node.Stderr();
  ASSERT_TRUE(peer.WaitForActionServer(15s));
  ASSERT_TRUE(peer.SendGoalAsync(TestTaskMode::kRunsUntilHalted, 1, 5s));
  ASSERT_TRUE(node.WaitForLineContaining("Start executing arm task", 5s));
  std::this_thread::sleep_for(200ms);

  // A single message has to reach both subscriptions, giving a line for index 0 and one for index
  // 1. The flags stay set without further messages, so stop requests go on.
  peer.PublishObjects(0, {{0.3, 0.0}});
  EXPECT_TRUE(
    node.WaitForLineContaining("[DEBUG] Index: 0 Objects around minimum distance : 0.3", 3s));
  EXPECT_TRUE(
    node.WaitForLineContaining("[DEBUG] Index: 1 Objects around minimum distance : 0.3", 3s));
  std::this_thread::sleep_for(400ms);
  EXPECT_GE(peer.StopMessages().size(), 2U);

  // The task is still running here; the node has to halt it and still exit with 0.
  node.Signal(SIGINT);
  EXPECT_EQ(node.WaitExit(5s), std::optional<int>(0)) << node.Stderr();
}

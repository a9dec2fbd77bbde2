// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The sample plug-in's node types, each in a one-node tree built by the real
// factory from the built plug-in, on a blackboard the test controls.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "bt_test_support.hpp"

namespace
{

using BT::NodeStatus;
using namespace std::chrono_literals;

// Each test seeds a blackboard, builds a one-node tree on it, ticks that tree and then checks
// three things: the returned status, the status_code entry and the text captured from standard
// output. The blackboard is the only channel between test and node, so a test changes a running
// motion by writing an entry between two ticks. An entry that the node must find, or must find
// missing, has to be arranged before the tick that reads it. The motion tests rely on real time:
// their sleeps add up to more than the node's duration_ms, so a node that ignored the stop flag
// would be caught finishing.
constexpr int32_t kInitialStatusCode = 102500000;

// GoogleTest constructs a new fixture for each test, so factory, blackboard and seeded entries
// never carry over from one test to the next. Loops inside a single test do share them and must
// reset what they check.
class SampleNodes : public ::testing::Test
{
protected:
  void SetUp() override
  {
    factory_.registerFromPlugin(bt_test::kSampleNodesPath);
    // Seeded because a motion node holds still while it cannot read this flag; without the entry
    // the ordinary motion tests would never finish.
    blackboard_->set<bool>("env_detect_stop_", false);
    blackboard_->set<int32_t>("status_code", kInitialStatusCode);
  }

  // Wraps the given element as the sole child of the tree that main_tree_to_execute names. The
  // tree is bound to whatever blackboard_ points to at the time of the call, so a test that
  // replaces blackboard_ must do so first.
  BT::Tree Build(const std::string & node_xml)
  {
    return factory_.createTreeFromText(
      "<root BTCPP_format=\"4\" main_tree_to_execute=\"Main\">"
      "<BehaviorTree ID=\"Main\">" +
        node_xml + "</BehaviorTree></root>",
      blackboard_);
  }

  // This form of get throws if the entry does not exist, so it suits tests that keep the seeded
  // blackboard. The test that starts from an empty one uses the overload that returns a bool.
  int32_t StatusCode() const { return blackboard_->get<int32_t>("status_code"); }

  BT::BehaviorTreeFactory factory_;
  BT::Blackboard::Ptr blackboard_ = BT::Blackboard::create();
};

// Values in braces are blackboard entries, looked up by the node as it runs; duration_ms is a
// literal. The sleeps in the stop tests are chosen against these 80 ms and must grow if it does.
const char * const kMove =
  R"(<MoveToJoints name="move" joints="{joints}" duration_ms="80" stop="{env_detect_stop_}"
                    status_code="{status_code}"/>)";

const std::vector<double> kSixJoints{0.0, -0.7854, 1.5708, -0.7854, -1.5708, 0.0};

TEST_F(SampleNodes, MoveToJointsReachesASixJointSet)
{
  blackboard_->set("joints", bt_test::Joints(kSixJoints));
  auto tree = Build(kMove);

  testing::internal::CaptureStdout();
  // The first tick has to report RUNNING: a node that blocked until the motion was over would
  // return SUCCESS here.
  EXPECT_EQ(tree.tickOnce(), NodeStatus::RUNNING);
  EXPECT_EQ(bt_test::RunToEnd(tree), NodeStatus::SUCCESS);
  const std::string out = testing::internal::GetCapturedStdout();

  // Success must leave the code alone, so the seeded value is still there.
  EXPECT_EQ(StatusCode(), kInitialStatusCode);
  // The expected text fixes four decimals, so 0.0 has to appear as 0.0000.
  EXPECT_EQ(
    bt_test::Count(
      out, "[move] moving to joints [0.0000, -0.7854, 1.5708, -0.7854, -1.5708, 0.0000]"),
    1)
    << out;
  EXPECT_EQ(bt_test::Count(out, "[move] reached joints"), 1) << out;
}

TEST_F(SampleNodes, MoveToJointsRefusesJointSetsTheArmCannotTake)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Sizes 0, 5 and 7 lie outside the accepted six, two of them by just one. The last two sets have
  // six values, so they can be refused only for the NaN or the infinity.
  const std::vector<std::vector<double>> refused{
    {},
    {0.0, 0.1, 0.2, 0.3, 0.4},
    {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6},
    {0.0, 0.1, nan, 0.3, 0.4, 0.5},
    {0.0, 0.1, 0.2, 0.3, -inf, 0.5},
  };
  for (const auto & joints : refused) {
    SCOPED_TRACE(::testing::Message() << joints.size() << " joint values");
    // Reseeded in each round; otherwise the code left by the previous refusal would satisfy the
    // check below even if the node wrote nothing.
    blackboard_->set<int32_t>("status_code", kInitialStatusCode);
    blackboard_->set("joints", bt_test::Joints(joints));
    auto tree = Build(kMove);

    testing::internal::CaptureStdout();
    EXPECT_EQ(tree.tickOnce(), NodeStatus::FAILURE);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(StatusCode(), 102502003);
    EXPECT_EQ(bt_test::Count(out, "[move] refusing joint set"), 1) << out;
    // Searched without the node's prefix, so any announcement of a motion fails the test: refusal
    // must come before the start.
    EXPECT_EQ(bt_test::Count(out, "moving to joints"), 0) << out;
  }
}

TEST_F(SampleNodes, MotionHoldsStillWhileStopIsSetAndResumesWhenItClears)
{
  blackboard_->set("joints", bt_test::Joints(kSixJoints));
  auto tree = Build(kMove);

  testing::internal::CaptureStdout();
  EXPECT_EQ(tree.tickOnce(), NodeStatus::RUNNING);
  // The flag changes while the motion is already running, so the node must read it again on later
  // ticks and not just at its start.
  blackboard_->set<bool>("env_detect_stop_", true);
  // Each look comes later than the whole motion would take: it must not finish.
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(tree.tickOnce(), NodeStatus::RUNNING);
  }
  blackboard_->set<bool>("env_detect_stop_", false);
  // The look that sees the stop gone counts no time as progress.
  EXPECT_EQ(tree.tickOnce(), NodeStatus::RUNNING);
  EXPECT_EQ(bt_test::RunToEnd(tree), NodeStatus::SUCCESS);
  const std::string out = testing::internal::GetCapturedStdout();

  // Three ticks see the flag set, yet the message may appear once: the node reports the change of
  // state, not each tick.
  EXPECT_EQ(bt_test::Count(out, "[move] holding still until the stop request clears"), 1) << out;
  EXPECT_EQ(bt_test::Count(out, "[move] stop request cleared, resuming the motion"), 1) << out;
  EXPECT_EQ(bt_test::Count(out, "[move] reached joints"), 1) << out;
  // find returns the first match, so these two comparisons prove the order hold, resume, reach.
  EXPECT_LT(out.find("holding still"), out.find("resuming"));
  EXPECT_LT(out.find("resuming"), out.find("reached joints"));
}

TEST_F(SampleNodes, MotionStartedDuringAStopWaitsForItToClear)
{
  blackboard_->set("joints", bt_test::Joints(kSixJoints));
  blackboard_->set<bool>("env_detect_stop_", true);
  auto tree = Build(kMove);

  testing::internal::CaptureStdout();
  EXPECT_EQ(tree.tickOnce(), NodeStatus::RUNNING);
  // 120 ms exceeds the 80 ms motion, so time spent waiting would show up as SUCCESS on the next
  // tick if it counted as progress.
  std::this_thread::sleep_for(120ms);
  EXPECT_EQ(tree.tickOnce(), NodeStatus::RUNNING);
  blackboard_->set<bool>("env_detect_stop_", false);
  EXPECT_EQ(bt_test::RunToEnd(tree), NodeStatus::SUCCESS);
  const std::string out = testing::internal::GetCapturedStdout();

  EXPECT_EQ(bt_test::Count(out, "holding still"), 1) << out;
  EXPECT_EQ(bt_test::Count(out, "resuming the motion"), 1) << out;
}

TEST_F(SampleNodes, StopFlagThatCannotBeReadHoldsTheArm)
{
  // A blackboard on which the proximity monitor has not written its flag yet.
  blackboard_ = BT::Blackboard::create();
  blackboard_->set("joints", bt_test::Joints(kSixJoints));
  auto tree = Build(kMove);

  testing::internal::CaptureStdout();
  EXPECT_EQ(tree.tickOnce(), NodeStatus::RUNNING);
  // Two waits of 60 ms make 120 ms, again longer than the 80 ms motion, so a missing flag treated
  // as "no stop" would let the motion finish here.
  for (int i = 0; i < 2; ++i) {
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(tree.tickOnce(), NodeStatus::RUNNING);
  }
  // Writing the flag for the first time is enough to release the arm; the node has to retry the
  // read rather than remember the failure.
  blackboard_->set<bool>("env_detect_stop_", false);
  EXPECT_EQ(bt_test::RunToEnd(tree), NodeStatus::SUCCESS);
  const std::string out = testing::internal::GetCapturedStdout();

  EXPECT_EQ(bt_test::Count(out, "[move] cannot read the stop flag, holding still"), 1) << out;
  EXPECT_EQ(bt_test::Count(out, "resuming the motion"), 1) << out;
}

// One row of the grab and place tables: the class put on the blackboard, the final status, and the
// code expected afterwards, which is the seed when the node should not write one.
struct ClassCase
{
  uint8_t class_id;
  NodeStatus outcome;
  int32_t status_code;
};

TEST_F(SampleNodes, GrabOutcomeFollowsTheTrashClass)
{
  // 250 and 251 fail with different codes while 252 and 255 succeed, so the node must match exact
  // classes; a test such as "250 and above" would fail the last two rows.
  const ClassCase cases[] = {
    {0, NodeStatus::SUCCESS, kInitialStatusCode},   {7, NodeStatus::SUCCESS, kInitialStatusCode},
    {250, NodeStatus::FAILURE, 102502001},          {251, NodeStatus::FAILURE, 102502002},
    {252, NodeStatus::SUCCESS, kInitialStatusCode}, {255, NodeStatus::SUCCESS, kInitialStatusCode},
  };
  for (const auto & c : cases) {
    // Converted to unsigned because streaming a uint8_t prints a character; class 7 would
    // otherwise show as a control character.
    SCOPED_TRACE(::testing::Message() << "class_id " << unsigned{c.class_id});
    blackboard_->set<int32_t>("status_code", kInitialStatusCode);
    blackboard_->set("aim_trash_info", bt_test::Trash(c.class_id));
    auto tree = Build(R"(<GrabTrash name="grab" trash_info="{aim_trash_info}" duration_ms="20"
                                   stop="{env_detect_stop_}" status_code="{status_code}"/>)");

    testing::internal::CaptureStdout();
    EXPECT_EQ(bt_test::RunToEnd(tree), c.outcome);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(StatusCode(), c.status_code);
    EXPECT_EQ(
      bt_test::Count(
        out, "[grab] grabbing trash of class_id " + std::to_string(c.class_id) +
               " at grab pose (0.420, -0.100, 0.050)"),
      1)
      << out;
  }
}

TEST_F(SampleNodes, PlaceOutcomeFollowsTheTrashClass)
{
  // The failing class differs from the grab table: here 250 and 251 succeed and 252 fails, so the
  // two nodes cannot share one rule.
  const ClassCase cases[] = {
    {0, NodeStatus::SUCCESS, kInitialStatusCode},
    {250, NodeStatus::SUCCESS, kInitialStatusCode},
    {251, NodeStatus::SUCCESS, kInitialStatusCode},
    {252, NodeStatus::FAILURE, 102502004},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(::testing::Message() << "class_id " << unsigned{c.class_id});
    blackboard_->set<int32_t>("status_code", kInitialStatusCode);
    blackboard_->set("aim_trash_info", bt_test::Trash(c.class_id));
    auto tree = Build(R"(<PlaceTrash name="place" trash_info="{aim_trash_info}" duration_ms="20"
                                    stop="{env_detect_stop_}" status_code="{status_code}"/>)");

    testing::internal::CaptureStdout();
    EXPECT_EQ(bt_test::RunToEnd(tree), c.outcome);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(StatusCode(), c.status_code);
    EXPECT_EQ(bt_test::Count(out, "[place] placing trash of class_id"), 1) << out;
  }
}

TEST_F(SampleNodes, CheckTaskModeComparesWithTheExpectedMode)
{
  struct Case
  {
    int32_t task_mode;
    const char * expected;
    NodeStatus outcome;
  };
  // Zero must not act as a wildcard, and -3 against "-3" shows that the sign survives parsing of
  // the attribute.
  const Case cases[] = {
    {1, "1", NodeStatus::SUCCESS},
    {2, "1", NodeStatus::FAILURE},
    {0, "1", NodeStatus::FAILURE},
    {-3, "-3", NodeStatus::SUCCESS},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(::testing::Message() << "task_mode " << c.task_mode << " expected " << c.expected);
    blackboard_->set<int32_t>("task_mode", c.task_mode);
    auto tree = Build(
      std::string(R"(<CheckTaskMode name="mode" task_mode="{task_mode}" expected=")") + c.expected +
      "\"/>");
    testing::internal::CaptureStdout();
    EXPECT_EQ(tree.tickOnce(), c.outcome);
    // The text is not checked, but the capture must be ended: GoogleTest allows one stdout capture
    // at a time and the next round starts another.
    testing::internal::GetCapturedStdout();
  }
}

TEST_F(SampleNodes, SetStatusCodeLeavesAnEntryTheTaskCenterCanReseed)
{
  // Built before the task center has ever written "status_code", as at start-up.
  blackboard_ = BT::Blackboard::create();
  auto tree = Build(R"(<SetStatusCode name="done" code="102500200" status_code="{status_code}"/>)");

  testing::internal::CaptureStdout();
  EXPECT_EQ(tree.tickOnce(), NodeStatus::SUCCESS);
  const std::string out = testing::internal::GetCapturedStdout();

  int32_t code = 0;
  ASSERT_TRUE(blackboard_->get<int32_t>("status_code", code));
  EXPECT_EQ(code, 102500200);
  // A blackboard entry keeps the type of its first writer, here the node. Had it stored another
  // type, this int32_t write would throw.
  EXPECT_NO_THROW(blackboard_->set<int32_t>("status_code", kInitialStatusCode));
  EXPECT_EQ(bt_test::Count(out, "[done] status_code 102500200"), 1) << out;
}

TEST_F(SampleNodes, NodesNameTheInputTheyCannotRead)
{
  struct Case
  {
    const char * node_xml;
    const char * names;
  };
  // Each row spoils one input: an absent trash_info entry, a negative duration beside valid
  // joints, an absent task_mode. All nodes are named "grab", so one check of the prefix serves
  // every row.
  const Case cases[] = {
    {R"(<GrabTrash name="grab" trash_info="{aim_trash_info}" stop="{env_detect_stop_}"
                     status_code="{status_code}"/>)",
     "trash_info"},
    {R"(<MoveToJoints name="grab" joints="{joints}" duration_ms="-5" stop="{env_detect_stop_}"
                        status_code="{status_code}"/>)",
     "duration_ms"},
    {R"(<CheckTaskMode name="grab" task_mode="{task_mode}" expected="1"/>)", "task_mode"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.node_xml);
    blackboard_ = BT::Blackboard::create();
    blackboard_->set<bool>("env_detect_stop_", false);
    blackboard_->set("joints", bt_test::Joints(kSixJoints));
    auto tree = Build(c.node_xml);
    try {
      tree.tickOnce();
      // Reached only if the tick returned normally, which is itself the failure.
      ADD_FAILURE() << "no error";
    } catch (const BT::RuntimeError & e) {
      EXPECT_NE(std::string(e.what()).find("[grab]"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
    }
  }
}

}  // namespace

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The sample set-up the node installs, as the node uses it: the tree file built once by the
// engine with the sample plug-in, the arm configuration's poses, goal after goal
// on the same tree; and the parameter file's completeness.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <std_msgs/msg/float64_multi_array.hpp>
#include <thread>
#include <vantrelo_arm_bt/arm_bt_engine.hpp>

#include "sample_setup_support.hpp"
#include "vantrelo_protocol/fixed_names.hpp"

namespace
{

using BT::NodeStatus;
using namespace std::chrono_literals;
using vantrelo_protocol::fixed_names::kStatusCodeKey;
using vantrelo_protocol::fixed_names::kStopFlagKey;
using vantrelo_protocol::fixed_names::kTaskModeKey;

// No case below expects this code at the end, so any code a test checks must have been written by
// the tree during that run.
constexpr int32_t kInitialStatusCode = 102500000;

// Reads one pose from the arm configuration, in file order. The node being looped over shares
// ownership of the loaded document, so the temporary from LoadFile may go. An element that is not
// a number makes as<double> throw.
std_msgs::msg::Float64MultiArray ConfiguredJoints(const char * key)
{
  std_msgs::msg::Float64MultiArray joints;
  for (const auto & value : YAML::LoadFile(sample_setup::kArmConfigPath)[key]) {
    joints.data.push_back(value.as<double>());
  }
  return joints;
}

// The defaults describe a goal that succeeds: a task mode the tree accepts and a class_id it can
// grab at the first attempt.
struct Goal
{
  int32_t task_mode = 1;
  uint8_t class_id = 3;
  // Counts all grab attempts, not the extra ones: 3 allows three attempts, 1 allows one.
  int32_t retry_count = 3;
};

// What a run leaves behind: the tree's final status, the code on the blackboard and the lines its
// nodes printed.
struct Outcome
{
  NodeStatus status;
  int32_t status_code;
  std::string log;
};

// Each test gets a new fixture, with its own blackboard, tree and poses. Inside a test the tree is
// built once and reused, so a second Run meets whatever state the first one left in it.
class CleanTrashTree : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // As at the task center's start-up: the monitor's flag is there, the
    // per-run entries are not yet.
    blackboard_->set<bool>(kStopFlagKey, false);
    // The tree works on this same blackboard, so what Seed and the tests write later reaches its
    // nodes.
    tree_ = engine_.CreateTreeFromFile(sample_setup::kSampleTreePath, blackboard_);
  }

  // Seeds the blackboard as the task center does before each run.
  void Seed(const Goal & goal)
  {
    blackboard_->set("aim_trash_info", sample_setup::Trash(goal.class_id));
    blackboard_->set<int32_t>(kTaskModeKey, goal.task_mode);
    blackboard_->set<int32_t>("clean_trash_retry_count", goal.retry_count);
    // Put back before each run; otherwise the code of the previous goal could pass for the result
    // of this one.
    blackboard_->set<int32_t>(kStatusCodeKey, kInitialStatusCode);
    blackboard_->set("arm_initial_pose", observe_joints_);
    blackboard_->set("refer_release_pose", release_joints_);
    // The type is spelled out because a bare literal would be stored as a character array, not as
    // a std::string.
    blackboard_->set<std::string>("error_handle_mode", "init_mode");
  }

  // Seeds, runs the tree to its end and collects the result. The capture is closed before
  // returning, since googletest allows only one stdout capture at a time.
  Outcome Run(const Goal & goal)
  {
    Seed(goal);
    testing::internal::CaptureStdout();
    const NodeStatus status = sample_setup::RunToEnd(tree_);
    std::string log = testing::internal::GetCapturedStdout();
    return {status, blackboard_->get<int32_t>(kStatusCodeKey), std::move(log)};
  }

  // Seed copies the poses to the blackboard, so a test that changes one has to do it before Run.
  std_msgs::msg::Float64MultiArray observe_joints_ = ConfiguredJoints("observe_joints");
  std_msgs::msg::Float64MultiArray release_joints_ = ConfiguredJoints("release_joints");
  BT::Blackboard::Ptr blackboard_ = BT::Blackboard::create();
  BT::Tree tree_;
  vantrelo_arm::bt::ArmBTEngine engine_{{sample_setup::kSampleNodesPath}};
};

// Positions of `steps` in `log`, which must all be there, in this order.
void ExpectInOrder(const std::string & log, const std::vector<std::string> & steps)
{
  std::string::size_type from = 0;
  for (const auto & step : steps) {
    const auto at = log.find(step, from);
    ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << step << "\n" << log;
    // Continues behind the match, so one occurrence cannot serve two steps and a step printed too
    // early does not count.
    from = at + step.size();
  }
}

TEST_F(CleanTrashTree, CleansTheTrashAndLeavesTheSuccessCode)
{
  const Outcome outcome = Run(Goal{});

  EXPECT_EQ(outcome.status, NodeStatus::SUCCESS);
  EXPECT_EQ(outcome.status_code, 102500200);
  ExpectInOrder(
    outcome.log, {
                   "[is_clean_trash_task] task_mode 1",
                   "[move_to_observe_pose] reached joints [0.0000, -0.7854",
                   "[grab_trash] trash of class_id 3 grabbed",
                   "[move_to_release_pose] reached joints [1.5708, -0.5236",
                   "[place_trash] trash of class_id 3 placed",
                   "[return_to_observe_pose] reached joints [0.0000, -0.7854",
                   "[task_succeeded] status_code 102500200",
                 });
  // Three attempts were allowed, but a success ends them after the first.
  EXPECT_EQ(sample_setup::Count(outcome.log, "[grab_trash] grabbing trash"), 1);
  EXPECT_EQ(sample_setup::Count(outcome.log, "retreat_to_observe_pose"), 0);
}

// All cases share one tree and alternate between failure and success, so attempt counts or codes
// left over from one goal would show up in the next.
TEST_F(CleanTrashTree, ServesGoalAfterGoalWithTheFailureModelsCodes)
{
  struct Case
  {
    Goal goal;
    NodeStatus status;
    int32_t status_code;
    int grab_attempts;
    bool retreats;
  };
  // Classes 250 and 251 use up every attempt allowed: 3, 1 or 5 as the goal says. Class 252 gives
  // up after one although three are allowed. Modes 2 and 0 are refused before any grab, so there
  // is nothing to retreat from.
  const Case cases[] = {
    {{1, 250, 3}, NodeStatus::FAILURE, 102502001, 3, true},
    {{1, 3, 3}, NodeStatus::SUCCESS, 102500200, 1, false},
    {{1, 251, 3}, NodeStatus::FAILURE, 102502002, 3, true},
    {{1, 252, 3}, NodeStatus::FAILURE, 102502004, 1, true},
    {{1, 250, 1}, NodeStatus::FAILURE, 102502001, 1, true},
    {{1, 251, 5}, NodeStatus::FAILURE, 102502002, 5, true},
    {{2, 3, 3}, NodeStatus::FAILURE, 102502005, 0, false},
    {{0, 250, 3}, NodeStatus::FAILURE, 102502005, 0, false},
    {{1, 7, 3}, NodeStatus::SUCCESS, 102500200, 1, false},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(
      ::testing::Message() << "task_mode " << c.goal.task_mode << " class_id "
                           << unsigned{c.goal.class_id} << " retries " << c.goal.retry_count);
    const Outcome outcome = Run(c.goal);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.status_code, c.status_code);
    EXPECT_EQ(sample_setup::Count(outcome.log, "[grab_trash] grabbing trash"), c.grab_attempts)
      << outcome.log;
    EXPECT_EQ(
      sample_setup::Count(outcome.log, "[retreat_to_observe_pose] reached joints"),
      c.retreats ? 1 : 0)
      << outcome.log;
    // A refused mode must not even start a motion, which is stricter than not reaching a pose.
    if (c.goal.task_mode != 1) {
      EXPECT_EQ(sample_setup::Count(outcome.log, "moving to joints"), 0) << outcome.log;
    }
  }
}

TEST_F(CleanTrashTree, ObservePoseTheArmCannotTakeFailsWithTheJointSetCode)
{
  // Leaves five joints of the six. The tree must fail on the move to the observe pose, before any
  // grab.
  observe_joints_.data.pop_back();
  const Outcome outcome = Run(Goal{});

  EXPECT_EQ(outcome.status, NodeStatus::FAILURE);
  EXPECT_EQ(outcome.status_code, 102502003);
  EXPECT_EQ(sample_setup::Count(outcome.log, "[grab_trash] grabbing trash"), 0) << outcome.log;
}

// Ticks the tree by hand instead of calling Run, because the stop flag has to change in the middle
// of a motion.
TEST_F(CleanTrashTree, TaskHoldsWhileAnObjectIsTooCloseAndThenCompletes)
{
  Seed(Goal{});
  testing::internal::CaptureStdout();
  // The first tick starts the move to the observe pose; then an object comes close.
  NodeStatus status = tree_.tickOnce();
  blackboard_->set<bool>(kStopFlagKey, true);
  // Held for longer than any single motion of the tree takes.
  for (int i = 0; i < 80 && status == NodeStatus::RUNNING; ++i) {
    tree_.sleep(10ms);
    status = tree_.tickOnce();
  }
  const std::string held_log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, NodeStatus::RUNNING);
  EXPECT_EQ(sample_setup::Count(held_log, "reached joints"), 0) << held_log;
  // Printed once for the whole hold, not on every tick.
  EXPECT_EQ(sample_setup::Count(held_log, "[move_to_observe_pose] holding still"), 1) << held_log;

  blackboard_->set<bool>(kStopFlagKey, false);
  // A new capture, so that the log checked below holds only what happened after the flag was
  // cleared.
  testing::internal::CaptureStdout();
  status = sample_setup::RunToEnd(tree_);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, NodeStatus::SUCCESS);
  EXPECT_EQ(blackboard_->get<int32_t>(kStatusCodeKey), 102500200);
  // The same move resumes and reaches its pose; the task is not failed by the hold.
  ExpectInOrder(
    log, {"[move_to_observe_pose] stop request cleared", "[move_to_observe_pose] reached joints",
          "[task_succeeded] status_code"});
}

TEST(SampleSetUp, TreeRefusesAnUnknownTaskModeOnEveryBuild)
{
  vantrelo_arm::bt::ArmBTEngine engine({sample_setup::kSampleNodesPath});
  auto blackboard = BT::Blackboard::create();
  // The node retries the build until it works: every build starts afresh.
  for (int build = 0; build < 2; ++build) {
    // Lives for one pass only, while the blackboard stays: the second build meets the entries the
    // first one left.
    BT::Tree tree = engine.CreateTreeFromFile(sample_setup::kSampleTreePath, blackboard);
    // A task mode the tree refuses ends it at once and leaves its code where the
    // node reads it.
    blackboard->set<int32_t>(kTaskModeKey, 9);
    // Reset in each pass, or the second would find the refusal code of the first already there.
    blackboard->set<int32_t>(kStatusCodeKey, 102500000);
    testing::internal::CaptureStdout();
    // A single tick must be enough: the refusal may not pass through RUNNING.
    EXPECT_EQ(tree.tickOnce(), BT::NodeStatus::FAILURE);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(blackboard->get<int32_t>(kStatusCodeKey), 102502005);
  }
}

TEST(SampleSetUp, ArmConfigurationGivesSixFiniteJointsPerPose)
{
  for (const char * key : {"observe_joints", "release_joints"}) {
    SCOPED_TRACE(key);
    const auto joints = ConfiguredJoints(key).data;
    EXPECT_EQ(joints.size(), 6U);
    for (const double joint : joints) {
      EXPECT_TRUE(std::isfinite(joint) && std::fabs(joint) <= M_PI) << joint;
    }
  }
}

// Checks the file by kind of parameter: names, plain strings, doubles, lists, and files that must
// exist.
TEST(SampleSetUp, ParameterFileSuppliesEveryParameterTheTaskCenterReads)
{
  const YAML::Node root = YAML::LoadFile(sample_setup::kParamsPath);
  ASSERT_EQ(root.size(), 1U);
  // Takes the file's single top-level entry whatever its key is.
  const YAML::Node parameters = root.begin()->second["ros__parameters"];
  ASSERT_TRUE(parameters.IsMap());

  // Accepts /arm/stop, but not arm/stop, /arm/ or /1arm: each part needs a leading slash and may
  // not begin with a digit.
  const std::regex absolute_name(R"(^(/[A-Za-z_][A-Za-z0-9_]*)+$)");
  for (const char * name :
       {"arm_task_center_action", "exception_handle_service", "exception_handle_topic",
        "arm_stop_topic", "arm_movejoints_service", "arm_grab_service", "arm_release_service",
        "arm_recover_topic", "arm_voice_broadcast_topic", "grab_trash_pose_service",
        "arm_ctrl_io_topic", "arm_gripper_ctrl_topic", "arm_jointstate_topic", "arm_place_service",
        "arm_place_aim_pose_service", "arm_place_return_service", "arm_transition_pose_service",
        "clean_toilet_service", "arm_perception_service"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(parameters[name].IsScalar());
    EXPECT_TRUE(std::regex_match(parameters[name].Scalar(), absolute_name))
      << parameters[name].Scalar();
  }
  for (const char * name :
       {"fix_trajectory_path", "aruco_config_path", "arm_camera_frame_id", "arm_behavior_tree",
        "arm_config_path"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(parameters[name].IsScalar());
    EXPECT_FALSE(parameters[name].Scalar().empty());
  }

  // A parameter file types a number by its spelling: these must read as doubles.
  for (const char * name : {"env_stop_threshold", "exception_handle_timeout"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(parameters[name].IsScalar());
    // 2 would be read as an integer and 2.0 as a double, and rclcpp does not accept an integer for
    // a parameter declared as double.
    EXPECT_NE(parameters[name].Scalar().find('.'), std::string::npos);
    EXPECT_GT(parameters[name].as<double>(), 0.0);
  }

  const YAML::Node topics = parameters["objects_detect_topics"];
  ASSERT_TRUE(topics.IsSequence());
  EXPECT_EQ(topics.size(), 2U);

  std::vector<int64_t> errornums;
  for (const auto & value : parameters["exception_handle_errornum"]) {
    errornums.push_back(value.as<int64_t>());
  }
  // The first is the code the tree leaves when class 250 cannot be grabbed, the second the one
  // seeded before each run.
  EXPECT_NE(std::find(errornums.begin(), errornums.end(), 102502001), errornums.end());
  EXPECT_NE(std::find(errornums.begin(), errornums.end(), 102500000), errornums.end());

  const std::string & setup_dir = sample_setup::kSetupDir;
  // The parameter holds a bare file name, which is looked up under behavior_trees; the arm
  // configuration is looked up under config in the same way.
  EXPECT_TRUE(std::filesystem::is_regular_file(
    setup_dir + "/behavior_trees/" + parameters["arm_behavior_tree"].Scalar()));
  EXPECT_TRUE(std::filesystem::is_regular_file(
    setup_dir + "/config/" + parameters["arm_config_path"].Scalar()));

  // The plug-in names load as the task center would load them from an install.
  std::vector<std::string> plugins;
  for (const auto & value : parameters["plugin_lib_names"]) {
    plugins.push_back(value.as<std::string>());
  }
  EXPECT_EQ(plugins, std::vector<std::string>{"vantrelo_arm_sample_nodes"});
  ::setenv("LD_LIBRARY_PATH", sample_setup::kSampleNodesDir.c_str(), 1);
  // The engine gets library names here, not full paths as in the tests above, so the search path
  // has to be set first. That setting replaces any earlier value for the rest of the process.
  EXPECT_NO_THROW(vantrelo_arm::bt::ArmBTEngine engine(plugins));
}

}  // namespace

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// armctl param against a node of the test: list, get, set (accepted and refused, with
// rclcpp's reasons) and dump, in the shapes `ros2 param` prints; a missing node.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "armctl_run.hpp"
#include "process_test_support/child_process.hpp"
#include "rclcpp/rclcpp.hpp"
#include "ros_test_fixture.hpp"

namespace vantrelo_arm_tools
{
namespace test
{
namespace
{

using namespace std::chrono_literals;

// Two nodes are in play: the inherited node_, which is not spun here, and target_, whose parameter
// services answer armctl because it has a spinner of its own.
class ParamTest : public RosTest
{
protected:
  void SetUp() override
  {
    RosTest::SetUp();
    // With the namespace, the full name becomes for example
    // /arm/target_SetAcceptsOrPrintsRclcppsReason, and node_name_ passes it to armctl in that
    // form.
    target_ = std::make_shared<rclcpp::Node>(unique_name("target"), "/arm");
    target_->declare_parameter("env_stop_threshold", 1.2);
    target_->declare_parameter(
      "objects_detect_topics", std::vector<std::string>{"/front", "/rear"});
    // Marks robot.model as fixed after declaration, which gives the set test a parameter that
    // exists and has the right type but still refuses a change.
    rcl_interfaces::msg::ParameterDescriptor read_only;
    read_only.read_only = true;
    target_->declare_parameter("robot.model", "v2", read_only);
    node_name_ = std::string(target_->get_fully_qualified_name());
    // Started only after the declarations, so armctl cannot be served a half-filled parameter
    // list.
    spin_target_ = std::make_unique<BackgroundSpin>(target_, 2);
  }

  void TearDown() override
  {
    // Teardown runs in reverse: the spinner goes before the node it serves, and the base class
    // releases its own node last.
    spin_target_.reset();
    target_.reset();
    RosTest::TearDown();
  }

  ArmctlOutcome param(const std::vector<std::string> & arguments)
  {
    std::vector<std::string> all{"param"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return run_armctl(all, 30s);
  }

  rclcpp::Node::SharedPtr target_;
  std::unique_ptr<BackgroundSpin> spin_target_;
  std::string node_name_;
};

TEST_F(ParamTest, ListsGetsAndDumpsAsRos2Param)
{
  const auto listed = param({"list", node_name_});
  EXPECT_EQ(listed.exit_code, 0) << listed.error_text;
  // The comparison is exact, order and two-space indent included. Three of these names are
  // declared in SetUp; the others come from the rclcpp node itself.
  std::vector<std::string> expected_list{
    "  env_stop_threshold",
    "  objects_detect_topics",
    "  qos_overrides./parameter_events.publisher.depth",
    "  qos_overrides./parameter_events.publisher.durability",
    "  qos_overrides./parameter_events.publisher.history",
    "  qos_overrides./parameter_events.publisher.reliability",
    "  robot.model",
    "  use_sim_time"};
  // Jazzy's nodes declare one more of their own.
  if (target_->has_parameter("start_type_description_service")) {
    // The list is alphabetical, so the extra name belongs between robot.model and use_sim_time,
    // which is one place before the end.
    expected_list.insert(expected_list.end() - 1, "  start_type_description_service");
  }
  EXPECT_EQ(listed.lines, expected_list);

  struct Case
  {
    std::string name;
    std::string line;
  };
  // One case for each printed form: double, string array, boolean and string. use_sim_time is not
  // declared by the fixture; it shows a parameter that rclcpp adds, with its default of false.
  for (const Case & c : std::vector<Case>{
         {"env_stop_threshold", "Double value is: 1.2"},
         {"objects_detect_topics", "String values are: ['/front', '/rear']"},
         {"use_sim_time", "Boolean value is: False"},
         {"robot.model", "String value is: v2"}}) {
    const auto got = param({"get", node_name_, c.name});
    EXPECT_EQ(got.exit_code, 0) << got.error_text;
    EXPECT_EQ(got.lines, std::vector<std::string>({c.line}));
  }
  // A name the node does not have gives exit code 1, and the message is expected on standard
  // output, where lines are collected, not on standard error.
  const auto unknown = param({"get", node_name_, "nope"});
  EXPECT_EQ(unknown.exit_code, 1);
  EXPECT_EQ(unknown.lines, std::vector<std::string>({"Parameter not set."}));

  const auto dumped = param({"dump", node_name_});
  EXPECT_EQ(dumped.exit_code, 0) << dumped.error_text;
  const std::vector<std::string> head(dumped.lines.begin(), dumped.lines.begin() + 6);
  EXPECT_EQ(
    head, std::vector<std::string>(
            {node_name_ + ":", "  ros__parameters:", "    env_stop_threshold: 1.2",
             "    objects_detect_topics:", "      - /front", "      - /rear"}));
  // The dot in robot.model becomes a nesting level in the dump, so the leaf is printed as "model"
  // at six spaces, one step deeper than a top-level parameter such as env_stop_threshold at four.
  EXPECT_NE(
    std::find(dumped.lines.begin(), dumped.lines.end(), "      model: v2"), dumped.lines.end());
}

TEST_F(ParamTest, SetAcceptsOrPrintsRclcppsReason)
{
  const auto accepted = param({"set", node_name_, "env_stop_threshold", "1.5"});
  EXPECT_EQ(accepted.exit_code, 0) << accepted.error_text;
  EXPECT_EQ(accepted.lines, std::vector<std::string>({"Set parameter successful"}));
  // Read from the node object in this process, so the test checks that the value really changed
  // and does not rely on what armctl printed.
  EXPECT_DOUBLE_EQ(target_->get_parameter("env_stop_threshold").as_double(), 1.5);

  struct Case
  {
    std::vector<std::string> arguments;
    std::string line;
  };
  // Each case has a single reason to be refused: "near" is a string for a double parameter, "v3"
  // has the right type but the parameter is read-only, and "nope" was not declared.
  for (const Case & c : std::vector<Case>{
         {{"env_stop_threshold", "near"},
          "Setting parameter failed: Wrong parameter type, parameter {env_stop_threshold} is of "
          "type {double}, setting it to {string} is not allowed."},
         {{"robot.model", "v3"},
          "Setting parameter failed: parameter 'robot.model' cannot be set because it is "
          "read-only"},
         {{"nope", "1"},
          "Setting parameter failed: parameter 'nope' cannot be set because it was not "
          "declared"}}) {
    std::vector<std::string> arguments{"set", node_name_};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto refused = param(arguments);
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.lines, std::vector<std::string>({c.line}));
  }
  // The value accepted at the start must have survived the refused attempt to set it to "near".
  EXPECT_DOUBLE_EQ(target_->get_parameter("env_stop_threshold").as_double(), 1.5);
}

TEST_F(ParamTest, MissingNodeIsReportedWithoutWaitingLong)
{
  const auto missing = param({"list", "/nobody_here", "--timeout", "1"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.error_text.find("Node not found"), std::string::npos) << missing.error_text;
  // The node exists here and only the parameter name is left out. Exit code 2 marks such a usage
  // error, apart from the 1 for a request that failed.
  const auto usage = param({"get", node_name_});
  EXPECT_EQ(usage.exit_code, 2);
  EXPECT_NE(usage.error_text.find("param get needs a parameter name"), std::string::npos);
}

}  // namespace
}  // namespace test
}  // namespace vantrelo_arm_tools

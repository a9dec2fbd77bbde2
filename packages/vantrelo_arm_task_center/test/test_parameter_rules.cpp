// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The node in this process, through rclcpp's own parameter calls: the rule
// that keeps the start-up parameters as they are leaves alone what is declared
// later, such as a tree node's own parameter on the node it shares.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <rclcpp/rclcpp.hpp>
#include <string>
#include <vector>

#include "vantrelo_arm_task_center/arm_task_center.hpp"
#include "vantrelo_arm_test_support/task_center_setup.hpp"

TEST(ParameterRules, ParametersDeclaredAfterStartUpAreTheirDeclarersToJudge)
{
  test_support::TaskCenterSetup setup;
  test_support::InitRosAsTheNode(setup, "test_parameter_rules");
  auto node = std::make_shared<vantrelo_arm::ArmTaskCenter>();

  EXPECT_NO_THROW(node->declare_parameter("grab_speed", 0.5));
  EXPECT_TRUE(node->set_parameter(rclcpp::Parameter("grab_speed", 0.75)).successful);

  const auto refused =
    node->set_parameter(rclcpp::Parameter("arm_config_path", std::string("other.yaml")));
  EXPECT_FALSE(refused.successful);
  EXPECT_EQ(
    refused.reason,
    "parameter 'arm_config_path' is read at start-up; restart the node to change it");
  EXPECT_TRUE(node->set_parameter(rclcpp::Parameter("env_stop_threshold", 0.8)).successful);

  rclcpp::shutdown();
  node.reset();
}

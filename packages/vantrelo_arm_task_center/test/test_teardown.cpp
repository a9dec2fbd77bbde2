// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The node in this process: once ROS 2 shuts down and its owner lets go of it,
// the node is destroyed (its proximity worker joined), although its own
// blackboard holds a pointer to it for the tree's nodes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <rclcpp/rclcpp.hpp>
#include <string>
#include <vector>

#include "vantrelo_arm_task_center/arm_task_center.hpp"
#include "vantrelo_arm_test_support/task_center_setup.hpp"

TEST(Teardown, NodeIsDestroyedAfterShutdownWhenItsOwnerLetsGo)
{
  test_support::TaskCenterSetup setup;
  for (const auto & [name, value] : setup.Environment()) {
    setenv(name.c_str(), value.c_str(), 1);
  }
  std::vector<std::string> args{"test_teardown"};
  for (const auto & arg : setup.NodeArguments()) {
    args.push_back(arg);
  }
  std::vector<const char *> argv;
  for (const auto & arg : args) {
    argv.push_back(arg.c_str());
  }
  rclcpp::init(
    static_cast<int>(argv.size()), argv.data(), rclcpp::InitOptions(),
    rclcpp::SignalHandlerOptions::None);

  auto node = std::make_shared<vantrelo_arm::ArmTaskCenter>();
  node->init();
  const std::weak_ptr<vantrelo_arm::ArmTaskCenter> watched = node;

  rclcpp::shutdown();
  node.reset();
  EXPECT_TRUE(watched.expired());
}

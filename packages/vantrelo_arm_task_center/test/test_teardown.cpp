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
  test_support::InitRosAsTheNode(setup, "test_teardown");

  auto node = std::make_shared<vantrelo_arm::ArmTaskCenter>();
  node->init();
  const std::weak_ptr<vantrelo_arm::ArmTaskCenter> watched = node;

  rclcpp::shutdown();
  node.reset();
  EXPECT_TRUE(watched.expired());
}

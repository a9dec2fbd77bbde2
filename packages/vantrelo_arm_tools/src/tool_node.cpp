// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "tool_node.hpp"

#include <unistd.h>

#include <memory>

namespace vantrelo_arm_tools
{

rclcpp::Node::SharedPtr make_tool_node(const std::string & verb)
{
  return std::make_shared<rclcpp::Node>("armctl_" + verb + "_" + std::to_string(::getpid()));
}

}  // namespace vantrelo_arm_tools

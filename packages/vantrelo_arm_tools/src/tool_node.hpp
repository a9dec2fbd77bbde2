// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The node each armctl subcommand talks through.
#ifndef TOOL_NODE_HPP_
#define TOOL_NODE_HPP_

#include <string>

#include "rclcpp/rclcpp.hpp"

namespace vantrelo_arm_tools
{

// A node named "armctl_<verb>_<pid>", so that several armctl processes (and
// the graph tools that list them) never see two nodes of the same name.
rclcpp::Node::SharedPtr make_tool_node(const std::string & verb);

}  // namespace vantrelo_arm_tools

#endif  // TOOL_NODE_HPP_

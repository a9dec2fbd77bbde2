// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// `armctl status` from the task center's own report: the statuses it
// publishes on /diagnostics (diagnostic_msgs/DiagnosticArray), one line each
// with its named values below, and the verdict they give.
#ifndef DIAGNOSTICS_REPORT_HPP_
#define DIAGNOSTICS_REPORT_HPP_

#include <chrono>
#include <diagnostic_msgs/msg/diagnostic_array.hpp>
#include <optional>
#include <rclcpp/rclcpp.hpp>
#include <string>

namespace vantrelo_arm_tools
{

// The first array on /diagnostics within `wait` that holds the statuses of
// `node_name` (a node's statuses are named "<node name>: <part>"); nullopt
// when none came, or ROS shut down (then rclcpp::ok() is false).
std::optional<diagnostic_msgs::msg::DiagnosticArray> wait_for_node_diagnostics(
  const rclcpp::Node::SharedPtr & node, const std::string & node_name,
  std::chrono::duration<double> wait);

// Prints the node's statuses of `array` and the verdict line; returns the
// exit code: 0 when every status is OK, 1 otherwise.
int print_node_diagnostics(
  const diagnostic_msgs::msg::DiagnosticArray & array, const std::string & node_name);

}  // namespace vantrelo_arm_tools

#endif  // DIAGNOSTICS_REPORT_HPP_

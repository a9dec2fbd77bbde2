// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "node_monitor_port.hpp"

#include <chrono>
#include <string>
#include <variant>
#include <vector>

#include "console_output.hpp"
#include "rclcpp/rclcpp.hpp"
#include "tool_node.hpp"
#include "vantrelo_protocol/fixed_names.hpp"

namespace vantrelo_arm_tools
{

// Asks a running node, over its parameter services, which port it serves on. The int alternative
// of the result is the port and the string alternative is a reason worded for the operator. The
// name is completed first, then the services are awaited, the one parameter is read, and its type
// and range are judged last.
std::variant<int, std::string> node_monitor_port(std::string node_name, double timeout_seconds)
{
  // front() needs a non-empty name; "arm" becomes "/arm".
  if (node_name.front() != '/') {
    node_name = "/" + node_name;
  }
  using vantrelo_protocol::fixed_names::kMonitorPortParameter;
  const std::chrono::duration<double> timeout(timeout_seconds);
  auto node = make_tool_node("tree");
  rclcpp::SyncParametersClient client(node, node_name);
  if (!client.wait_for_service(timeout)) {
    return "no parameter services of " + node_name + " within " + seconds_text(timeout_seconds) +
           " s (is the node running, and under that name?)";
  }
  const std::vector<rclcpp::Parameter> got =
    client.get_parameters({kMonitorPortParameter}, timeout);
  // One name was asked for, so an empty vector, as after a timeout, counts as no answer.
  if (got.size() != 1) {
    return "no answer from " + node_name + " about its parameter '" +
           std::string(kMonitorPortParameter) + "'";
  }
  const rclcpp::Parameter & parameter = got.front();
  if (parameter.get_type() == rclcpp::ParameterType::PARAMETER_NOT_SET) {
    return static_cast<int>(vantrelo_protocol::fixed_names::kMonitorPort);
  }
  // The type is tested before as_int(), which throws on another type, and the range before
  // narrowing to int: 70000 falls through to the refusal below.
  if (
    parameter.get_type() == rclcpp::ParameterType::PARAMETER_INTEGER && parameter.as_int() >= 1 &&
    parameter.as_int() <= 65535) {
    return static_cast<int>(parameter.as_int());
  }
  return node_name + "'s parameter '" + std::string(kMonitorPortParameter) +
         "' is no port: " + parameter.value_to_string();
}

}  // namespace vantrelo_arm_tools

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Parameters as `ros2 param` writes and reads them: a value typed on the command line, the
// "<Type> value is: <value>" line of get, and the YAML of dump.
#ifndef PARAMETER_TEXT_HPP_
#define PARAMETER_TEXT_HPP_

#include <string>
#include <vector>

#include "rclcpp/parameter.hpp"
#include "rclcpp/parameter_value.hpp"

namespace vantrelo_arm_tools
{

// Read as YAML: true/false, an integer, a number or a flow list of one of these types;
// anything else (a quoted scalar, a mixed list, a map) is the string as typed.
rclcpp::ParameterValue parameter_value_from_text(const std::string & text);

// "Integer value is: 3", "String values are: ['a', 'b']", "Parameter not set.".
std::string parameter_value_line(const rclcpp::ParameterValue & value);

// "<node>:\n  ros__parameters:\n    ..." with dotted names nested and names sorted.
std::string parameters_yaml(
  const std::string & node_name, const std::vector<rclcpp::Parameter> & parameters);

}  // namespace vantrelo_arm_tools

#endif  // PARAMETER_TEXT_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// YAML text to parameter values with the typing rules of rcl_yaml_param_parser, for -p values
// and parameter files.
#ifndef RCLCPP__ARGUMENTS__YAML_VALUES_HPP_
#define RCLCPP__ARGUMENTS__YAML_VALUES_HPP_

#include <string>

#include "rclcpp/arguments/parameter_rules.hpp"
#include "rclcpp/parameter_value.hpp"

namespace rclcpp
{
namespace detail
{

/// One scalar: quoted ones are strings; plain ones are tried as bool (true/True/TRUE/yes/Yes/
/// YES/y/Y/on/On/ON and the false forms), then integer (strtoll base 0: 0x1F hex, 010 octal),
/// then double (strtod, plus .inf/.nan forms), and are strings otherwise.
ParameterValue typed_scalar(const std::string & text, bool quoted);

/// The value of a -p rule: a scalar or a flow sequence of scalars of one type. Throws
/// ArgumentError on anything else.
ParameterValue parse_yaml_value(const std::string & text);

/// Adds the parameters of a parameter file to rules. Throws ArgumentError when the file cannot
/// be read, is not YAML, or does not have the node -> ros__parameters -> values layout.
void load_parameter_file(const std::string & path, ParameterRules & rules);

}  // namespace detail
}  // namespace rclcpp

#endif  // RCLCPP__ARGUMENTS__YAML_VALUES_HPP_

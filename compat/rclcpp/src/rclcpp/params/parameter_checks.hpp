// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The checks a new parameter value must pass against its descriptor before any callback sees
// it: the declared type and the integer or floating-point range, with rclcpp's reasons.
#ifndef RCLCPP__PARAMS__PARAMETER_CHECKS_HPP_
#define RCLCPP__PARAMS__PARAMETER_CHECKS_HPP_

#include <string>

#include "rcl_interfaces/msg/parameter_descriptor.hpp"
#include "rcl_interfaces/msg/set_parameters_result.hpp"
#include "rclcpp/parameter.hpp"

namespace rclcpp::detail
{

// "Wrong parameter type, parameter {name} is of type {old}, setting it to {new} is not allowed."
std::string wrong_type_reason(
  const std::string & name, rclcpp::ParameterType declared, rclcpp::ParameterType requested);

rcl_interfaces::msg::SetParametersResult check_against_descriptor(
  const rcl_interfaces::msg::ParameterDescriptor & descriptor, const rclcpp::Parameter & parameter);

}  // namespace rclcpp::detail

#endif  // RCLCPP__PARAMS__PARAMETER_CHECKS_HPP_

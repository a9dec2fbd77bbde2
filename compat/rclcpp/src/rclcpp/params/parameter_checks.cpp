// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Type and range checks of parameter values, as rclcpp's NodeParameters applies them.
#include "rclcpp/params/parameter_checks.hpp"

#include <cmath>
#include <limits>
#include <string>

namespace rclcpp::detail
{

namespace
{

using rcl_interfaces::msg::SetParametersResult;

// Range ends and steps are compared with a tolerance of 100 ulp, so that 0.1 steps still hit.
bool nearly_equal(double x, double y)
{
  // The tolerance grows with the values: near 1.0 it is about 4.4e-14, while at zero only an exact
  // match passes. A NaN makes the comparison false.
  return std::abs(x - y) <= std::numeric_limits<double>::epsilon() * std::abs(x + y) * 100.0;
}

SetParametersResult refused(const std::string & reason)
{
  SetParametersResult result;
  result.successful = false;
  result.reason = reason;
  return result;
}

std::string range_reason(const std::string & name, const char * range_type)
{
  return "Parameter {" + name + "} doesn't comply with " + range_type + " range.";
}

SetParametersResult accepted()
{
  SetParametersResult result;
  result.successful = true;
  return result;
}

SetParametersResult check_integer_range(
  const std::string & name, const rcl_interfaces::msg::IntegerRange & range, int64_t v)
{
  // Both ends are accepted before the step is looked at. A range from 0 to 10 with step 3 takes 0,
  // 3, 6, 9 and also 10, but not 4.
  if (v == range.from_value || v == range.to_value) {
    return accepted();
  }
  if (v < range.from_value || v > range.to_value) {
    return refused(range_reason(name, "integer"));
  }
  // A zero step means any value between the ends, and testing it first avoids a division by zero.
  // The unsigned subtraction gives the right distance even when a range from a very negative start
  // would overflow int64_t.
  if (
    range.step == 0 ||
    (static_cast<uint64_t>(v) - static_cast<uint64_t>(range.from_value)) % range.step == 0) {
    return accepted();
  }
  return refused(range_reason(name, "integer"));
}

SetParametersResult check_floating_point_range(
  const std::string & name, const rcl_interfaces::msg::FloatingPointRange & range, double v)
{
  if (nearly_equal(v, range.from_value) || nearly_equal(v, range.to_value)) {
    return accepted();
  }
  // NaN is neither below nor above the ends, so it needs its own test.
  if (v < range.from_value || v > range.to_value || std::isnan(v)) {
    return refused(range_reason(name, "floating point"));
  }
  if (range.step == 0.0) {
    return accepted();
  }
  // Rounds to the nearest step and compares the value rebuilt from it. With start 0 and step 0.1,
  // 0.3 gives just under 3 steps, rounds to 3, and 3 * 0.1 matches within the tolerance; 0.25
  // doesn't.
  const double steps = std::round((v - range.from_value) / range.step);
  if (nearly_equal(v, range.from_value + steps * range.step)) {
    return accepted();
  }
  return refused(range_reason(name, "floating point"));
}

}  // namespace

// declare_locked recognises a type refusal by the opening words of this text, so the two must
// change together.
std::string wrong_type_reason(
  const std::string & name, rclcpp::ParameterType declared, rclcpp::ParameterType requested)
{
  return "Wrong parameter type, parameter {" + name + "} is of type {" +
         rclcpp::to_string(declared) + "}, setting it to {" + rclcpp::to_string(requested) +
         "} is not allowed.";
}

SetParametersResult check_against_descriptor(
  const rcl_interfaces::msg::ParameterDescriptor & descriptor, const rclcpp::Parameter & parameter)
{
  // A descriptor gets its name when the parameter is stored; until then the name comes from the
  // value being set.
  const std::string & name = descriptor.name.empty() ? parameter.get_name() : descriptor.name;
  const auto declared = static_cast<rclcpp::ParameterType>(descriptor.type);
  if (!descriptor.dynamic_typing && declared != parameter.get_type()) {
    return refused(wrong_type_reason(name, declared, parameter.get_type()));
  }
  // A range applies only to a value of its own type, so a dynamically typed parameter with an
  // integer range still accepts a string. Only the first range entry is used.
  if (!descriptor.integer_range.empty() && parameter.get_type() == PARAMETER_INTEGER) {
    return check_integer_range(name, descriptor.integer_range[0], parameter.as_int());
  }
  if (!descriptor.floating_point_range.empty() && parameter.get_type() == PARAMETER_DOUBLE) {
    return check_floating_point_range(
      name, descriptor.floating_point_range[0], parameter.as_double());
  }
  return accepted();
}

}  // namespace rclcpp::detail

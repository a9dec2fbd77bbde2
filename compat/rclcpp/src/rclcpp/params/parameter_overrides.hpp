// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The parameter overrides that apply to one node, from the command line's rules and the node's
// options, with rclcpp's precedence.
#ifndef RCLCPP__PARAMS__PARAMETER_OVERRIDES_HPP_
#define RCLCPP__PARAMS__PARAMETER_OVERRIDES_HPP_

#include <map>
#include <string>
#include <vector>

#include "rclcpp/arguments/arguments.hpp"
#include "rclcpp/parameter.hpp"

namespace rclcpp
{
namespace detail
{

/// Whether a rule's node pattern ("/**", "node", "/ns/*/node", leading '/' optional) names the
/// node: "/*" stands for one name part and "/**" for any number of them.
bool node_pattern_matches(const std::string & node_pattern, const std::string & node_fqn);

/// Global arguments first, then the node's own arguments, then NodeOptions::parameter_overrides;
/// within one set of arguments the rules of every matching node pattern, in the order the
/// patterns first appeared. Later values replace earlier ones. A matching empty sequence throws
/// exceptions::InvalidParameterValueException, its type being unknown.
std::map<std::string, ParameterValue> resolve_parameter_overrides(
  const std::string & node_fqn, const std::vector<Parameter> & parameter_overrides,
  const Arguments & local_args, const Arguments * global_args);

}  // namespace detail
}  // namespace rclcpp

#endif  // RCLCPP__PARAMS__PARAMETER_OVERRIDES_HPP_

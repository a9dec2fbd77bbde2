// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Override resolution by node name pattern.
#include "rclcpp/params/parameter_overrides.hpp"

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "rclcpp/exceptions.hpp"

namespace rclcpp
{
namespace detail
{

// Decides which command-line rules apply to a node and merges their values into one map keyed by
// parameter name. Each rule's node pattern becomes a regular expression that is tested against the
// node's full name. resolve_parameter_overrides sends the global and then the local rules through
// apply_rules and writes the caller's own list last, so the order of these steps is the
// precedence.
bool node_pattern_matches(const std::string & node_pattern, const std::string & node_fqn)
{
  const std::string pattern =
    (!node_pattern.empty() && node_pattern[0] == '/') ? node_pattern : "/" + node_pattern;
  // rclcpp rewrites "/*" as "(/\w+)"; the second '*' of "/**" then repeats that group.
  std::string expression;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.compare(i, 2, "/*") == 0) {
      expression += "(/\\w+)";
      // Skips the '*' just consumed; otherwise it would be appended too and make the group repeat.
      ++i;
    } else if (std::string(".^$|()[]{}+?\\").find(pattern[i]) != std::string::npos) {
      expression += std::string("\\") + pattern[i];
    } else {
      expression += pattern[i];
    }
  }
  try {
    // The whole name has to match, so "/arm" does not select "/arm/left".
    return std::regex_match(node_fqn, std::regex(expression));
  } catch (const std::regex_error &) {
    // A pattern that does not compile selects no node instead of stopping the resolution.
    return false;
  }
}

namespace
{

void apply_rules(
  const ParameterRules & rules, const std::string & node_fqn,
  std::map<std::string, ParameterValue> & result)
{
  for (const ParameterRules::NodeEntry & node : rules.nodes()) {
    if (!node_pattern_matches(node.node_pattern, node_fqn)) {
      continue;
    }
    for (const auto & parameter : node.parameters) {
      // Checked only after the pattern matched, so an unset value meant for another node does no
      // harm here.
      if (parameter.second.get_type() == ParameterType::PARAMETER_NOT_SET) {
        throw exceptions::InvalidParameterValueException(
          "parameter_value_from failed for parameter '" + parameter.first +
          "': No parameter value set");
      }
      result[parameter.first] = parameter.second;
    }
  }
}

}  // namespace

std::map<std::string, ParameterValue> resolve_parameter_overrides(
  const std::string & node_fqn, const std::vector<Parameter> & parameter_overrides,
  const Arguments & local_args, const Arguments * global_args)
{
  std::map<std::string, ParameterValue> result;
  if (global_args) {
    apply_rules(global_args->parameter_overrides, node_fqn, result);
  }
  apply_rules(local_args.parameter_overrides, node_fqn, result);
  for (const Parameter & parameter : parameter_overrides) {
    result[parameter.get_name()] = parameter.get_parameter_value();
  }
  return result;
}

}  // namespace detail
}  // namespace rclcpp

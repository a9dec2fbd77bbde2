// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Parameter values per node-name pattern, collected from -p rules and parameter files in
// command-line order (rcl's rcl_params_t): a pattern keeps the place where it first appeared,
// a parameter set again under the same pattern takes the new value in its old place.
#ifndef RCLCPP__ARGUMENTS__PARAMETER_RULES_HPP_
#define RCLCPP__ARGUMENTS__PARAMETER_RULES_HPP_

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "rclcpp/parameter_value.hpp"

namespace rclcpp
{
namespace detail
{

class ParameterRules
{
public:
  struct NodeEntry
  {
    /// As written: "/**", "node", "/ns/node", "ns/*/node" (the leading '/' is optional).
    std::string node_pattern;
    /// A PARAMETER_NOT_SET value stands for an empty sequence, whose type nobody can tell.
    std::vector<std::pair<std::string, ParameterValue>> parameters;
  };

  void set(
    const std::string & node_pattern, const std::string & parameter_name,
    const ParameterValue & value);

  const std::vector<NodeEntry> & nodes() const;

private:
  std::vector<NodeEntry> nodes_;
  // Positions in nodes_ and in each entry's parameters, so a file of many
  // parameters is read in linear time.
  std::unordered_map<std::string, size_t> node_positions_;
  std::vector<std::unordered_map<std::string, size_t>> parameter_positions_;
};

}  // namespace detail
}  // namespace rclcpp

#endif  // RCLCPP__ARGUMENTS__PARAMETER_RULES_HPP_

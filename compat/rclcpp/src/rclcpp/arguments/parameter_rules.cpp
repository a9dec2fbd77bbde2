// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Ordered per-node parameter rules.
#include "rclcpp/arguments/parameter_rules.hpp"

#include <string>

namespace rclcpp
{
namespace detail
{

// Keeps entries in vectors for their order and finds them through maps from name to vector index;
// entries are only appended or overwritten, so a stored index stays valid.
void ParameterRules::set(
  const std::string & node_pattern, const std::string & parameter_name,
  const ParameterValue & value)
{
  // The proposed index is the size before the append, so the second distinct pattern gets 1.
  // nodes_ and parameter_positions_ must grow together, because this index is used in both.
  const auto node = node_positions_.try_emplace(node_pattern, nodes_.size());
  if (node.second) {
    nodes_.push_back(NodeEntry{node_pattern, {}});
    parameter_positions_.emplace_back();
  }
  const size_t node_position = node.first->second;
  auto & parameters = nodes_[node_position].parameters;
  const auto parameter =
    parameter_positions_[node_position].try_emplace(parameter_name, parameters.size());
  if (parameter.second) {
    parameters.emplace_back(parameter_name, value);
  } else {
    parameters[parameter.first->second].second = value;
  }
}

const std::vector<ParameterRules::NodeEntry> & ParameterRules::nodes() const { return nodes_; }

}  // namespace detail
}  // namespace rclcpp

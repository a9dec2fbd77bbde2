// Ordered per-node parameter rules.
#include "rclcpp/arguments/parameter_rules.hpp"

#include <algorithm>
#include <string>

namespace rclcpp
{
namespace detail
{

void ParameterRules::set(
  const std::string & node_pattern, const std::string & parameter_name,
  const ParameterValue & value)
{
  auto node = std::find_if(nodes_.begin(), nodes_.end(), [&node_pattern](const NodeEntry & entry) {
    return entry.node_pattern == node_pattern;
  });
  if (node == nodes_.end()) {
    nodes_.push_back(NodeEntry{node_pattern, {}});
    node = std::prev(nodes_.end());
  }
  auto parameter = std::find_if(
    node->parameters.begin(), node->parameters.end(),
    [&parameter_name](const auto & entry) { return entry.first == parameter_name; });
  if (parameter == node->parameters.end()) {
    node->parameters.emplace_back(parameter_name, value);
  } else {
    parameter->second = value;
  }
}

const std::vector<ParameterRules::NodeEntry> & ParameterRules::nodes() const { return nodes_; }

}  // namespace detail
}  // namespace rclcpp

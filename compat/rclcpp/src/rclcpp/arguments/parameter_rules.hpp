// Parameter values per node-name pattern, collected from -p rules and parameter files in
// command-line order (rcl's rcl_params_t): a pattern keeps the place where it first appeared,
// a parameter set again under the same pattern takes the new value in its old place.
#ifndef RCLCPP__ARGUMENTS__PARAMETER_RULES_HPP_
#define RCLCPP__ARGUMENTS__PARAMETER_RULES_HPP_

#include <string>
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
};

}  // namespace detail
}  // namespace rclcpp

#endif  // RCLCPP__ARGUMENTS__PARAMETER_RULES_HPP_

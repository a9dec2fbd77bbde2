// A node's parameters: the declared ones with their values, and the overrides the node was
// started with. Thread-safe; rclcpp::Node forwards its parameter calls here.
#ifndef RCLCPP__NODE_INTERFACES__NODE_PARAMETERS_HPP_
#define RCLCPP__NODE_INTERFACES__NODE_PARAMETERS_HPP_

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rclcpp/exceptions.hpp"
#include "rclcpp/parameter.hpp"
#include "rclcpp/parameter_value.hpp"

namespace rclcpp
{
namespace node_interfaces
{

class NodeParameters
{
public:
  using SharedPtr = std::shared_ptr<NodeParameters>;

  /// With automatically_declare_parameters_from_overrides, every override is declared here,
  /// dynamically typed, with the override's value.
  NodeParameters(
    const std::map<std::string, rclcpp::ParameterValue> & parameter_overrides,
    bool allow_undeclared_parameters, bool automatically_declare_parameters_from_overrides);

  NodeParameters(const NodeParameters &) = delete;
  NodeParameters & operator=(const NodeParameters &) = delete;

  /// Declares with the override's value if there is one (unless ignore_override), else
  /// default_value; the parameter's type is then fixed to the default's. Throws
  /// ParameterAlreadyDeclaredException, InvalidParametersException (empty name) or
  /// InvalidParameterTypeException (an override of another type).
  const rclcpp::ParameterValue & declare_parameter(
    const std::string & name, const rclcpp::ParameterValue & default_value,
    bool ignore_override = false);

  /// Declares a parameter of the given type; without an override it has no value yet.
  const rclcpp::ParameterValue & declare_parameter(
    const std::string & name, rclcpp::ParameterType type, bool ignore_override = false);

  /// Throws ParameterNotDeclaredException.
  void undeclare_parameter(const std::string & name);

  bool has_parameter(const std::string & name) const;

  /// Throws ParameterNotDeclaredException (what() = name) for an undeclared parameter unless
  /// undeclared parameters are allowed (then a Parameter without name and value comes back), and
  /// ParameterUninitializedException for a statically typed one that has no value.
  rclcpp::Parameter get_parameter(const std::string & name) const;

  /// False, without throwing, if the parameter is not declared or has no value.
  bool get_parameter(const std::string & name, rclcpp::Parameter & parameter) const;

  std::vector<rclcpp::Parameter> get_parameters(const std::vector<std::string> & names) const;

  const std::map<std::string, rclcpp::ParameterValue> & get_parameter_overrides() const;

private:
  struct Declared
  {
    rclcpp::ParameterValue value;
    rclcpp::ParameterType type;
    bool dynamic_typing;
  };

  const rclcpp::ParameterValue & declare_locked(
    const std::string & name, const rclcpp::ParameterValue & default_value,
    rclcpp::ParameterType type, bool dynamic_typing, bool ignore_override);

  mutable std::mutex mutex_;
  const std::map<std::string, rclcpp::ParameterValue> parameter_overrides_;
  const bool allow_undeclared_;
  std::map<std::string, Declared> parameters_;
};

}  // namespace node_interfaces
}  // namespace rclcpp

#endif  // RCLCPP__NODE_INTERFACES__NODE_PARAMETERS_HPP_

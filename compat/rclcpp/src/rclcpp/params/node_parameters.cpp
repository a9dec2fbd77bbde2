// Declared parameters and their typing rules, as rclcpp's NodeParameters applies them.
#include "rclcpp/node_interfaces/node_parameters.hpp"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace rclcpp
{
namespace node_interfaces
{

NodeParameters::NodeParameters(
  const std::map<std::string, rclcpp::ParameterValue> & parameter_overrides,
  bool allow_undeclared_parameters, bool automatically_declare_parameters_from_overrides)
: parameter_overrides_(parameter_overrides), allow_undeclared_(allow_undeclared_parameters)
{
  if (automatically_declare_parameters_from_overrides) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto & override_entry : parameter_overrides_) {
      declare_locked(
        override_entry.first, override_entry.second, override_entry.second.get_type(), true, false);
    }
  }
}

const rclcpp::ParameterValue & NodeParameters::declare_locked(
  const std::string & name, const rclcpp::ParameterValue & default_value,
  rclcpp::ParameterType type, bool dynamic_typing, bool ignore_override)
{
  if (name.empty()) {
    throw rclcpp::exceptions::InvalidParametersException("parameter name must not be empty");
  }
  if (parameters_.count(name) > 0) {
    throw rclcpp::exceptions::ParameterAlreadyDeclaredException(
      "parameter '" + name + "' has already been declared");
  }
  rclcpp::ParameterValue value = default_value;
  const auto override_entry = parameter_overrides_.find(name);
  if (!ignore_override && override_entry != parameter_overrides_.end()) {
    value = override_entry->second;
  }
  if (
    !dynamic_typing && value.get_type() != ParameterType::PARAMETER_NOT_SET &&
    value.get_type() != type) {
    throw rclcpp::exceptions::InvalidParameterTypeException(
      name, "Wrong parameter type, parameter {" + name + "} is of type {" +
              rclcpp::to_string(type) + "}, setting it to {" + rclcpp::to_string(value.get_type()) +
              "} is not allowed.");
  }
  return parameters_.emplace(name, Declared{value, type, dynamic_typing}).first->second.value;
}

const rclcpp::ParameterValue & NodeParameters::declare_parameter(
  const std::string & name, const rclcpp::ParameterValue & default_value, bool ignore_override)
{
  std::lock_guard<std::mutex> lock(mutex_);
  // rclcpp types a parameter declared without a value dynamically.
  const bool dynamic_typing = default_value.get_type() == ParameterType::PARAMETER_NOT_SET;
  return declare_locked(
    name, default_value, default_value.get_type(), dynamic_typing, ignore_override);
}

const rclcpp::ParameterValue & NodeParameters::declare_parameter(
  const std::string & name, rclcpp::ParameterType type, bool ignore_override)
{
  std::lock_guard<std::mutex> lock(mutex_);
  return declare_locked(name, rclcpp::ParameterValue(), type, false, ignore_override);
}

void NodeParameters::undeclare_parameter(const std::string & name)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (parameters_.erase(name) == 0) {
    throw rclcpp::exceptions::ParameterNotDeclaredException(name);
  }
}

bool NodeParameters::has_parameter(const std::string & name) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return parameters_.count(name) > 0;
}

rclcpp::Parameter NodeParameters::get_parameter(const std::string & name) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = parameters_.find(name);
  if (
    found != parameters_.end() &&
    (found->second.value.get_type() != ParameterType::PARAMETER_NOT_SET ||
     found->second.dynamic_typing)) {
    return rclcpp::Parameter(name, found->second.value);
  }
  if (allow_undeclared_) {
    return rclcpp::Parameter();
  }
  if (found == parameters_.end()) {
    throw rclcpp::exceptions::ParameterNotDeclaredException(name);
  }
  throw rclcpp::exceptions::ParameterUninitializedException(name);
}

bool NodeParameters::get_parameter(const std::string & name, rclcpp::Parameter & parameter) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = parameters_.find(name);
  if (
    found == parameters_.end() ||
    found->second.value.get_type() == ParameterType::PARAMETER_NOT_SET) {
    return false;
  }
  parameter = rclcpp::Parameter(name, found->second.value);
  return true;
}

std::vector<rclcpp::Parameter> NodeParameters::get_parameters(
  const std::vector<std::string> & names) const
{
  std::vector<rclcpp::Parameter> parameters;
  parameters.reserve(names.size());
  for (const std::string & name : names) {
    parameters.push_back(get_parameter(name));
  }
  return parameters;
}

const std::map<std::string, rclcpp::ParameterValue> & NodeParameters::get_parameter_overrides()
  const
{
  return parameter_overrides_;
}

}  // namespace node_interfaces
}  // namespace rclcpp

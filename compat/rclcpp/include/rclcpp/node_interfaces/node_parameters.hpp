// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A node's parameters: the declared ones with their values and descriptors, the overrides the
// node was started with, and the callbacks that may refuse a change. Thread-safe; rclcpp::Node
// and the node's parameter services forward here.
#ifndef RCLCPP__NODE_INTERFACES__NODE_PARAMETERS_HPP_
#define RCLCPP__NODE_INTERFACES__NODE_PARAMETERS_HPP_

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rcl_interfaces/msg/list_parameters_result.hpp"
#include "rcl_interfaces/msg/parameter_descriptor.hpp"
#include "rcl_interfaces/msg/parameter_event.hpp"
#include "rcl_interfaces/msg/set_parameters_result.hpp"
#include "rclcpp/exceptions.hpp"
#include "rclcpp/node_interfaces/node_parameters_interface.hpp"
#include "rclcpp/parameter.hpp"
#include "rclcpp/parameter_value.hpp"

namespace rclcpp
{
namespace node_interfaces
{

class NodeParameters : public NodeParametersInterface
{
public:
  using SharedPtr = std::shared_ptr<NodeParameters>;
  /// Receives every change (declare, set, undeclare) as the event to publish; it fills in the
  /// node name and the stamp.
  using EventSink = std::function<void(rcl_interfaces::msg::ParameterEvent &)>;

  /// With automatically_declare_parameters_from_overrides, every override is declared here,
  /// dynamically typed, with the override's value.
  NodeParameters(
    const std::map<std::string, rclcpp::ParameterValue> & parameter_overrides,
    bool allow_undeclared_parameters, bool automatically_declare_parameters_from_overrides,
    EventSink event_sink = nullptr);

  NodeParameters(const NodeParameters &) = delete;
  NodeParameters & operator=(const NodeParameters &) = delete;

  /// Declares with the override's value if there is one (unless ignore_override), else
  /// default_value; unless the descriptor asks for dynamic typing, the type is then fixed.
  /// Throws ParameterAlreadyDeclaredException, InvalidParametersException (empty name),
  /// InvalidParameterTypeException or InvalidParameterValueException (refused by a range or a
  /// callback).
  const rclcpp::ParameterValue & declare_parameter(
    const std::string & name, const rclcpp::ParameterValue & default_value,
    const rcl_interfaces::msg::ParameterDescriptor & parameter_descriptor =
      rcl_interfaces::msg::ParameterDescriptor(),
    bool ignore_override = false);

  /// Declares a parameter of the given type; without an override it has no value yet.
  const rclcpp::ParameterValue & declare_parameter(
    const std::string & name, rclcpp::ParameterType type,
    const rcl_interfaces::msg::ParameterDescriptor & parameter_descriptor =
      rcl_interfaces::msg::ParameterDescriptor(),
    bool ignore_override = false);

  /// Throws ParameterNotDeclaredException, ParameterImmutableException (read-only) or
  /// InvalidParameterTypeException (statically typed).
  void undeclare_parameter(const std::string & name);

  bool has_parameter(const std::string & name) const;

  /// Each parameter on its own, as set_parameters_atomically({parameter}).
  std::vector<rcl_interfaces::msg::SetParametersResult> set_parameters(
    const std::vector<rclcpp::Parameter> & parameters);

  /// All or none. Throws ParameterNotDeclaredException for an undeclared name unless undeclared
  /// parameters are allowed; a refusal (read-only, type, range, callback) is the result.
  rcl_interfaces::msg::SetParametersResult set_parameters_atomically(
    const std::vector<rclcpp::Parameter> & parameters);

  /// Throws ParameterNotDeclaredException (what() = name) for an undeclared parameter unless
  /// undeclared parameters are allowed (then a Parameter without value comes back), and
  /// ParameterUninitializedException for a statically typed one that has no value.
  rclcpp::Parameter get_parameter(const std::string & name) const;

  /// False, without throwing, if the parameter is not declared or has no value.
  bool get_parameter(const std::string & name, rclcpp::Parameter & parameter) const;

  std::vector<rclcpp::Parameter> get_parameters(const std::vector<std::string> & names) const;

  /// Throws ParameterNotDeclaredException unless undeclared parameters are allowed.
  std::vector<rcl_interfaces::msg::ParameterDescriptor> describe_parameters(
    const std::vector<std::string> & names) const;

  std::vector<uint8_t> get_parameter_types(const std::vector<std::string> & names) const;

  rcl_interfaces::msg::ListParametersResult list_parameters(
    const std::vector<std::string> & prefixes, uint64_t depth) const;

  /// The newest callback runs first; the first refusal stops the change.
  OnSetParametersCallbackHandle::SharedPtr add_on_set_parameters_callback(
    OnParametersSetCallbackType callback);

  /// Throws std::runtime_error ("Callback doesn't exist") for an unknown handle.
  void remove_on_set_parameters_callback(const OnSetParametersCallbackHandle * const handler);

  const std::map<std::string, rclcpp::ParameterValue> & get_parameter_overrides() const override;

private:
  struct ParameterInfo
  {
    rclcpp::ParameterValue value;
    rcl_interfaces::msg::ParameterDescriptor descriptor;
  };
  using ParameterInfos = std::map<std::string, ParameterInfo>;

  // Throws ParameterModifiedInCallbackException when a set callback changes parameters.
  class ModificationGuard;

  const rclcpp::ParameterValue & declare_locked(
    const std::string & name, rclcpp::ParameterType type,
    const rclcpp::ParameterValue & default_value,
    rcl_interfaces::msg::ParameterDescriptor descriptor, bool ignore_override);
  // Declares into `infos` without publishing; the event gets the new parameter.
  rcl_interfaces::msg::SetParametersResult declare_common(
    const std::string & name, const rclcpp::ParameterValue & default_value,
    const rcl_interfaces::msg::ParameterDescriptor & descriptor, ParameterInfos & infos,
    bool run_callbacks, rcl_interfaces::msg::ParameterEvent * event, bool ignore_override);
  // Checks types and ranges, asks the callbacks, then stores the values in `infos`.
  rcl_interfaces::msg::SetParametersResult set_atomically_common(
    const std::vector<rclcpp::Parameter> & parameters, ParameterInfos & infos, bool run_callbacks,
    bool allow_undeclared);
  rcl_interfaces::msg::SetParametersResult call_on_set_callbacks(
    const std::vector<rclcpp::Parameter> & parameters);
  void emit(rcl_interfaces::msg::ParameterEvent & event);

  mutable std::recursive_mutex mutex_;
  const std::map<std::string, rclcpp::ParameterValue> parameter_overrides_;
  const bool allow_undeclared_;
  const EventSink event_sink_;
  bool modification_allowed_ = true;
  ParameterInfos parameters_;
  std::list<std::weak_ptr<OnSetParametersCallbackHandle>> on_set_callbacks_;
};

}  // namespace node_interfaces
}  // namespace rclcpp

#endif  // RCLCPP__NODE_INTERFACES__NODE_PARAMETERS_HPP_

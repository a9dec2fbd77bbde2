// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Node: construction (identity, parameters from the overrides) and the
// non-template members.
#include "rclcpp/node.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "rclcpp/core/context_access.hpp"
#include "rclcpp/core/node_access.hpp"
#include "rclcpp/core/node_builtins.hpp"
#include "rclcpp/core/node_core.hpp"
#include "rclcpp/params/parameter_events_qos.hpp"
#include "rclcpp/params/parameter_overrides.hpp"

namespace rclcpp
{

// Sets up a node and passes its public calls on to the parts it owns. The core comes first because
// identity, arguments and logger are read from it; the built-ins follow, then the parameter store,
// and last the built-ins are attached to that store. Parameter changes travel the other way, from
// the store through a callback into the built-ins, which publish them. Afterwards parameter calls
// go to the store, names and callback groups to the core, and time to the clock.
Node::Node(const std::string & node_name, const NodeOptions & options)
: Node(node_name, "", options)
{
}

Node::Node(
  const std::string & node_name, const std::string & namespace_, const NodeOptions & options)
: options_(options),
  core_(std::make_shared<detail::NodeCore>(node_name, namespace_, options)),
  clock_(std::make_shared<rclcpp::Clock>(RCL_ROS_TIME))
{
  // Either side can switch /rosout off: the node's own options or the context's global arguments.
  const bool rosout_enabled =
    options.enable_rosout() &&
    !detail::ContextAccess::global_arguments(*core_->context()).log_rosout_disabled;
  // The constructor of NodeBuiltins already calls back into this half-built node for its name,
  // logger, options and publishers, so options_ and core_ must be set by now. It also has to
  // precede the parameters, whose callback needs a target.
  builtins_ = std::make_shared<detail::NodeBuiltins>(*this, clock_, rosout_enabled);
  // Held weakly because the parameter store can outlive the node through
  // get_node_parameters_interface(), and because the built-ins' parameter service holds the store
  // in turn: a strong pointer here would close an ownership cycle. Once the built-ins are gone,
  // events are dropped.
  std::weak_ptr<detail::NodeBuiltins> builtins = builtins_;
  parameters_ = std::make_shared<node_interfaces::NodeParameters>(
    detail::resolve_parameter_overrides(
      core_->identity().fully_qualified_name, options.parameter_overrides(),
      core_->local_arguments(), core_->global_arguments()),
    options.allow_undeclared_parameters(),
    options.automatically_declare_parameters_from_overrides(),
    [builtins](rcl_interfaces::msg::ParameterEvent & event) {
      if (auto alive = builtins.lock()) {
        alive->on_parameter_event(event);
      }
    });
  // Needs the finished store: attach() declares use_sim_time unless the overrides already did, and
  // its subscription callback keeps only a weak pointer made from the second argument.
  builtins_->attach(parameters_, builtins_);
  // Declared whether or not the publisher exists, as rclcpp does.
  detail::declare_parameter_events_qos_parameters(
    *parameters_, core_->resolve("/parameter_events", false, "publisher"),
    rclcpp::ParameterEventsQoS());
}

// NodeBuiltins keeps a plain reference to this node, so the node gives it up while core_, clock_
// and parameters_ are all still in place.
Node::~Node()
{
  // The services and the clock subscription hold on to the parameters: end them first.
  builtins_.reset();
}

// The name getters return pointers into strings owned by the core; copy the text to keep it longer
// than the core lives.
const char * Node::get_name() const { return core_->identity().name.c_str(); }
const char * Node::get_namespace() const { return core_->identity().namespace_.c_str(); }

const char * Node::get_fully_qualified_name() const
{
  return core_->identity().fully_qualified_name.c_str();
}

rclcpp::Logger Node::get_logger() const { return core_->logger(); }

const NodeOptions & Node::get_node_options() const { return options_; }

rclcpp::CallbackGroup::SharedPtr Node::create_callback_group(
  rclcpp::CallbackGroupType group_type, bool automatically_add_to_executor_with_node)
{
  // The core lists groups by weak_ptr, so the caller has to keep the returned pointer; a group
  // nobody holds expires and is no longer served.
  auto group = std::make_shared<CallbackGroup>(group_type, automatically_add_to_executor_with_node);
  core_->add_group(group);
  return group;
}

// Picks the group for a new entity: null means the node's default group, and a group made by
// another node is refused with the kind of entity in the message.
rclcpp::CallbackGroup::SharedPtr Node::group_for(
  const char * entity, const rclcpp::CallbackGroup::SharedPtr & group) const
{
  if (!group) {
    return core_->default_group();
  }
  if (!core_->has_group(group)) {
    throw std::runtime_error(std::string("Cannot create ") + entity + ", group not in node.");
  }
  return group;
}

std::chrono::nanoseconds Node::checked_period(double period_ns)
{
  if (period_ns < 0) {
    throw std::invalid_argument("timer period cannot be negative");
  }
  // The maximum, 2^63 - 1, has no exact double and rounds to 2^63. Comparing with >= therefore
  // refuses 2^63 itself, which would overflow the cast below; the next smaller double, 2^63 -
  // 1024, still fits.
  if (period_ns >= static_cast<double>(std::chrono::nanoseconds::max().count())) {
    throw std::invalid_argument("timer period must be less than std::chrono::nanoseconds::max()");
  }
  // The cast cuts off fractions: 1500.7 becomes 1500 ns, and 0.4 becomes a period of zero.
  return std::chrono::nanoseconds(static_cast<int64_t>(period_ns));
}

const rclcpp::ParameterValue & Node::declare_parameter(
  const std::string & name, const rclcpp::ParameterValue & default_value,
  const rcl_interfaces::msg::ParameterDescriptor & parameter_descriptor, bool ignore_override)
{
  return parameters_->declare_parameter(name, default_value, parameter_descriptor, ignore_override);
}

const rclcpp::ParameterValue & Node::declare_parameter(
  const std::string & name, rclcpp::ParameterType type,
  const rcl_interfaces::msg::ParameterDescriptor & parameter_descriptor, bool ignore_override)
{
  return parameters_->declare_parameter(name, type, parameter_descriptor, ignore_override);
}

void Node::undeclare_parameter(const std::string & name) { parameters_->undeclare_parameter(name); }

rclcpp::node_interfaces::NodeParametersInterface::SharedPtr Node::get_node_parameters_interface()
{
  // Shares ownership, so the store stays usable for the holder after the node is destroyed, though
  // its changes are then no longer published.
  return parameters_;
}

bool Node::has_parameter(const std::string & name) const
{
  return parameters_->has_parameter(name);
}

rclcpp::Parameter Node::get_parameter(const std::string & name) const
{
  return parameters_->get_parameter(name);
}

bool Node::get_parameter(const std::string & name, rclcpp::Parameter & parameter) const
{
  return parameters_->get_parameter(name, parameter);
}

std::vector<rclcpp::Parameter> Node::get_parameters(const std::vector<std::string> & names) const
{
  return parameters_->get_parameters(names);
}

rcl_interfaces::msg::SetParametersResult Node::set_parameter(const rclcpp::Parameter & parameter)
{
  // A single parameter goes through the atomic call as a list of one, which yields one result
  // instead of a vector.
  return parameters_->set_parameters_atomically({parameter});
}

std::vector<rcl_interfaces::msg::SetParametersResult> Node::set_parameters(
  const std::vector<rclcpp::Parameter> & parameters)
{
  return parameters_->set_parameters(parameters);
}

rcl_interfaces::msg::SetParametersResult Node::set_parameters_atomically(
  const std::vector<rclcpp::Parameter> & parameters)
{
  return parameters_->set_parameters_atomically(parameters);
}

rcl_interfaces::msg::ParameterDescriptor Node::describe_parameter(const std::string & name) const
{
  // Asks for a list of one name and insists on exactly one descriptor: an empty answer is reported
  // as an undeclared parameter, a longer one as an internal error.
  auto descriptors = parameters_->describe_parameters({name});
  if (descriptors.empty()) {
    throw rclcpp::exceptions::ParameterNotDeclaredException(name);
  }
  if (descriptors.size() > 1) {
    throw std::runtime_error("number of described parameters unexpectedly more than one");
  }
  return descriptors.front();
}

std::vector<rcl_interfaces::msg::ParameterDescriptor> Node::describe_parameters(
  const std::vector<std::string> & names) const
{
  return parameters_->describe_parameters(names);
}

std::vector<uint8_t> Node::get_parameter_types(const std::vector<std::string> & names) const
{
  return parameters_->get_parameter_types(names);
}

rcl_interfaces::msg::ListParametersResult Node::list_parameters(
  const std::vector<std::string> & prefixes, uint64_t depth) const
{
  return parameters_->list_parameters(prefixes, depth);
}

Node::OnSetParametersCallbackHandle::SharedPtr Node::add_on_set_parameters_callback(
  OnParametersSetCallbackType callback)
{
  return parameters_->add_on_set_parameters_callback(std::move(callback));
}

void Node::remove_on_set_parameters_callback(const OnSetParametersCallbackHandle * const handler)
{
  parameters_->remove_on_set_parameters_callback(handler);
}

rclcpp::Clock::SharedPtr Node::get_clock() { return clock_; }
rclcpp::Clock::ConstSharedPtr Node::get_clock() const { return clock_; }
// Follows use_sim_time, since the built-ins override this same clock object: with it on, the time
// is zero until the first /clock sample.
rclcpp::Time Node::now() const { return clock_->now(); }

}  // namespace rclcpp

namespace rclcpp::detail
{

// Hands out shared ownership, so a holder can keep the core alive after its Node is gone.
std::shared_ptr<NodeCore> NodeAccess::core(const Node & node) { return node.core_; }

}  // namespace rclcpp::detail

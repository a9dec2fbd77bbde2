// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// rclcpp::Node: a named participant in the ROS graph that owns parameters and
// creates publishers, subscriptions, services, clients, timers and callback groups.
#ifndef RCLCPP__NODE_HPP_
#define RCLCPP__NODE_HPP_

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rcl_interfaces/msg/list_parameters_result.hpp"
#include "rcl_interfaces/msg/parameter_descriptor.hpp"
#include "rcl_interfaces/msg/set_parameters_result.hpp"
#include "rclcpp/callback_group.hpp"
#include "rclcpp/client.hpp"
#include "rclcpp/clock.hpp"
#include "rclcpp/exceptions.hpp"
#include "rclcpp/logger.hpp"
#include "rclcpp/macros.hpp"
#include "rclcpp/node_interfaces/node_parameters.hpp"
#include "rclcpp/node_options.hpp"
#include "rclcpp/parameter.hpp"
#include "rclcpp/parameter_value.hpp"
#include "rclcpp/publisher.hpp"
#include "rclcpp/publisher_options.hpp"
#include "rclcpp/qos.hpp"
#include "rclcpp/service.hpp"
#include "rclcpp/subscription.hpp"
#include "rclcpp/subscription_options.hpp"
#include "rclcpp/time.hpp"
#include "rclcpp/timer.hpp"
#include "rcutils/macros.h"
#include "rmw/qos_profiles.h"
#include "rmw/types.h"

namespace rclcpp
{

namespace detail
{
// Gives application code one object for creating communication entities and for declaring, reading
// and changing parameters. The subscription, timer, client and service factories choose a callback
// group through group_for, build the entity under a shared_ptr and then register it in its group.
// Publishers take neither of the group steps. The typed parameter templates only wrap and unwrap
// C++ values around the non-template overloads, which work on ParameterValue and Parameter.
class NodeBuiltins;
class NodeCore;
struct NodeAccess;
}  // namespace detail

// shared_from_this() works only once a shared_ptr owns the node, so it cannot be used inside a
// constructor, including that of a derived class.
class Node : public std::enable_shared_from_this<Node>
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS(Node)

  explicit Node(const std::string & node_name, const NodeOptions & options = NodeOptions());
  explicit Node(
    const std::string & node_name, const std::string & namespace_,
    const NodeOptions & options = NodeOptions());
  virtual ~Node();
  Node(const Node &) = delete;
  Node & operator=(const Node &) = delete;

  const char * get_name() const;
  const char * get_namespace() const;
  const char * get_fully_qualified_name() const;
  rclcpp::Logger get_logger() const;
  const NodeOptions & get_node_options() const;

  rclcpp::CallbackGroup::SharedPtr create_callback_group(
    rclcpp::CallbackGroupType group_type, bool automatically_add_to_executor_with_node = true);

  template <
    typename MessageT, typename AllocatorT = std::allocator<void>,
    typename PublisherT = rclcpp::Publisher<MessageT, AllocatorT>>
  std::shared_ptr<PublisherT> create_publisher(
    const std::string & topic_name, const rclcpp::QoS & qos,
    const PublisherOptionsWithAllocator<AllocatorT> & options =
      PublisherOptionsWithAllocator<AllocatorT>())
  {
    // Takes no callback group and registers nothing, unlike the factories below; the options go to
    // the publisher whole.
    return std::make_shared<PublisherT>(core_, topic_name, qos, options);
  }

  template <
    typename MessageT, typename CallbackT, typename AllocatorT = std::allocator<void>,
    typename SubscriptionT = rclcpp::Subscription<MessageT, AllocatorT>>
  std::shared_ptr<SubscriptionT> create_subscription(
    const std::string & topic_name, const rclcpp::QoS & qos, CallbackT && callback,
    const SubscriptionOptionsWithAllocator<AllocatorT> & options =
      SubscriptionOptionsWithAllocator<AllocatorT>())
  {
    // group_for is evaluated before the constructor runs, so a group from another node throws
    // before any subscription exists.
    auto subscription = std::make_shared<SubscriptionT>(
      core_, topic_name, qos, std::forward<CallbackT>(callback), options,
      group_for("subscription", options.callback_group));
    // Registration is a separate step because it works from the finished shared_ptr, which a
    // constructor cannot yet provide for its own object.
    detail::Executable::register_in_group(detail::ExecutableAccess::of(subscription));
    return subscription;
  }

  template <typename DurationRepT = int64_t, typename DurationT = std::milli, typename CallbackT>
  typename rclcpp::WallTimer<CallbackT>::SharedPtr create_wall_timer(
    std::chrono::duration<DurationRepT, DurationT> period, CallbackT callback,
    rclcpp::CallbackGroup::SharedPtr group = nullptr)
  {
    // The period goes to checked_period as a floating-point nanosecond count, so 2 ms arrives as
    // 2000000.0. A direct cast to integer nanoseconds could overflow before any check: 3,000,000
    // hours is about 1.08e19 ns, above the int64 limit of about 9.22e18.
    auto timer = std::make_shared<rclcpp::WallTimer<CallbackT>>(
      checked_period(
        std::chrono::duration_cast<std::chrono::duration<double, std::nano>>(period).count()),
      std::move(callback), group_for("timer", group));
    detail::Executable::register_in_group(detail::ExecutableAccess::of(timer));
    return timer;
  }

  template <typename ServiceT>
  typename rclcpp::Client<ServiceT>::SharedPtr create_client(
    const std::string & service_name,
    const rmw_qos_profile_t & qos_profile = rmw_qos_profile_services_default,
    rclcpp::CallbackGroup::SharedPtr group = nullptr)
  {
    // Same order as for subscriptions: resolve the group, construct, then register. A null group
    // selects the node's default.
    auto client = std::make_shared<rclcpp::Client<ServiceT>>(
      core_, service_name, qos_profile, group_for("client", group));
    detail::Executable::register_in_group(detail::ExecutableAccess::of(client));
    return client;
  }

  template <typename ServiceT, typename CallbackT>
  typename rclcpp::Service<ServiceT>::SharedPtr create_service(
    const std::string & service_name, CallbackT && callback,
    const rmw_qos_profile_t & qos_profile = rmw_qos_profile_services_default,
    rclcpp::CallbackGroup::SharedPtr group = nullptr)
  {
    // The callback is forwarded, so an rvalue callable can be moved into the service instead of
    // copied.
    auto service = std::make_shared<rclcpp::Service<ServiceT>>(
      core_, service_name, std::forward<CallbackT>(callback), qos_profile,
      group_for("service", group));
    detail::Executable::register_in_group(detail::ExecutableAccess::of(service));
    return service;
  }

  using OnSetParametersCallbackHandle = rclcpp::node_interfaces::OnSetParametersCallbackHandle;
  using OnParametersSetCallbackType =
    rclcpp::node_interfaces::NodeParametersInterface::OnParametersSetCallbackType;

  const rclcpp::ParameterValue & declare_parameter(
    const std::string & name, const rclcpp::ParameterValue & default_value,
    const rcl_interfaces::msg::ParameterDescriptor & parameter_descriptor =
      rcl_interfaces::msg::ParameterDescriptor(),
    bool ignore_override = false);
  const rclcpp::ParameterValue & declare_parameter(
    const std::string & name, rclcpp::ParameterType type,
    const rcl_interfaces::msg::ParameterDescriptor & parameter_descriptor =
      rcl_interfaces::msg::ParameterDescriptor{},
    bool ignore_override = false);

  template <typename ParameterT>
  auto declare_parameter(
    const std::string & name, const ParameterT & default_value,
    const rcl_interfaces::msg::ParameterDescriptor & parameter_descriptor =
      rcl_interfaces::msg::ParameterDescriptor(),
    bool ignore_override = false)
  {
    // Wrapping the default in a ParameterValue makes the non-template overload the better match,
    // so this does not call itself. The auto return type drops any reference, so the caller
    // receives its own value.
    return declare_parameter(
             name, rclcpp::ParameterValue(default_value), parameter_descriptor, ignore_override)
      .template get<ParameterT>();
  }

  // Statically typed and without a value unless an override gives one.
  template <typename ParameterT>
  auto declare_parameter(
    const std::string & name,
    const rcl_interfaces::msg::ParameterDescriptor & parameter_descriptor =
      rcl_interfaces::msg::ParameterDescriptor(),
    bool ignore_override = false)
  {
    // Built only to learn which ParameterType corresponds to ParameterT; its value is never used
    // as a default. ParameterT must therefore be constructible from empty braces.
    const rclcpp::ParameterValue type_probe{ParameterT{}};
    try {
      // Passing a ParameterType selects the overload that declares a type without a default. With
      // no override there is no value to read as ParameterT, which surfaces as a
      // ParameterTypeException.
      return declare_parameter(name, type_probe.get_type(), parameter_descriptor, ignore_override)
        .template get<ParameterT>();
    } catch (const rclcpp::ParameterTypeException &) {
      // Translates the type error into one that names the parameter. The try block covers the
      // declaration as well as the read, and the handler does not undeclare the name.
      throw rclcpp::exceptions::UninitializedStaticallyTypedParameterException(name);
    }
  }

  void undeclare_parameter(const std::string & name);
  bool has_parameter(const std::string & name) const;

  rclcpp::Parameter get_parameter(const std::string & name) const;
  bool get_parameter(const std::string & name, rclcpp::Parameter & parameter) const;

  template <typename ParameterT>
  bool get_parameter(const std::string & name, ParameterT & parameter) const
  {
    // Must be exactly an rclcpp::Parameter, so that the call below picks the non-template overload
    // rather than this template again.
    rclcpp::Parameter found;
    if (!get_parameter(name, found)) {
      // The caller's variable keeps its old value when the lookup fails.
      return false;
    }
    // A stored value of another type throws here instead of returning false. The assignment comes
    // after the read, so the output is not written in that case.
    parameter = static_cast<ParameterT>(found.get_value<ParameterT>());
    return true;
  }

  template <typename ParameterT>
  bool get_parameter_or(
    const std::string & name, ParameterT & parameter, const ParameterT & alternative_value) const
  {
    // Only a failed lookup leads to the alternative; a type mismatch still throws out of this
    // call.
    const bool got = get_parameter(name, parameter);
    if (!got) {
      // With an alternative of 3, a variable holding 7 becomes 3 and the method returns false, so
      // the caller can still tell that the parameter was not found.
      parameter = alternative_value;
    }
    return got;
  }

  std::vector<rclcpp::Parameter> get_parameters(const std::vector<std::string> & names) const;

  rcl_interfaces::msg::SetParametersResult set_parameter(const rclcpp::Parameter & parameter);
  std::vector<rcl_interfaces::msg::SetParametersResult> set_parameters(
    const std::vector<rclcpp::Parameter> & parameters);
  // Reports a single result for the whole list, where set_parameters returns a vector of results.
  rcl_interfaces::msg::SetParametersResult set_parameters_atomically(
    const std::vector<rclcpp::Parameter> & parameters);

  rcl_interfaces::msg::ParameterDescriptor describe_parameter(const std::string & name) const;
  std::vector<rcl_interfaces::msg::ParameterDescriptor> describe_parameters(
    const std::vector<std::string> & names) const;
  std::vector<uint8_t> get_parameter_types(const std::vector<std::string> & names) const;
  rcl_interfaces::msg::ListParametersResult list_parameters(
    const std::vector<std::string> & prefixes, uint64_t depth) const;

  // Keep the returned handle: the compiler is asked to warn when it is discarded, and
  // remove_on_set_parameters_callback takes it to identify the callback.
  RCUTILS_WARN_UNUSED OnSetParametersCallbackHandle::SharedPtr add_on_set_parameters_callback(
    OnParametersSetCallbackType callback);
  void remove_on_set_parameters_callback(const OnSetParametersCallbackHandle * const handler);

  rclcpp::Clock::SharedPtr get_clock();
  // A const node hands out only a pointer to a const clock.
  rclcpp::Clock::ConstSharedPtr get_clock() const;
  rclcpp::Time now() const;

  rclcpp::node_interfaces::NodeParametersInterface::SharedPtr get_node_parameters_interface();

private:
  friend struct detail::NodeAccess;

  // The group an entity's callbacks run in: `group`, or the node's default.
  // Throws std::runtime_error when `group` belongs to another node.
  rclcpp::CallbackGroup::SharedPtr group_for(
    const char * entity, const rclcpp::CallbackGroup::SharedPtr & group) const;
  // Takes a double so that a period too long for int64 nanoseconds can still reach the function as
  // a number.
  static std::chrono::nanoseconds checked_period(double period_ns);

  // Members are destroyed in reverse order of declaration, so the references to builtins_,
  // parameters_ and clock_ are released before the one to core_, and options_ goes last.
  // Reordering these fields changes the teardown.
  NodeOptions options_;
  // Passed to each publisher, subscription, client and service this node creates; wall timers
  // receive only their period, callback and group.
  std::shared_ptr<detail::NodeCore> core_;
  rclcpp::Clock::SharedPtr clock_;
  std::shared_ptr<node_interfaces::NodeParameters> parameters_;
  // What every node serves besides its own entities; torn down first.
  std::shared_ptr<detail::NodeBuiltins> builtins_;
};

}  // namespace rclcpp

#endif  // RCLCPP__NODE_HPP_

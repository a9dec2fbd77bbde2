// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// NodeBuiltins: the topics, services and parameters every rclcpp node has.
#include "rclcpp/core/node_builtins.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "rclcpp/logging.hpp"
#include "rclcpp/qos.hpp"
#include "rclcpp/time/clock_access.hpp"

namespace rclcpp::detail
{

namespace
{

// Gives a node its parameter event publisher, /rosout publisher, parameter services and simulated
// time. Setup has two steps: the constructor makes the publishers, and attach() adds what needs
// the parameters. A change of use_sim_time is published by on_parameter_event(), returns through
// the /parameter_events subscription, and reaches use_sim_time(), which starts or drops the /clock
// subscription that drives the node's clock.
constexpr char kUseSimTime[] = "use_sim_time";

}  // namespace

NodeBuiltins::NodeBuiltins(
  rclcpp::Node & node, const rclcpp::Clock::SharedPtr & clock, bool rosout_enabled)
: node_(node),
  clock_(clock),
  fully_qualified_name_(node.get_fully_qualified_name()),
  logger_name_(node.get_logger().get_name()),
  // Anyone on the domain can publish such events naming this node.
  refused_sim_time_events_(
    node.get_logger(), "topic '/parameter_events'", std::chrono::seconds(5),
    "events setting use_sim_time to anything but a bool", RCUTILS_LOG_SEVERITY_ERROR)
{
  if (node.get_node_options().start_parameter_event_publisher()) {
    events_publisher_ = node.create_publisher<rcl_interfaces::msg::ParameterEvent>(
      "/parameter_events", rclcpp::ParameterEventsQoS());
  }
  if (rosout_enabled) {
    auto publisher =
      node.create_publisher<rcl_interfaces::msg::Log>("/rosout", rclcpp::RosoutQoS());
    if (register_rosout_publisher(logger_name_, publisher)) {
      rosout_publisher_ = std::move(publisher);
    }
  }
}

NodeBuiltins::~NodeBuiltins()
{
  if (rosout_publisher_) {
    unregister_rosout_publisher(logger_name_, rosout_publisher_);
  }
}

void NodeBuiltins::attach(
  const std::shared_ptr<node_interfaces::NodeParameters> & parameters,
  const std::weak_ptr<NodeBuiltins> & self)
{
  if (!parameters->has_parameter(kUseSimTime)) {
    parameters->declare_parameter(kUseSimTime, rclcpp::ParameterValue(false));
  }
  rclcpp::Parameter use_sim_time;
  if (
    parameters->get_parameter(kUseSimTime, use_sim_time) &&
    use_sim_time.get_type() == PARAMETER_BOOL) {
    this->use_sim_time(use_sim_time.as_bool());
  }
  if (node_.get_node_options().start_parameter_services()) {
    parameter_service_ = std::make_unique<ParameterService>(node_, parameters);
  }
  // rclcpp's TimeSource follows use_sim_time through /parameter_events, in the node's default
  // group: a change takes effect when the node is spun and the event comes back.
  events_subscription_ = node_.create_subscription<rcl_interfaces::msg::ParameterEvent>(
    "/parameter_events", rclcpp::ParameterEventsQoS(),
    [self](const rcl_interfaces::msg::ParameterEvent & event) {
      if (auto builtins = self.lock()) {
        builtins->follow_use_sim_time(event);
      }
    });
}

void NodeBuiltins::follow_use_sim_time(const rcl_interfaces::msg::ParameterEvent & event)
{
  if (event.node != fully_qualified_name_) {
    return;
  }
  // As rclcpp: a deleted use_sim_time leaves the clock as it is.
  for (const auto * list : {&event.new_parameters, &event.changed_parameters}) {
    for (const auto & parameter : *list) {
      if (parameter.name != kUseSimTime) {
        continue;
      }
      if (parameter.value.type != rcl_interfaces::msg::ParameterType::PARAMETER_BOOL) {
        if (refused_sim_time_events_.admit()) {
          RCLCPP_ERROR(
            node_.get_logger(), "use_sim_time parameter cannot be set to anything but a bool");
        }
        continue;
      }
      use_sim_time(parameter.value.bool_value);
    }
  }
}

void NodeBuiltins::on_parameter_event(rcl_interfaces::msg::ParameterEvent & event)
{
  if (events_publisher_) {
    // follow_use_sim_time() matches on this name, so an event sent without it would be ignored
    // when it comes back.
    event.node = fully_qualified_name_;
    event.stamp = clock_->now();
    events_publisher_->publish(event);
  }
}

void NodeBuiltins::use_sim_time(bool enabled)
{
  std::lock_guard<std::mutex> lock(clock_mutex_);
  // The subscription doubles as the on/off state. Without this check, enabling twice would set ROS
  // time back to zero.
  if (enabled == static_cast<bool>(clock_subscription_)) {
    return;
  }
  if (!enabled) {
    // Ended first, because its callback turns the override on with each sample.
    clock_subscription_.reset();
    ClockAccess::set_ros_time_override(*clock_, false, 0);
    return;
  }
  // Until the first /clock sample arrives, ROS time is zero, as in rclcpp.
  ClockAccess::set_ros_time_override(*clock_, true, 0);
  // The callback holds the clock weakly so that the subscription does not keep it alive.
  std::weak_ptr<rclcpp::Clock> weak_clock = clock_;
  clock_subscription_ = node_.create_subscription<rosgraph_msgs::msg::Clock>(
    "/clock", rclcpp::ClockQoS(), [weak_clock](const rosgraph_msgs::msg::Clock & message) {
      if (auto clock = weak_clock.lock()) {
        // sec is widened to 64 bits first, as 3 s in nanoseconds already overflows a signed 32-bit
        // integer: 12 s and 500 ns give 12000000500.
        ClockAccess::set_ros_time_override(
          *clock, true,
          static_cast<int64_t>(message.clock.sec) * 1000000000 + message.clock.nanosec);
      }
    });
}

}  // namespace rclcpp::detail

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// What a node built on rclcpp serves besides its own entities: /parameter_events, /rosout,
// the parameter services and the use_sim_time switch of its ROS clock.
#ifndef RCLCPP__CORE__NODE_BUILTINS_HPP_
#define RCLCPP__CORE__NODE_BUILTINS_HPP_

#include <memory>
#include <mutex>
#include <string>

#include "rcl_interfaces/msg/parameter_event.hpp"
#include "rclcpp/clock.hpp"
#include "rclcpp/core/malformed_sample_warnings.hpp"
#include "rclcpp/core/rosout.hpp"
#include "rclcpp/node.hpp"
#include "rclcpp/params/parameter_service.hpp"
#include "rclcpp/publisher.hpp"
#include "rclcpp/subscription.hpp"
#include "rosgraph_msgs/msg/clock.hpp"

namespace rclcpp::detail
{

class NodeBuiltins
{
public:
  // Creates the publishers; the parameters do not exist yet.
  NodeBuiltins(rclcpp::Node & node, const rclcpp::Clock::SharedPtr & clock, bool rosout_enabled);
  ~NodeBuiltins();
  NodeBuiltins(const NodeBuiltins &) = delete;
  NodeBuiltins & operator=(const NodeBuiltins &) = delete;

  // Declares the parameters every node has, starts the parameter services and follows
  // use_sim_time through /parameter_events (`self` is this object's owner).
  void attach(
    const std::shared_ptr<node_interfaces::NodeParameters> & parameters,
    const std::weak_ptr<NodeBuiltins> & self);

  // Stamps and publishes a parameter change.
  void on_parameter_event(rcl_interfaces::msg::ParameterEvent & event);

private:
  void follow_use_sim_time(const rcl_interfaces::msg::ParameterEvent & event);
  void use_sim_time(bool enabled);

  rclcpp::Node & node_;
  rclcpp::Clock::SharedPtr clock_;
  std::string fully_qualified_name_;
  std::string logger_name_;
  MalformedSampleWarnings refused_sim_time_events_;
  std::shared_ptr<rclcpp::Publisher<rcl_interfaces::msg::ParameterEvent>> events_publisher_;
  std::shared_ptr<RosoutPublisher> rosout_publisher_;
  std::unique_ptr<ParameterService> parameter_service_;
  std::shared_ptr<rclcpp::Subscription<rcl_interfaces::msg::ParameterEvent>> events_subscription_;
  std::mutex clock_mutex_;
  std::shared_ptr<rclcpp::Subscription<rosgraph_msgs::msg::Clock>> clock_subscription_;
};

}  // namespace rclcpp::detail

#endif  // RCLCPP__CORE__NODE_BUILTINS_HPP_

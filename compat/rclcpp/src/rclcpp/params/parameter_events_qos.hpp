// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The /parameter_events publisher's QoS parameters, as rclcpp's Node declares them.
#ifndef RCLCPP__PARAMS__PARAMETER_EVENTS_QOS_HPP_
#define RCLCPP__PARAMS__PARAMETER_EVENTS_QOS_HPP_

#include <string>

#include "rclcpp/node_interfaces/node_parameters.hpp"
#include "rclcpp/parameter_value.hpp"
#include "rclcpp/qos.hpp"

namespace rclcpp::detail
{

/// Declares "qos_overrides.<topic>.publisher.{depth,durability,history,reliability}" read-only
/// with `default_qos`'s values (an override wins, as for any declaration); one already declared
/// (from the overrides) is left as it is. Each value is then read as a policy, as rclcpp reads
/// it: a value of the wrong type throws ParameterTypeException, an unknown policy name
/// std::invalid_argument ("unknown QoS policy durability value: X"). The publisher's QoS stays
/// as it is: rclcpp looks these overrides up without the ".publisher" part of their names, so
/// on either stack they never reach it.
void declare_parameter_events_qos_parameters(
  node_interfaces::NodeParameters & parameters, const std::string & topic,
  const rclcpp::QoS & default_qos);

}  // namespace rclcpp::detail

#endif  // RCLCPP__PARAMS__PARAMETER_EVENTS_QOS_HPP_

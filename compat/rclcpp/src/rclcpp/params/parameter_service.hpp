// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The six parameter services of a node (~/describe_parameters, ~/get_parameters,
// ~/get_parameter_types, ~/list_parameters, ~/set_parameters, ~/set_parameters_atomically),
// answering as rclcpp's ParameterService does.
#ifndef RCLCPP__PARAMS__PARAMETER_SERVICE_HPP_
#define RCLCPP__PARAMS__PARAMETER_SERVICE_HPP_

#include <memory>

#include "rcl_interfaces/srv/describe_parameters.hpp"
#include "rcl_interfaces/srv/get_parameter_types.hpp"
#include "rcl_interfaces/srv/get_parameters.hpp"
#include "rcl_interfaces/srv/list_parameters.hpp"
#include "rcl_interfaces/srv/set_parameters.hpp"
#include "rcl_interfaces/srv/set_parameters_atomically.hpp"
#include "rclcpp/node.hpp"
#include "rclcpp/node_interfaces/node_parameters.hpp"
#include "rclcpp/service.hpp"

namespace rclcpp::detail
{

// What each service answers, apart from the transport, so that requests from the network can be
// fed to them directly. None of them throws.
void answer(
  node_interfaces::NodeParameters & parameters,
  const rcl_interfaces::srv::GetParameters::Request & request,
  rcl_interfaces::srv::GetParameters::Response & response);
void answer(
  node_interfaces::NodeParameters & parameters,
  const rcl_interfaces::srv::GetParameterTypes::Request & request,
  rcl_interfaces::srv::GetParameterTypes::Response & response);
void answer(
  node_interfaces::NodeParameters & parameters,
  const rcl_interfaces::srv::SetParameters::Request & request,
  rcl_interfaces::srv::SetParameters::Response & response);
void answer(
  node_interfaces::NodeParameters & parameters,
  const rcl_interfaces::srv::SetParametersAtomically::Request & request,
  rcl_interfaces::srv::SetParametersAtomically::Response & response);
void answer(
  node_interfaces::NodeParameters & parameters,
  const rcl_interfaces::srv::DescribeParameters::Request & request,
  rcl_interfaces::srv::DescribeParameters::Response & response);
void answer(
  node_interfaces::NodeParameters & parameters,
  const rcl_interfaces::srv::ListParameters::Request & request,
  rcl_interfaces::srv::ListParameters::Response & response);

class ParameterService
{
public:
  ParameterService(
    rclcpp::Node & node, const std::shared_ptr<node_interfaces::NodeParameters> & parameters);

private:
  rclcpp::Service<rcl_interfaces::srv::GetParameters>::SharedPtr get_parameters_service_;
  rclcpp::Service<rcl_interfaces::srv::GetParameterTypes>::SharedPtr get_parameter_types_service_;
  rclcpp::Service<rcl_interfaces::srv::SetParameters>::SharedPtr set_parameters_service_;
  rclcpp::Service<rcl_interfaces::srv::SetParametersAtomically>::SharedPtr
    set_parameters_atomically_service_;
  rclcpp::Service<rcl_interfaces::srv::DescribeParameters>::SharedPtr describe_parameters_service_;
  rclcpp::Service<rcl_interfaces::srv::ListParameters>::SharedPtr list_parameters_service_;
};

}  // namespace rclcpp::detail

#endif  // RCLCPP__PARAMS__PARAMETER_SERVICE_HPP_

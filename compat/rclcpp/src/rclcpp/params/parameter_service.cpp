// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Parameter services: requests go to the node's parameters; an unknown name gives the empty
// answer and a refused set its reason, never an exception out of the callback.
#include "rclcpp/params/parameter_service.hpp"

#include <memory>
#include <string>
#include <vector>

#include "rclcpp/logging.hpp"

namespace rclcpp::detail
{

namespace
{

namespace srv = rcl_interfaces::srv;
using Parameters = std::shared_ptr<node_interfaces::NodeParameters>;

rclcpp::Logger service_logger() { return rclcpp::get_logger("rclcpp"); }

// A parameter message with an unknown type code cannot become a Parameter.
bool to_parameters(
  const std::vector<rcl_interfaces::msg::Parameter> & messages,
  std::vector<rclcpp::Parameter> & parameters, rcl_interfaces::msg::SetParametersResult & refusal)
{
  try {
    for (const auto & message : messages) {
      parameters.push_back(rclcpp::Parameter::from_parameter_msg(message));
    }
    return true;
  } catch (const std::runtime_error & error) {
    refusal.successful = false;
    refusal.reason = error.what();
    return false;
  }
}

rcl_interfaces::msg::SetParametersResult set_atomically(
  const Parameters & parameters, const std::vector<rcl_interfaces::msg::Parameter> & messages)
{
  rcl_interfaces::msg::SetParametersResult result;
  std::vector<rclcpp::Parameter> to_set;
  if (!to_parameters(messages, to_set, result)) {
    return result;
  }
  try {
    return parameters->set_parameters_atomically(to_set);
  } catch (const rclcpp::exceptions::ParameterNotDeclaredException & ex) {
    RCLCPP_DEBUG(service_logger(), "Failed to set parameters: %s", ex.what());
    result.successful = false;
    result.reason = ex.what();
  } catch (const rclcpp::exceptions::InvalidParametersException & ex) {
    result.successful = false;
    result.reason = ex.what();
  }
  return result;
}

}  // namespace

ParameterService::ParameterService(rclcpp::Node & node, const Parameters & parameters)
{
  const std::string prefix = std::string(node.get_fully_qualified_name()) + "/";
  const rmw_qos_profile_t & qos = rmw_qos_profile_parameters;

  get_parameters_service_ = node.create_service<srv::GetParameters>(
    prefix + "get_parameters",
    [parameters](
      const std::shared_ptr<srv::GetParameters::Request> request,
      std::shared_ptr<srv::GetParameters::Response> response) {
      try {
        for (const auto & parameter : parameters->get_parameters(request->names)) {
          response->values.push_back(parameter.get_value_message());
        }
      } catch (const std::runtime_error & ex) {
        RCLCPP_DEBUG(service_logger(), "Failed to get parameters: %s", ex.what());
        response->values.clear();
      }
    },
    qos);

  get_parameter_types_service_ = node.create_service<srv::GetParameterTypes>(
    prefix + "get_parameter_types",
    [parameters](
      const std::shared_ptr<srv::GetParameterTypes::Request> request,
      std::shared_ptr<srv::GetParameterTypes::Response> response) {
      try {
        response->types = parameters->get_parameter_types(request->names);
      } catch (const rclcpp::exceptions::ParameterNotDeclaredException & ex) {
        RCLCPP_DEBUG(service_logger(), "Failed to get parameter types: %s", ex.what());
      }
    },
    qos);

  set_parameters_service_ = node.create_service<srv::SetParameters>(
    prefix + "set_parameters",
    [parameters](
      const std::shared_ptr<srv::SetParameters::Request> request,
      std::shared_ptr<srv::SetParameters::Response> response) {
      for (const auto & message : request->parameters) {
        response->results.push_back(set_atomically(parameters, {message}));
      }
    },
    qos);

  set_parameters_atomically_service_ = node.create_service<srv::SetParametersAtomically>(
    prefix + "set_parameters_atomically",
    [parameters](
      const std::shared_ptr<srv::SetParametersAtomically::Request> request,
      std::shared_ptr<srv::SetParametersAtomically::Response> response) {
      response->result = set_atomically(parameters, request->parameters);
    },
    qos);

  describe_parameters_service_ = node.create_service<srv::DescribeParameters>(
    prefix + "describe_parameters",
    [parameters](
      const std::shared_ptr<srv::DescribeParameters::Request> request,
      std::shared_ptr<srv::DescribeParameters::Response> response) {
      try {
        response->descriptors = parameters->describe_parameters(request->names);
      } catch (const rclcpp::exceptions::ParameterNotDeclaredException & ex) {
        RCLCPP_DEBUG(service_logger(), "Failed to describe parameters: %s", ex.what());
      }
    },
    qos);

  list_parameters_service_ = node.create_service<srv::ListParameters>(
    prefix + "list_parameters",
    [parameters](
      const std::shared_ptr<srv::ListParameters::Request> request,
      std::shared_ptr<srv::ListParameters::Response> response) {
      response->result = parameters->list_parameters(request->prefixes, request->depth);
    },
    qos);
}

}  // namespace rclcpp::detail

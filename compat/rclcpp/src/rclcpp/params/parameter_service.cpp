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

// Connects a node's six parameter services to its NodeParameters. The constructor registers each
// service with a callback made by answering, which calls the answer overload matching the request
// and response types. Those overloads can also be called directly, without a service. Both set
// requests pass through set_atomically, which first converts the messages with to_parameters and
// then turns refusals into a result with a reason.
rclcpp::Logger service_logger() { return rclcpp::get_logger("rclcpp"); }

// A parameter message with an unknown type code cannot become a Parameter.
bool to_parameters(
  const std::vector<rcl_interfaces::msg::Parameter> & messages,
  std::vector<rclcpp::Parameter> & parameters, rcl_interfaces::msg::SetParametersResult & refusal)
{
  // One bad message refuses the whole list. `parameters` may then hold the messages converted
  // before it, so it must not be used after a false return; set_atomically returns at once in that
  // case.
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

// `not_declared_reason`: what the answer says when a name was never declared (rclcpp's
// set_parameters passes the exception's text, set_parameters_atomically a fixed one).
rcl_interfaces::msg::SetParametersResult set_atomically(
  node_interfaces::NodeParameters & parameters,
  const std::vector<rcl_interfaces::msg::Parameter> & messages,
  const char * not_declared_reason = nullptr)
{
  rcl_interfaces::msg::SetParametersResult result;
  std::vector<rclcpp::Parameter> to_set;
  // Conversion comes first, so a message that cannot be converted leaves the node's parameters
  // untouched, even if others in the list were fine.
  if (!to_parameters(messages, to_set, result)) {
    return result;
  }
  try {
    // When nothing is thrown, the result of NodeParameters goes back as it is, including a refusal
    // it reports by value; the handlers below cover only refusals that arrive as exceptions.
    return parameters.set_parameters_atomically(to_set);
  } catch (const rclcpp::exceptions::ParameterNotDeclaredException & ex) {
    RCLCPP_DEBUG(service_logger(), "Failed to set parameters: %s", ex.what());
    result.successful = false;
    // The reason is a string of its own, so it outlives the exception whose text it may be copied
    // from.
    result.reason = not_declared_reason != nullptr ? not_declared_reason : ex.what();
  } catch (const rclcpp::exceptions::InvalidParametersException & ex) {
    result.successful = false;
    result.reason = ex.what();
  }
  return result;
}

// The service's callback: the request and response as rclcpp::Service hands them over.
template <typename ServiceT>
auto answering(const Parameters & parameters)
{
  // The shared pointer is captured by value, so the callback keeps the parameters alive for as
  // long as the callback itself exists. The call to answer is resolved per ServiceT by its Request
  // and Response types.
  return [parameters](
           const std::shared_ptr<typename ServiceT::Request> request,
           std::shared_ptr<typename ServiceT::Response> response) {
    answer(*parameters, *request, *response);
  };
}

}  // namespace

void answer(
  node_interfaces::NodeParameters & parameters, const srv::GetParameters::Request & request,
  srv::GetParameters::Response & response)
{
  try {
    // The whole lookup runs before the first push_back, so one name that makes get_parameters
    // throw costs the answer for all names in the request.
    for (const auto & parameter : parameters.get_parameters(request.names)) {
      response.values.push_back(parameter.get_value_message());
    }
  } catch (const std::runtime_error & ex) {
    RCLCPP_DEBUG(service_logger(), "Failed to get parameters: %s", ex.what());
    // Clearing guarantees an all-or-nothing answer: the values carry no names, so a client can
    // match them to its request only by position.
    response.values.clear();
  }
}

void answer(
  node_interfaces::NodeParameters & parameters, const srv::GetParameterTypes::Request & request,
  srv::GetParameterTypes::Response & response)
{
  try {
    // If the call throws, the assignment does not happen and `types` stays as it was passed in,
    // which is empty for a fresh response.
    response.types = parameters.get_parameter_types(request.names);
  } catch (const rclcpp::exceptions::ParameterNotDeclaredException & ex) {
    RCLCPP_DEBUG(service_logger(), "Failed to get parameter types: %s", ex.what());
  }
}

void answer(
  node_interfaces::NodeParameters & parameters, const srv::SetParameters::Request & request,
  srv::SetParameters::Response & response)
{
  for (const auto & message : request.parameters) {
    // Each message becomes a list of its own, so the parameters succeed or fail independently.
    // With three messages and the second refused, the first stays set and the third is still
    // tried; the results follow the request's order, one for each message.
    response.results.push_back(set_atomically(parameters, {message}));
  }
}

void answer(
  node_interfaces::NodeParameters & parameters,
  const srv::SetParametersAtomically::Request & request,
  srv::SetParametersAtomically::Response & response)
{
  // The full list goes in as one call, so there is a single result for all parameters, unlike
  // SetParameters above.
  response.result = set_atomically(
    parameters, request.parameters, "One or more parameters were not declared before setting");
}

void answer(
  node_interfaces::NodeParameters & parameters, const srv::DescribeParameters::Request & request,
  srv::DescribeParameters::Response & response)
{
  try {
    response.descriptors = parameters.describe_parameters(request.names);
  } catch (const rclcpp::exceptions::ParameterNotDeclaredException & ex) {
    RCLCPP_DEBUG(service_logger(), "Failed to describe parameters: %s", ex.what());
  }
}

void answer(
  node_interfaces::NodeParameters & parameters, const srv::ListParameters::Request & request,
  srv::ListParameters::Response & response)
{
  response.result = parameters.list_parameters(request.prefixes, request.depth);
}

ParameterService::ParameterService(rclcpp::Node & node, const Parameters & parameters)
{
  // Service names are built from the fully qualified node name: a node "/arm/planner" offers
  // "/arm/planner/get_parameters". The handles returned below are stored in members, which keeps
  // the services alive at least as long as this object.
  const std::string prefix = std::string(node.get_fully_qualified_name()) + "/";
  const rmw_qos_profile_t & qos = rmw_qos_profile_parameters;
  get_parameters_service_ = node.create_service<srv::GetParameters>(
    prefix + "get_parameters", answering<srv::GetParameters>(parameters), qos);
  get_parameter_types_service_ = node.create_service<srv::GetParameterTypes>(
    prefix + "get_parameter_types", answering<srv::GetParameterTypes>(parameters), qos);
  set_parameters_service_ = node.create_service<srv::SetParameters>(
    prefix + "set_parameters", answering<srv::SetParameters>(parameters), qos);
  set_parameters_atomically_service_ = node.create_service<srv::SetParametersAtomically>(
    prefix + "set_parameters_atomically", answering<srv::SetParametersAtomically>(parameters), qos);
  describe_parameters_service_ = node.create_service<srv::DescribeParameters>(
    prefix + "describe_parameters", answering<srv::DescribeParameters>(parameters), qos);
  list_parameters_service_ = node.create_service<srv::ListParameters>(
    prefix + "list_parameters", answering<srv::ListParameters>(parameters), qos);
}

}  // namespace rclcpp::detail

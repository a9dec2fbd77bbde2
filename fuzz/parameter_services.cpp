// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A parameter service request from hostile bytes, answered by the node's parameter service code
// against parameters set up as the node has them (overrides declared dynamically, statically
// typed ones with ranges, a read-only one, a callback that refuses). The first byte picks the
// service and whether undeclared parameters are allowed; the rest is the request as it arrives.
// The answer and every parameter event must encode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rcl_interfaces/msg/parameter_event.hpp"
#include "rclcpp/dds/cdr.hpp"
#include "rclcpp/node_interfaces/node_parameters.hpp"
#include "rclcpp/params/parameter_service.hpp"
#include "rosidl_typesupport_introspection_cpp/message_type_support_decl.hpp"
#include "rosidl_typesupport_introspection_cpp/service_introspection.hpp"
#include "rosidl_typesupport_introspection_cpp/service_type_support_decl.hpp"

namespace
{

namespace srv = rcl_interfaces::srv;
using rcl_interfaces::msg::ParameterDescriptor;
using rclcpp::node_interfaces::NodeParameters;
using ServiceMembers = rosidl_typesupport_introspection_cpp::ServiceMembers;

// Answers one parameter service request per input and checks that the parameter rules still hold
// afterwards. Each run builds a new parameter set, adds a refusing callback and lets serve decode
// the request, answer it and encode the response. The function below is handed to the parameter
// set as its event callback, so events raised on the way are encoded too. Requests that do not
// decode are dropped, while a failure to encode or a broken rule ends the run as a crash.
void encode_event(rcl_interfaces::msg::ParameterEvent & event)
{
  // Looked up once and kept, as the table is the same for every event.
  static const auto * members = static_cast<const rclcpp::dds::MessageMembers *>(
    rosidl_typesupport_introspection_cpp::get_message_type_support_handle<
      rcl_interfaces::msg::ParameterEvent>()
      ->data);
  event.node = "/arm_task_center";
  rclcpp::dds::serialize_message(members, &event);
}

// Builds a new set for every input, so a crash can be reproduced from that input alone and not
// from what earlier ones had set.
std::unique_ptr<NodeParameters> node_parameters(bool allow_undeclared)
{
  const std::map<std::string, rclcpp::ParameterValue> overrides = {
    {"tree_file", rclcpp::ParameterValue(std::string("/tmp/tree.xml"))},
    {"retries", rclcpp::ParameterValue(int64_t{3})},
    {"frames", rclcpp::ParameterValue(std::vector<std::string>{"base_link", "camera"})},
  };
  auto parameters =
    std::make_unique<NodeParameters>(overrides, allow_undeclared, true, encode_event);
  parameters->declare_parameter("use_sim_time", rclcpp::ParameterValue(false));
  ParameterDescriptor speed;
  // The descriptor's range is a sequence of at most one element; left empty, it would mean no
  // limit.
  speed.floating_point_range.resize(1);
  speed.floating_point_range[0].from_value = 0.0;
  speed.floating_point_range[0].to_value = 1.0;
  // Allows 0, 0.25, 0.5, 0.75 and 1, so the initial 0.5 lies on a step.
  speed.floating_point_range[0].step = 0.25;
  parameters->declare_parameter("speed", rclcpp::ParameterValue(0.5), speed);
  ParameterDescriptor attempts;
  attempts.integer_range.resize(1);
  attempts.integer_range[0].from_value = -10;
  attempts.integer_range[0].to_value = 10;
  // Steps are counted from the lower end: -10, -5, 0, 5 and 10, which makes the initial 5 valid.
  attempts.integer_range[0].step = 5;
  parameters->declare_parameter("attempts", rclcpp::ParameterValue(int64_t{5}), attempts);
  ParameterDescriptor fixed;
  // The value given at declaration is the one that stays, which check_invariants relies on when it
  // expects "left".
  fixed.read_only = true;
  parameters->declare_parameter("arm_id", rclcpp::ParameterValue(std::string("left")), fixed);
  // Dots separate levels in parameter names, so this one gives list requests with prefixes and
  // depths something nested to work on.
  parameters->declare_parameter("qos_overrides./rosout.depth", rclcpp::ParameterValue(int64_t{10}));
  return parameters;
}

template <typename ServiceT>
void serve(NodeParameters & parameters, const unsigned char * data, size_t size)
{
  const auto * members = static_cast<const ServiceMembers *>(
    rosidl_typesupport_introspection_cpp::get_service_type_support_handle<ServiceT>()->data);
  typename ServiceT::Request request;
  rclcpp::dds::RequestHeader header;
  // Covers the decoding alone; an exception from answering or encoding leaves this function and
  // stops the fuzzer.
  try {
    // The header identifies the request, and the response goes out with the same one so that a
    // client could match the two.
    header =
      rclcpp::dds::deserialize_service_message(members->request_members_, data, size, &request);
  } catch (const rclcpp::dds::CdrError &) {
    return;
  }
  typename ServiceT::Response response;
  // The request and response types select the overload, which is how one template serves all six
  // services.
  rclcpp::detail::answer(parameters, request, response);
  rclcpp::dds::serialize_service_message(members->response_members_, header, &response);
}

// The callback an application adds: it refuses a name it reserves.
rcl_interfaces::msg::SetParametersResult refuse_reserved(
  const std::vector<rclcpp::Parameter> & parameters)
{
  rcl_interfaces::msg::SetParametersResult result;
  result.successful = true;
  for (const auto & parameter : parameters) {
    // One reserved name refuses the whole list it came in, so an atomic request that contains it
    // changes nothing.
    if (parameter.get_name() == "reserved") {
      result.successful = false;
      result.reason = "reserved is reserved";
    }
  }
  return result;
}

// What no request may change: the types of statically typed parameters, the ranges, the
// read-only value.
void check_invariants(const NodeParameters & parameters)
{
  const auto speed = parameters.get_parameter("speed");
  const auto attempts = parameters.get_parameter("attempts");
  // The order matters: each type test stands before the as_double() or as_int() calls it guards,
  // which throw on another type. The || stops at the first broken rule.
  if (
    parameters.get_parameter("use_sim_time").get_type() != rclcpp::PARAMETER_BOOL ||
    speed.get_type() != rclcpp::PARAMETER_DOUBLE || speed.as_double() < 0.0 ||
    speed.as_double() > 1.0 || attempts.get_type() != rclcpp::PARAMETER_INTEGER ||
    attempts.as_int() < -10 || attempts.as_int() > 10 ||
    parameters.get_parameter("arm_id").as_string() != "left") {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
  if (size < 1) {
    return 0;
  }
  // Bytes 0 to 5 forbid undeclared parameters, 6 to 11 allow them, 12 to 17 forbid them again.
  // Byte 10, for example, gives 10 / 6 = 1, so they are allowed, and 10 % 6 = 4, so it is a
  // SetParameters request.
  auto parameters = node_parameters((data[0] / 6) % 2 == 1);
  // The handle has to stay alive during the request, because the parameter set keeps only a weak
  // reference and the callback goes with it. Added after the declarations, it does not judge
  // those.
  auto callback = parameters->add_on_set_parameters_callback(refuse_reserved);
  const unsigned char * sample = data + 1;
  switch (data[0] % 6) {
    case 0:
      serve<srv::DescribeParameters>(*parameters, sample, size - 1);
      break;
    case 1:
      serve<srv::GetParameters>(*parameters, sample, size - 1);
      break;
    case 2:
      serve<srv::GetParameterTypes>(*parameters, sample, size - 1);
      break;
    case 3:
      serve<srv::ListParameters>(*parameters, sample, size - 1);
      break;
    case 4:
      serve<srv::SetParameters>(*parameters, sample, size - 1);
      break;
    // Only remainder 5 gets here.
    default:
      serve<srv::SetParametersAtomically>(*parameters, sample, size - 1);
      break;
  }
  // Runs after every request, including those that only read and those that did not decode, as
  // none of them may change these values.
  check_invariants(*parameters);
  return 0;
}

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Every sample type the node and armctl take from the network, decoded from
// hostile bytes. The first input byte picks the type, the rest is the sample
// as it arrives (encapsulation header first). A sample that decodes must
// encode again and decode to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "action_msgs/msg/goal_status_array.hpp"
#include "action_msgs/srv/cancel_goal.hpp"
#include "diagnostic_msgs/msg/diagnostic_array.hpp"
#include "rcl_interfaces/msg/parameter_event.hpp"
#include "rcl_interfaces/srv/describe_parameters.hpp"
#include "rcl_interfaces/srv/get_parameter_types.hpp"
#include "rcl_interfaces/srv/get_parameters.hpp"
#include "rcl_interfaces/srv/list_parameters.hpp"
#include "rcl_interfaces/srv/set_parameters.hpp"
#include "rcl_interfaces/srv/set_parameters_atomically.hpp"
#include "rclcpp/dds/cdr.hpp"
#include "rmw_dds_common/msg/participant_entities_info.hpp"
#include "rosgraph_msgs/msg/clock.hpp"
#include "rosidl_typesupport_introspection_cpp/message_type_support_decl.hpp"
#include "rosidl_typesupport_introspection_cpp/service_introspection.hpp"
#include "rosidl_typesupport_introspection_cpp/service_type_support_decl.hpp"
#include "std_msgs/msg/bool.hpp"
#include "std_msgs/msg/string.hpp"
#include "vantrelo_protocol/action/arm_task_decision.hpp"
#include "vantrelo_protocol/msg/exception_handle.hpp"
#include "vantrelo_protocol/msg/object_list.hpp"
#include "vantrelo_protocol/srv/exception_handle_srv.hpp"

namespace
{

using rclcpp::dds::MessageMembers;
using ServiceMembers = rosidl_typesupport_introspection_cpp::ServiceMembers;

// Turns one fuzz input into a decode, encode and decode again of a single message type.
// SampleTypes lists the types as introspection tables, and the first input byte picks an entry.
// Decode then fills an Instance, raw memory that the table's own functions construct and destroy,
// so the same code serves every type without knowing it at compile time. Input that is refused
// ends the run quietly, while an encoding that does not survive its own round trip aborts.
struct SampleType
{
  // Points into the type support's static data, so it is not owned here and stays valid for the
  // whole process.
  const MessageMembers * members;
  bool service;  // request or response: rmw_cyclonedds' header comes first
};

template <typename T>
SampleType Topic()
{
  return {
    static_cast<const MessageMembers *>(
      rosidl_typesupport_introspection_cpp::get_message_type_support_handle<T>()->data),
    false};
}

template <typename S>
const ServiceMembers * Service()
{
  return static_cast<const ServiceMembers *>(
    rosidl_typesupport_introspection_cpp::get_service_type_support_handle<S>()->data);
}

// The true flag makes Decode read the service header in front of the message; without it the
// header bytes would be taken for the first fields.
template <typename S>
SampleType Request()
{
  return {Service<S>()->request_members_, true};
}

template <typename S>
SampleType Response()
{
  return {Service<S>()->response_members_, true};
}

const std::vector<SampleType> & SampleTypes()
{
  using Action = vantrelo_protocol::action::ArmTaskDecision;
  using ExceptionSrv = vantrelo_protocol::srv::ExceptionHandleSrv;
  namespace srv = rcl_interfaces::srv;
  static const std::vector<SampleType> types = {
    // The node's inputs.
    Topic<vantrelo_protocol::msg::ObjectList>(),
    Request<Action::Impl::SendGoalService>(),
    Request<Action::Impl::GetResultService>(),
    Request<Action::Impl::CancelGoalService>(),
    Response<ExceptionSrv>(),
    // armctl's inputs.
    Response<Action::Impl::SendGoalService>(),
    Response<Action::Impl::GetResultService>(),
    Response<Action::Impl::CancelGoalService>(),
    Topic<Action::Impl::FeedbackMessage>(),
    Topic<Action::Impl::GoalStatusMessage>(),
    Request<ExceptionSrv>(),
    Topic<std_msgs::msg::Bool>(),
    Topic<std_msgs::msg::String>(),
    Topic<vantrelo_protocol::msg::ExceptionHandle>(),
    // Every process's view of the graph.
    Topic<rmw_dds_common::msg::ParticipantEntitiesInfo>(),
    // Every node's parameter services and the parameter events it follows.
    Request<srv::DescribeParameters>(),
    Request<srv::GetParameters>(),
    Request<srv::GetParameterTypes>(),
    Request<srv::ListParameters>(),
    Request<srv::SetParameters>(),
    Request<srv::SetParametersAtomically>(),
    Topic<rcl_interfaces::msg::ParameterEvent>(),
    // The node's clock with use_sim_time.
    Topic<rosgraph_msgs::msg::Clock>(),
    // armctl param's and armctl status's answers.
    Response<srv::DescribeParameters>(),
    Response<srv::GetParameters>(),
    Response<srv::GetParameterTypes>(),
    Response<srv::ListParameters>(),
    Response<srv::SetParameters>(),
    Response<srv::SetParametersAtomically>(),
    // armctl status's view of the node's health.
    Topic<diagnostic_msgs::msg::DiagnosticArray>(),
  };
  return types;
}

// A default-constructed instance of any introspected type.
class Instance
{
public:
  // The size comes from the table at run time, so the memory is allocated raw at the strictest
  // fundamental alignment.
  explicit Instance(const MessageMembers * members)
  : members_(members),
    memory_(static_cast<unsigned char *>(
      ::operator new (members->size_of_, std::align_val_t{alignof(std::max_align_t)})))
  {
    // Constructs the message in place; before this call the memory holds no object that could be
    // decoded into or finalised.
    members_->init_function(memory_, rosidl_runtime_cpp::MessageInitialization::ALL);
  }
  ~Instance()
  {
    // Destroys the strings and sequences inside the message before its memory goes, and the
    // release must name the same alignment as the allocation.
    members_->fini_function(memory_);
    ::operator delete (memory_, std::align_val_t{alignof(std::max_align_t)});
  }
  // A copy would finalise and free the same memory twice.
  Instance(const Instance &) = delete;
  Instance & operator=(const Instance &) = delete;
  void * get() { return memory_; }

private:
  const MessageMembers * members_;
  unsigned char * memory_;
};

// Returns the message encoded afresh, not the input bytes. When decoding throws, the Instance is
// still destroyed on the way out.
std::vector<unsigned char> Decode(const SampleType & type, const unsigned char * data, size_t size)
{
  Instance message(type.members);
  if (!type.service) {
    rclcpp::dds::deserialize_message(type.members, data, size, message.get());
    return rclcpp::dds::serialize_message(type.members, message.get());
  }
  // The header is kept and written back, so the round trip covers it as well as the message.
  const rclcpp::dds::RequestHeader header =
    rclcpp::dds::deserialize_service_message(type.members, data, size, message.get());
  return rclcpp::dds::serialize_service_message(type.members, header, message.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
  // Without a first byte there is nothing to choose a type with.
  if (size < 1) {
    return 0;
  }
  const auto & types = SampleTypes();
  // With 29 entries, byte 0 picks ObjectList, byte 30 wraps to index 1, the send-goal request, and
  // byte 255 gives index 23.
  const SampleType & type = types[data[0] % types.size()];
  std::vector<unsigned char> encoded;
  // Only this first decode may fail with CdrError, since arbitrary bytes are often no valid
  // sample.
  try {
    encoded = Decode(type, data + 1, size - 1);
  } catch (const rclcpp::dds::CdrError &) {
    return 0;
  }
  // Outside the try on purpose: a CdrError here means our own encoding was refused, and it ends
  // the run as a crash. The comparison is with the first encoding, not the input, because
  // different inputs, for instance with other padding bytes, can decode to the same message.
  if (Decode(type, encoded.data(), encoded.size()) != encoded) {
    std::abort();
  }
  return 0;
}

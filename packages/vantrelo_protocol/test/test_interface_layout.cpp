// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Checks the generated interface types through their introspection type support,
// the description the middleware serialises from: field names, types, order,
// nesting and defaults are the wire contract with the rest of the robot.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "rosidl_runtime_cpp/message_initialization.hpp"
#include "rosidl_typesupport_introspection_cpp/field_types.hpp"
#include "rosidl_typesupport_introspection_cpp/message_introspection.hpp"
#include "rosidl_typesupport_introspection_cpp/message_type_support_decl.hpp"
#include "rosidl_typesupport_introspection_cpp/service_introspection.hpp"
#include "rosidl_typesupport_introspection_cpp/service_type_support_decl.hpp"
#include "vantrelo_protocol/action/arm_task_decision.hpp"
#include "vantrelo_protocol/msg/exception_handle.hpp"
#include "vantrelo_protocol/msg/object.hpp"
#include "vantrelo_protocol/msg/object_list.hpp"
#include "vantrelo_protocol/msg/trash_info.hpp"
#include "vantrelo_protocol/srv/exception_handle_srv.hpp"

namespace
{

namespace rti = rosidl_typesupport_introspection_cpp;
using vantrelo_protocol::action::ArmTaskDecision;

// What rclcpp_action takes from the action type: the derived services and messages.
static_assert(
  std::is_same_v<ArmTaskDecision::Goal, vantrelo_protocol::action::ArmTaskDecision_Goal>);
static_assert(
  std::is_same_v<ArmTaskDecision::Result, vantrelo_protocol::action::ArmTaskDecision_Result>);
static_assert(
  std::is_same_v<ArmTaskDecision::Feedback, vantrelo_protocol::action::ArmTaskDecision_Feedback>);
// Sending a goal and fetching its result are services wrapped around the action's own Goal and
// Result; their request and response layouts are checked further down as well.
static_assert(
  std::is_same_v<
    ArmTaskDecision::Impl::SendGoalService, vantrelo_protocol::action::ArmTaskDecision_SendGoal>);
static_assert(
  std::is_same_v<
    ArmTaskDecision::Impl::GetResultService, vantrelo_protocol::action::ArmTaskDecision_GetResult>);
static_assert(std::is_same_v<
              ArmTaskDecision::Impl::FeedbackMessage,
              vantrelo_protocol::action::ArmTaskDecision_FeedbackMessage>);
// Cancelling and goal status use the common action_msgs types, which are not generated per action.
static_assert(
  std::is_same_v<ArmTaskDecision::Impl::CancelGoalService, action_msgs::srv::CancelGoal>);
static_assert(
  std::is_same_v<ArmTaskDecision::Impl::GoalStatusMessage, action_msgs::msg::GoalStatusArray>);

// The handle's data pointer is untyped; the cast holds because the handle is asked from the
// introspection type support, whose data is a MessageMembers. The description is static, so
// callers do not free it.
template <typename T>
const rti::MessageMembers * members_of()
{
  return static_cast<const rti::MessageMembers *>(rti::get_message_type_support_handle<T>()->data);
}

// The namespace part already holds its own separators: "vantrelo_protocol::msg" and "Object" give
// "vantrelo_protocol::msg::Object", the form used in the expected tables.
std::string full_name(const rti::MessageMembers & members)
{
  return std::string(members.message_namespace_) + "::" + members.message_name_;
}

// In the description, is_array_ separates Single from the other two, and a non-zero array_size_
// separates a fixed Array from a Sequence.
enum class Shape { Single, Array, Sequence };

// One expected field. Its position in Layout::fields counts too, since the test compares by index.
struct Field
{
  std::string name;
  std::uint8_t type_id;
  std::string nested_type;  // full name of a message-typed field's type
  Shape shape;
  // Stays 0 for single values and for unbounded sequences.
  std::size_t array_size;
};

// For fields without a nested description; strings belong here as well. The empty nested type
// makes the test require a null members_ pointer.
Field scalar(const std::string & name, std::uint8_t type_id)
{
  return {name, type_id, "", Shape::Single, 0};
}

Field message(const std::string & name, const std::string & type)
{
  return {name, rti::ROS_TYPE_MESSAGE, type, Shape::Single, 0};
}

// An unbounded sequence of messages: is_array_ is expected to be set, with array size 0 and no
// upper bound.
Field sequence_of(const std::string & name, const std::string & type)
{
  return {name, rti::ROS_TYPE_MESSAGE, type, Shape::Sequence, 0};
}

// What is expected of one message type. It is not a template, so that layouts of different types
// fit into one vector and one parameterised test.
struct Layout
{
  std::string type;
  // A function and not its result, so the type support is looked up when the test runs and a null
  // answer fails there.
  const rti::MessageMembers * (*members)();
  // sizeof as this test was compiled, to be compared with the size recorded in the introspection
  // data.
  std::size_t size_of;
  std::vector<Field> fields;
};

// The only place that needs the C++ type: T survives as the function pointer and the size. The
// type's name is passed separately as text, so that the test can check it against the generated
// one.
template <typename T>
Layout layout(const std::string & type, std::vector<Field> fields)
{
  return {type, &members_of<T>, sizeof(T), std::move(fields)};
}

// Names the type in failure messages instead of dumping the table's bytes.
void PrintTo(const Layout & layout, std::ostream * os) { *os << layout.type; }

// Types from other packages, spelled as full_name() builds them. Fields of these types are
// compared by type name only; their own members are not listed here.
const char kPose[] = "geometry_msgs::msg::Pose";
const char kVector3[] = "geometry_msgs::msg::Vector3";
const char kHeader[] = "std_msgs::msg::Header";
const char kUuid[] = "unique_identifier_msgs::msg::UUID";
const char kTime[] = "builtin_interfaces::msg::Time";

// The expected contract, written out by hand and not derived from the generated code. An interface
// change that adds, removes, renames, retypes or reorders a field has to be repeated here, or the
// matching test fails.
std::vector<Layout> interface_layouts()
{
  using namespace vantrelo_protocol::msg;     // NOLINT
  using namespace vantrelo_protocol::srv;     // NOLINT
  using namespace vantrelo_protocol::action;  // NOLINT
  // Besides the declared messages, the list covers those generated around the action, which add a
  // goal id, an acceptance flag with a time stamp, or a status to the Goal, Result and Feedback.
  return {
    layout<TrashInfo>(
      "vantrelo_protocol::msg::TrashInfo",
      {
        scalar("class_id", rti::ROS_TYPE_UINT8),
        scalar("location", rti::ROS_TYPE_UINT8),
        scalar("mainaxis_type", rti::ROS_TYPE_UINT8),
        scalar("is_transparent", rti::ROS_TYPE_BOOLEAN),
        message("map_pose", kPose),
        message("grab_pose", kPose),
        message("obb_pose", kPose),
        message("obb_size", kVector3),
      }),
    layout<Object>(
      "vantrelo_protocol::msg::Object",
      {
        scalar("x", rti::ROS_TYPE_DOUBLE),
        scalar("y", rti::ROS_TYPE_DOUBLE),
        scalar("z", rti::ROS_TYPE_DOUBLE),
        message("size", kVector3),
        scalar("label", rti::ROS_TYPE_STRING),
        scalar("confidence", rti::ROS_TYPE_FLOAT),
        scalar("track_id", rti::ROS_TYPE_UINT32),
      }),
    layout<ObjectList>(
      "vantrelo_protocol::msg::ObjectList",
      {
        message("header", kHeader),
        scalar("detector_name", rti::ROS_TYPE_STRING),
        scalar("sensor_id", rti::ROS_TYPE_UINT8),
        sequence_of("objects", "vantrelo_protocol::msg::Object"),
      }),
    layout<ExceptionHandle>(
      "vantrelo_protocol::msg::ExceptionHandle",
      {
        message("header", kHeader),
        scalar("errornum", rti::ROS_TYPE_INT32),
      }),
    layout<ExceptionHandleSrv_Request>(
      "vantrelo_protocol::srv::ExceptionHandleSrv_Request",
      {
        scalar("status_code", rti::ROS_TYPE_INT32),
      }),
    layout<ExceptionHandleSrv_Response>(
      "vantrelo_protocol::srv::ExceptionHandleSrv_Response",
      {
        scalar("ret", rti::ROS_TYPE_BOOLEAN),
      }),
    layout<ArmTaskDecision_Goal>(
      "vantrelo_protocol::action::ArmTaskDecision_Goal",
      {
        scalar("goal_seq", rti::ROS_TYPE_UINT32),
        scalar("task_mode", rti::ROS_TYPE_INT32),
        message("aim_trash_info", "vantrelo_protocol::msg::TrashInfo"),
      }),
    layout<ArmTaskDecision_Result>(
      "vantrelo_protocol::action::ArmTaskDecision_Result",
      {
        scalar("success", rti::ROS_TYPE_BOOLEAN),
        scalar("status_code", rti::ROS_TYPE_INT32),
        scalar("message", rti::ROS_TYPE_STRING),
      }),
    layout<ArmTaskDecision_Feedback>(
      "vantrelo_protocol::action::ArmTaskDecision_Feedback",
      {
        scalar("status_code", rti::ROS_TYPE_INT32),
        scalar("stage", rti::ROS_TYPE_STRING),
      }),
    layout<ArmTaskDecision_SendGoal_Request>(
      "vantrelo_protocol::action::ArmTaskDecision_SendGoal_Request",
      {
        message("goal_id", kUuid),
        message("goal", "vantrelo_protocol::action::ArmTaskDecision_Goal"),
      }),
    layout<ArmTaskDecision_SendGoal_Response>(
      "vantrelo_protocol::action::ArmTaskDecision_SendGoal_Response",
      {
        scalar("accepted", rti::ROS_TYPE_BOOLEAN),
        message("stamp", kTime),
      }),
    layout<ArmTaskDecision_GetResult_Request>(
      "vantrelo_protocol::action::ArmTaskDecision_GetResult_Request",
      {
        message("goal_id", kUuid),
      }),
    layout<ArmTaskDecision_GetResult_Response>(
      "vantrelo_protocol::action::ArmTaskDecision_GetResult_Response",
      {
        scalar("status", rti::ROS_TYPE_INT8),
        message("result", "vantrelo_protocol::action::ArmTaskDecision_Result"),
      }),
    layout<ArmTaskDecision_FeedbackMessage>(
      "vantrelo_protocol::action::ArmTaskDecision_FeedbackMessage",
      {
        message("goal_id", kUuid),
        message("feedback", "vantrelo_protocol::action::ArmTaskDecision_Feedback"),
      }),
  };
}

// Holds no state; it exists so that TEST_P can receive a Layout as its parameter.
class InterfaceLayout : public testing::TestWithParam<Layout>
{
};

// Runs once per entry of interface_layouts() and compares the generated description with it, first
// as a whole and then field by field in order.
TEST_P(InterfaceLayout, MembersMatchTheWireContract)
{
  const Layout & expected = GetParam();
  const rti::MessageMembers * members = expected.members();
  // Fatal, unlike the checks that follow, because the pointer is dereferenced from here on.
  ASSERT_NE(members, nullptr);
  EXPECT_EQ(full_name(*members), expected.type);
  EXPECT_EQ(members->size_of_, expected.size_of);
  // Fatal as well: the loop indexes members_ by the expected count and would run past its end if
  // the message had fewer fields.
  ASSERT_EQ(members->member_count_, expected.fields.size());

  for (std::size_t i = 0; i < expected.fields.size(); ++i) {
    const Field & field = expected.fields[i];
    const rti::MessageMember & member = members->members_[i];
    // Adds the position and name to failures inside the loop, for example "field 3
    // (is_transparent)" for TrashInfo.
    SCOPED_TRACE("field " + std::to_string(i) + " (" + field.name + ")");
    EXPECT_EQ(member.name_, field.name);
    EXPECT_EQ(member.type_id_, field.type_id);
    // Zero means a string without a length limit; for other field types it is zero anyway. Giving
    // a string a bound would change the contract.
    EXPECT_EQ(member.string_upper_bound_, 0u);
    EXPECT_EQ(member.is_array_, field.shape != Shape::Single);
    EXPECT_EQ(member.array_size_, field.array_size);
    // Tells a bounded sequence from an unbounded one, which is_array_ alone does not.
    EXPECT_FALSE(member.is_upper_bound_);
    if (field.nested_type.empty()) {
      EXPECT_EQ(member.members_, nullptr);
    } else {
      ASSERT_NE(member.members_, nullptr);
      // Checks only which type is nested, not its fields. The nested types of this package have
      // entries of their own in the list, so their fields are compared there.
      const auto * nested = static_cast<const rti::MessageMembers *>(member.members_->data);
      EXPECT_EQ(full_name(*nested), field.nested_type);
    }
  }
}

// Test names may not contain colons, so each test is named after the last part of its type:
// "vantrelo_protocol::msg::TrashInfo" becomes "TrashInfo". These last parts must stay unique in
// the list, because googletest rejects duplicate names.
INSTANTIATE_TEST_SUITE_P(
  VantreloProtocol, InterfaceLayout, testing::ValuesIn(interface_layouts()),
  [](const testing::TestParamInfo<Layout> & info) {
    const std::string & type = info.param.type;
    // The 2 skips the "::" that rfind found.
    return type.substr(type.rfind("::") + 2);
  });

// Expects w to be 1, since a quaternion of four zeros is no rotation. Exact comparison is fine
// here because defaults are assigned and not computed.
void expect_identity_pose(const geometry_msgs::msg::Pose & pose, const char * which)
{
  // Three poses of one message go through this function; the trace says which of them failed.
  SCOPED_TRACE(which);
  EXPECT_EQ(pose.position.x, 0.0);
  EXPECT_EQ(pose.position.y, 0.0);
  EXPECT_EQ(pose.position.z, 0.0);
  EXPECT_EQ(pose.orientation.x, 0.0);
  EXPECT_EQ(pose.orientation.y, 0.0);
  EXPECT_EQ(pose.orientation.z, 0.0);
  EXPECT_EQ(pose.orientation.w, 1.0);
}

// Used for both ways of building the message, by constructor and by introspection, so that the two
// are held to the same values.
void expect_default_trash_info(const vantrelo_protocol::msg::TrashInfo & info)
{
  EXPECT_EQ(info.class_id, 0);
  EXPECT_EQ(info.location, 0);
  EXPECT_EQ(info.mainaxis_type, 0);
  EXPECT_FALSE(info.is_transparent);
  expect_identity_pose(info.map_pose, "map_pose");
  expect_identity_pose(info.grab_pose, "grab_pose");
  expect_identity_pose(info.obb_pose, "obb_pose");
  EXPECT_EQ(info.obb_size.x, 0.0);
  EXPECT_EQ(info.obb_size.y, 0.0);
  EXPECT_EQ(info.obb_size.z, 0.0);
}

// Relies on the generated default constructors filling in every field; the goal and the result are
// left exactly as constructed.
TEST(InterfaceDefaults, DefaultGoalCarriesZerosAndIdentityOrientations)
{
  const ArmTaskDecision::Goal goal;
  EXPECT_EQ(goal.goal_seq, 0u);
  EXPECT_EQ(goal.task_mode, 0);
  expect_default_trash_info(goal.aim_trash_info);

  const ArmTaskDecision::Result result;
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.status_code, 0);
  EXPECT_EQ(result.message, "");
}

// A deserialiser builds incoming messages through the introspection init
// function, not the constructor: it must give the same defaults.
TEST(InterfaceDefaults, IntrospectionInitialisesTrashInfoAsItsConstructorDoes)
{
  const rti::MessageMembers * members = members_of<vantrelo_protocol::msg::TrashInfo>();
  // Raw memory of the right size and alignment, with no message in it yet: the init function
  // constructs the object in place, as a deserialiser would have it do.
  auto storage = std::make_unique<std::aligned_storage_t<
    sizeof(vantrelo_protocol::msg::TrashInfo), alignof(vantrelo_protocol::msg::TrashInfo)>>();
  members->init_function(storage.get(), rosidl_runtime_cpp::MessageInitialization::ALL);
  const auto & info = *reinterpret_cast<const vantrelo_protocol::msg::TrashInfo *>(storage.get());

  expect_default_trash_info(info);
  // Compares against a constructed message as a whole, which also covers a field that the helper
  // above does not name.
  EXPECT_EQ(info, vantrelo_protocol::msg::TrashInfo());
  // The unique_ptr frees only the bytes, so the message built inside them has to be destroyed
  // explicitly, after its last use.
  members->fini_function(storage.get());
}

// A service's introspection handle together with the full names expected for the service and its
// two messages.
struct ServicePair
{
  std::string service;
  const rosidl_service_type_support_t * handle;
  std::string request;
  std::string response;
};

// Checks that each handle names its own service and leads to the right request and response. The
// fields of those messages are covered by the layout test.
TEST(InterfaceServices, ServiceHandlesPairTheirRequestAndResponse)
{
  const std::vector<ServicePair> services = {
    {"vantrelo_protocol::srv::ExceptionHandleSrv",
     rti::get_service_type_support_handle<vantrelo_protocol::srv::ExceptionHandleSrv>(),
     "vantrelo_protocol::srv::ExceptionHandleSrv_Request",
     "vantrelo_protocol::srv::ExceptionHandleSrv_Response"},
    {"vantrelo_protocol::action::ArmTaskDecision_SendGoal",
     rti::get_service_type_support_handle<ArmTaskDecision::Impl::SendGoalService>(),
     "vantrelo_protocol::action::ArmTaskDecision_SendGoal_Request",
     "vantrelo_protocol::action::ArmTaskDecision_SendGoal_Response"},
    {"vantrelo_protocol::action::ArmTaskDecision_GetResult",
     rti::get_service_type_support_handle<ArmTaskDecision::Impl::GetResultService>(),
     "vantrelo_protocol::action::ArmTaskDecision_GetResult_Request",
     "vantrelo_protocol::action::ArmTaskDecision_GetResult_Response"},
  };
  for (const ServicePair & expected : services) {
    SCOPED_TRACE(expected.service);
    ASSERT_NE(expected.handle, nullptr);
    // As in members_of(), the untyped data pointer is cast to what the introspection type support
    // stores, here a ServiceMembers.
    const auto * service = static_cast<const rti::ServiceMembers *>(expected.handle->data);
    EXPECT_EQ(
      std::string(service->service_namespace_) + "::" + service->service_name_, expected.service);
    // Both pointers are checked fatally because full_name() takes references to what they point
    // at.
    ASSERT_NE(service->request_members_, nullptr);
    ASSERT_NE(service->response_members_, nullptr);
    EXPECT_EQ(full_name(*service->request_members_), expected.request);
    EXPECT_EQ(full_name(*service->response_members_), expected.response);
  }
}

}  // namespace

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Checks every rcl_interfaces type member by member against the Humble definitions the ROS 2
// tools speak: names, types, sequence bounds, nested types, constants and defaults.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rcl_interfaces/msg/floating_point_range.hpp"
#include "rcl_interfaces/msg/integer_range.hpp"
#include "rcl_interfaces/msg/list_parameters_result.hpp"
#include "rcl_interfaces/msg/log.hpp"
#include "rcl_interfaces/msg/parameter.hpp"
#include "rcl_interfaces/msg/parameter_descriptor.hpp"
#include "rcl_interfaces/msg/parameter_event.hpp"
#include "rcl_interfaces/msg/parameter_event_descriptors.hpp"
#include "rcl_interfaces/msg/parameter_type.hpp"
#include "rcl_interfaces/msg/parameter_value.hpp"
#include "rcl_interfaces/msg/set_parameters_result.hpp"
#include "rcl_interfaces/srv/describe_parameters.hpp"
#include "rcl_interfaces/srv/get_parameter_types.hpp"
#include "rcl_interfaces/srv/get_parameters.hpp"
#include "rcl_interfaces/srv/list_parameters.hpp"
#include "rcl_interfaces/srv/set_parameters.hpp"
#include "rcl_interfaces/srv/set_parameters_atomically.hpp"
#include "rosidl_typesupport_introspection_cpp/field_types.hpp"
#include "rosidl_typesupport_introspection_cpp/message_introspection.hpp"
#include "rosidl_typesupport_introspection_cpp/message_type_support_decl.hpp"

namespace
{

namespace rti = rosidl_typesupport_introspection_cpp;
namespace msg = rcl_interfaces::msg;
namespace srv = rcl_interfaces::srv;

// Sequence kinds of a member: a single value, an unbounded sequence, or a sequence of at most
// `bound` elements.
constexpr size_t kSingle = SIZE_MAX;
// Zero is also what array_size_ holds for an unbounded sequence, so the field's value can be
// compared with it directly. kSingle is the largest size_t and so cannot be mistaken for a real
// bound.
constexpr size_t kUnbounded = 0;

// One expected member. Its place in the list matters as well, because expect_layout compares the
// two lists index by index.
struct Field
{
  const char * name;
  // One of the ROS_TYPE_ constants of the introspection type support.
  uint8_t type_id;
  size_t sequence;                // kSingle, kUnbounded or the upper bound
  const char * nested = nullptr;  // "ns::Type" for message members
};

// The handle carries its data as an untyped pointer. The cast holds because the handle is asked
// for from the introspection type support, whose data is a MessageMembers; another type support
// would put a different structure there. Service requests and responses are messages of their own,
// so they work as T too.
template <typename T>
const rti::MessageMembers & members_of()
{
  return *static_cast<const rti::MessageMembers *>(rti::get_message_type_support_handle<T>()->data);
}

// Compares the introspection data of one type with the expected list, in declaration order. The
// function returns void because ASSERT_EQ needs that: a wrong member count leaves this function
// only, and the calling test goes on with its next type.
void expect_layout(
  const rti::MessageMembers & members, const char * type_name, const std::vector<Field> & fields)
{
  // Adds the type name to each failure below, as the inner trace does with the member name;
  // without them a failed comparison would not tell which of the many types it belongs to.
  SCOPED_TRACE(type_name);
  EXPECT_EQ(std::string(members.message_namespace_) + "::" + members.message_name_, type_name);
  // Has to come before the loop: members_ is a plain pointer to an array, so a list longer than
  // the real one would read past its end.
  ASSERT_EQ(members.member_count_, fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    const rti::MessageMember & member = members.members_[i];
    const Field & field = fields[i];
    SCOPED_TRACE(field.name);
    EXPECT_STREQ(member.name_, field.name);
    EXPECT_EQ(member.type_id_, field.type_id);
    // Zero means that a string has no length limit. The check also runs for members that are not
    // strings, where the value is zero as well.
    EXPECT_EQ(member.string_upper_bound_, 0u);
    if (field.sequence == kSingle) {
      EXPECT_FALSE(member.is_array_);
    } else {
      // A sequence of at most one element has to report true, true and 1 in these three checks, an
      // unbounded one true, false and 0. A fixed-size array also reports is_array_, but without
      // the upper-bound flag and with its length as the size, so it matches neither.
      EXPECT_TRUE(member.is_array_);
      EXPECT_EQ(member.is_upper_bound_, field.sequence != kUnbounded);
      EXPECT_EQ(member.array_size_, field.sequence);
    }
    // Looked at only when the list names a nested type, since members_ leads to a type description
    // for message members alone. Only the name of the nested type is compared here; the members of
    // the rcl_interfaces types are covered by their own expect_layout calls.
    if (field.nested != nullptr) {
      const auto * nested = static_cast<const rti::MessageMembers *>(member.members_->data);
      EXPECT_EQ(
        std::string(nested->message_namespace_) + "::" + nested->message_name_, field.nested);
    }
  }
}

// After the leading type member, each value sits at the index equal to its ParameterType code:
// bool_value is at 1 and PARAMETER_BOOL is 1, double_array_value is at 8 and
// PARAMETER_DOUBLE_ARRAY is 8. The byte array is made of OCTET elements, which have a different
// type id from the UINT8 of type.
const std::vector<Field> kParameterValueFields = {
  {"type", rti::ROS_TYPE_UINT8, kSingle},
  {"bool_value", rti::ROS_TYPE_BOOLEAN, kSingle},
  {"integer_value", rti::ROS_TYPE_INT64, kSingle},
  {"double_value", rti::ROS_TYPE_DOUBLE, kSingle},
  {"string_value", rti::ROS_TYPE_STRING, kSingle},
  {"byte_array_value", rti::ROS_TYPE_OCTET, kUnbounded},
  {"bool_array_value", rti::ROS_TYPE_BOOLEAN, kUnbounded},
  {"integer_array_value", rti::ROS_TYPE_INT64, kUnbounded},
  {"double_array_value", rti::ROS_TYPE_DOUBLE, kUnbounded},
  {"string_array_value", rti::ROS_TYPE_STRING, kUnbounded},
};

// The two ranges are sequences of at most one element, which makes each of them optional: an empty
// sequence means that no range is given.
const std::vector<Field> kDescriptorFields = {
  {"name", rti::ROS_TYPE_STRING, kSingle},
  {"type", rti::ROS_TYPE_UINT8, kSingle},
  {"description", rti::ROS_TYPE_STRING, kSingle},
  {"additional_constraints", rti::ROS_TYPE_STRING, kSingle},
  {"read_only", rti::ROS_TYPE_BOOLEAN, kSingle},
  {"dynamic_typing", rti::ROS_TYPE_BOOLEAN, kSingle},
  {"floating_point_range", rti::ROS_TYPE_MESSAGE, 1, "rcl_interfaces::msg::FloatingPointRange"},
  {"integer_range", rti::ROS_TYPE_MESSAGE, 1, "rcl_interfaces::msg::IntegerRange"},
};

TEST(RclInterfacesLayout, ParameterMessagesMatchTheirDefinitions)
{
  expect_layout(
    members_of<msg::ParameterValue>(), "rcl_interfaces::msg::ParameterValue",
    kParameterValueFields);
  // The name of the nested type is enough here, because the call before this one has checked the
  // members of ParameterValue.
  expect_layout(
    members_of<msg::Parameter>(), "rcl_interfaces::msg::Parameter",
    {{"name", rti::ROS_TYPE_STRING, kSingle},
     {"value", rti::ROS_TYPE_MESSAGE, kSingle, "rcl_interfaces::msg::ParameterValue"}});
  expect_layout(
    members_of<msg::ParameterDescriptor>(), "rcl_interfaces::msg::ParameterDescriptor",
    kDescriptorFields);
  expect_layout(
    members_of<msg::FloatingPointRange>(), "rcl_interfaces::msg::FloatingPointRange",
    {{"from_value", rti::ROS_TYPE_DOUBLE, kSingle},
     {"to_value", rti::ROS_TYPE_DOUBLE, kSingle},
     {"step", rti::ROS_TYPE_DOUBLE, kSingle}});
  // The limits are signed but the step is unsigned, unlike in FloatingPointRange, where the three
  // members share one type.
  expect_layout(
    members_of<msg::IntegerRange>(), "rcl_interfaces::msg::IntegerRange",
    {{"from_value", rti::ROS_TYPE_INT64, kSingle},
     {"to_value", rti::ROS_TYPE_INT64, kSingle},
     {"step", rti::ROS_TYPE_UINT64, kSingle}});
  expect_layout(
    members_of<msg::SetParametersResult>(), "rcl_interfaces::msg::SetParametersResult",
    {{"successful", rti::ROS_TYPE_BOOLEAN, kSingle}, {"reason", rti::ROS_TYPE_STRING, kSingle}});
  expect_layout(
    members_of<msg::ListParametersResult>(), "rcl_interfaces::msg::ListParametersResult",
    {{"names", rti::ROS_TYPE_STRING, kUnbounded}, {"prefixes", rti::ROS_TYPE_STRING, kUnbounded}});
}

// These types nest messages both as single values and as unbounded sequences, and stamp comes from
// another package, builtin_interfaces, so the expected names carry the full namespace.
TEST(RclInterfacesLayout, EventAndLogMessagesMatchTheirDefinitions)
{
  expect_layout(
    members_of<msg::ParameterEvent>(), "rcl_interfaces::msg::ParameterEvent",
    {{"stamp", rti::ROS_TYPE_MESSAGE, kSingle, "builtin_interfaces::msg::Time"},
     {"node", rti::ROS_TYPE_STRING, kSingle},
     {"new_parameters", rti::ROS_TYPE_MESSAGE, kUnbounded, "rcl_interfaces::msg::Parameter"},
     {"changed_parameters", rti::ROS_TYPE_MESSAGE, kUnbounded, "rcl_interfaces::msg::Parameter"},
     {"deleted_parameters", rti::ROS_TYPE_MESSAGE, kUnbounded, "rcl_interfaces::msg::Parameter"}});
  // Field keeps just the pointer, which stays valid because a string literal lives as long as the
  // program.
  const char * descriptor = "rcl_interfaces::msg::ParameterDescriptor";
  // Uses the same three member names as ParameterEvent, but with descriptors as elements and
  // without stamp and node.
  expect_layout(
    members_of<msg::ParameterEventDescriptors>(), "rcl_interfaces::msg::ParameterEventDescriptors",
    {{"new_parameters", rti::ROS_TYPE_MESSAGE, kUnbounded, descriptor},
     {"changed_parameters", rti::ROS_TYPE_MESSAGE, kUnbounded, descriptor},
     {"deleted_parameters", rti::ROS_TYPE_MESSAGE, kUnbounded, descriptor}});
  // The level is a single byte, wide enough for the severities from 10 to 50 that the constants
  // test checks.
  expect_layout(
    members_of<msg::Log>(), "rcl_interfaces::msg::Log",
    {{"stamp", rti::ROS_TYPE_MESSAGE, kSingle, "builtin_interfaces::msg::Time"},
     {"level", rti::ROS_TYPE_UINT8, kSingle},
     {"name", rti::ROS_TYPE_STRING, kSingle},
     {"msg", rti::ROS_TYPE_STRING, kSingle},
     {"file", rti::ROS_TYPE_STRING, kSingle},
     {"function", rti::ROS_TYPE_STRING, kSingle},
     {"line", rti::ROS_TYPE_UINT32, kSingle}});
  // A constants-only message carries the placeholder member rosidl gives it.
  expect_layout(
    members_of<msg::ParameterType>(), "rcl_interfaces::msg::ParameterType",
    {{"structure_needs_at_least_one_member", rti::ROS_TYPE_UINT8, kSingle}});
}

// Each service is checked as two messages. C++ code reaches them as Request and Response inside
// the service type, while their introspection names join the parts with an underscore, as in
// GetParameters_Request.
TEST(RclInterfacesLayout, ServicesMatchTheirDefinitions)
{
  expect_layout(
    members_of<srv::GetParameters::Request>(), "rcl_interfaces::srv::GetParameters_Request",
    {{"names", rti::ROS_TYPE_STRING, kUnbounded}});
  expect_layout(
    members_of<srv::GetParameters::Response>(), "rcl_interfaces::srv::GetParameters_Response",
    {{"values", rti::ROS_TYPE_MESSAGE, kUnbounded, "rcl_interfaces::msg::ParameterValue"}});
  expect_layout(
    members_of<srv::GetParameterTypes::Request>(), "rcl_interfaces::srv::GetParameterTypes_Request",
    {{"names", rti::ROS_TYPE_STRING, kUnbounded}});
  // The types travel as bare UINT8 codes, the same type id as the type member of ParameterValue.
  expect_layout(
    members_of<srv::GetParameterTypes::Response>(),
    "rcl_interfaces::srv::GetParameterTypes_Response",
    {{"types", rti::ROS_TYPE_UINT8, kUnbounded}});
  expect_layout(
    members_of<srv::DescribeParameters::Request>(),
    "rcl_interfaces::srv::DescribeParameters_Request",
    {{"names", rti::ROS_TYPE_STRING, kUnbounded}});
  expect_layout(
    members_of<srv::DescribeParameters::Response>(),
    "rcl_interfaces::srv::DescribeParameters_Response",
    {{"descriptors", rti::ROS_TYPE_MESSAGE, kUnbounded,
      "rcl_interfaces::msg::ParameterDescriptor"}});
  // A depth of zero is the DEPTH_RECURSIVE constant, whose value is checked in the constants test.
  expect_layout(
    members_of<srv::ListParameters::Request>(), "rcl_interfaces::srv::ListParameters_Request",
    {{"prefixes", rti::ROS_TYPE_STRING, kUnbounded}, {"depth", rti::ROS_TYPE_UINT64, kSingle}});
  expect_layout(
    members_of<srv::ListParameters::Response>(), "rcl_interfaces::srv::ListParameters_Response",
    {{"result", rti::ROS_TYPE_MESSAGE, kSingle, "rcl_interfaces::msg::ListParametersResult"}});
  expect_layout(
    members_of<srv::SetParameters::Request>(), "rcl_interfaces::srv::SetParameters_Request",
    {{"parameters", rti::ROS_TYPE_MESSAGE, kUnbounded, "rcl_interfaces::msg::Parameter"}});
  // Answers with a sequence of results, whereas the atomic variant further down takes the same
  // request but gives one result for the whole set.
  expect_layout(
    members_of<srv::SetParameters::Response>(), "rcl_interfaces::srv::SetParameters_Response",
    {{"results", rti::ROS_TYPE_MESSAGE, kUnbounded, "rcl_interfaces::msg::SetParametersResult"}});
  expect_layout(
    members_of<srv::SetParametersAtomically::Request>(),
    "rcl_interfaces::srv::SetParametersAtomically_Request",
    {{"parameters", rti::ROS_TYPE_MESSAGE, kUnbounded, "rcl_interfaces::msg::Parameter"}});
  expect_layout(
    members_of<srv::SetParametersAtomically::Response>(),
    "rcl_interfaces::srv::SetParametersAtomically_Response",
    {{"result", rti::ROS_TYPE_MESSAGE, kSingle, "rcl_interfaces::msg::SetParametersResult"}});
}

TEST(RclInterfacesLayout, ConstantsAndDefaultsMatchTheirDefinitions)
{
  // The order of this list is the expectation: the loop below compares each constant with its
  // index, from PARAMETER_NOT_SET at 0 to PARAMETER_STRING_ARRAY at 9. A constant added in the
  // middle would shift all those after it.
  const std::vector<uint8_t> type_codes = {
    msg::ParameterType::PARAMETER_NOT_SET,      msg::ParameterType::PARAMETER_BOOL,
    msg::ParameterType::PARAMETER_INTEGER,      msg::ParameterType::PARAMETER_DOUBLE,
    msg::ParameterType::PARAMETER_STRING,       msg::ParameterType::PARAMETER_BYTE_ARRAY,
    msg::ParameterType::PARAMETER_BOOL_ARRAY,   msg::ParameterType::PARAMETER_INTEGER_ARRAY,
    msg::ParameterType::PARAMETER_DOUBLE_ARRAY, msg::ParameterType::PARAMETER_STRING_ARRAY};
  for (size_t i = 0; i < type_codes.size(); ++i) {
    EXPECT_EQ(type_codes[i], i);
  }
  EXPECT_EQ(msg::Log::DEBUG, 10);
  EXPECT_EQ(msg::Log::INFO, 20);
  EXPECT_EQ(msg::Log::WARN, 30);
  EXPECT_EQ(msg::Log::ERROR, 40);
  EXPECT_EQ(msg::Log::FATAL, 50);
  EXPECT_EQ(srv::ListParameters::Request::DEPTH_RECURSIVE, 0u);

  // Created without an initialiser on purpose: the checks read what the default constructor leaves
  // in the members, so a descriptor nobody has filled in has to be writable, statically typed and
  // of type PARAMETER_NOT_SET.
  const msg::ParameterDescriptor descriptor;
  EXPECT_FALSE(descriptor.read_only);
  EXPECT_FALSE(descriptor.dynamic_typing);
  EXPECT_EQ(descriptor.type, msg::ParameterType::PARAMETER_NOT_SET);
}

}  // namespace

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Checks the discovery messages against the layout the chosen distro's
// middlewares put on ros_discovery_info: a gid of GID_SIZE bytes (Humble 24,
// Jazzy 16) and names bounded to 256 characters.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rmw_dds_common/msg/participant_entities_info.hpp"
#include "rosidl_typesupport_introspection_cpp/field_types.hpp"
#include "rosidl_typesupport_introspection_cpp/message_introspection.hpp"
#include "rosidl_typesupport_introspection_cpp/message_type_support_decl.hpp"

namespace
{

namespace rti = rosidl_typesupport_introspection_cpp;

// Reads the introspection tables of the discovery messages and compares them, member by member,
// with the expected layout. CDR puts members on the wire in declaration order without their names,
// so order, types and array kinds must all agree between peers. This helper reaches a message's
// table through its type support handle, and full_name below does the same for a nested member.
template <typename T>
const rti::MessageMembers & members_of()
{
  return *static_cast<const rti::MessageMembers *>(rti::get_message_type_support_handle<T>()->data);
}

// Valid only for members of message type, since others have no nested type support to follow. For
// a gid it joins "rmw_dds_common::msg" and "Gid" with "::".
std::string full_name(const rti::MessageMember & member)
{
  const auto * nested = static_cast<const rti::MessageMembers *>(member.members_->data);
  return std::string(nested->message_namespace_) + "::" + nested->message_name_;
}

TEST(DiscoveryLayout, GidIsAFixedArrayOfTheDistrosSize)
{
  const rti::MessageMembers & gid = members_of<rmw_dds_common::msg::Gid>();
  ASSERT_EQ(gid.member_count_, 1u);
  const rti::MessageMember & data = gid.members_[0];
  EXPECT_STREQ(data.name_, "data");
  EXPECT_EQ(data.type_id_, rti::ROS_TYPE_UINT8);
  EXPECT_TRUE(data.is_array_);
  // An array with a size but no upper bound flag is a fixed array; a bounded sequence would set
  // the flag.
  EXPECT_FALSE(data.is_upper_bound_);
  EXPECT_EQ(data.array_size_, GID_SIZE);
  EXPECT_EQ(rmw_dds_common::msg::Gid().data.size(), GID_SIZE);
}

TEST(DiscoveryLayout, NodeEntitiesInfoHasBoundedNamesAndGidSequences)
{
  const rti::MessageMembers & info = members_of<rmw_dds_common::msg::NodeEntitiesInfo>();
  // Must be fatal, because the loop below indexes four members.
  ASSERT_EQ(info.member_count_, 4u);
  const std::vector<std::string> names = {
    "node_namespace", "node_name", "reader_gid_seq", "writer_gid_seq"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const rti::MessageMember & member = info.members_[i];
    EXPECT_EQ(member.name_, names[i]);
    // The first two members are the names, the other two the gid sequences.
    if (i < 2) {
      EXPECT_EQ(member.type_id_, rti::ROS_TYPE_STRING);
      EXPECT_EQ(member.string_upper_bound_, 256u);
      EXPECT_FALSE(member.is_array_);
    } else {
      EXPECT_EQ(member.type_id_, rti::ROS_TYPE_MESSAGE);
      EXPECT_TRUE(member.is_array_);
      EXPECT_FALSE(member.is_upper_bound_);
      // Size 0 without an upper bound marks an unbounded sequence.
      EXPECT_EQ(member.array_size_, 0u);
      EXPECT_EQ(full_name(member), "rmw_dds_common::msg::Gid");
    }
  }
}

TEST(DiscoveryLayout, ParticipantEntitiesInfoIsAGidThenNodes)
{
  const rti::MessageMembers & info = members_of<rmw_dds_common::msg::ParticipantEntitiesInfo>();
  EXPECT_STREQ(info.message_namespace_, "rmw_dds_common::msg");
  EXPECT_STREQ(info.message_name_, "ParticipantEntitiesInfo");
  // Guards the two indexed accesses that follow.
  ASSERT_EQ(info.member_count_, 2u);
  EXPECT_STREQ(info.members_[0].name_, "gid");
  EXPECT_FALSE(info.members_[0].is_array_);
  EXPECT_EQ(full_name(info.members_[0]), "rmw_dds_common::msg::Gid");
  EXPECT_STREQ(info.members_[1].name_, "node_entities_info_seq");
  EXPECT_TRUE(info.members_[1].is_array_);
  EXPECT_EQ(full_name(info.members_[1]), "rmw_dds_common::msg::NodeEntitiesInfo");
}

}  // namespace

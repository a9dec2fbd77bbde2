// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Type descriptions from the introspection tables, in the field-type numbering
// of type_description_interfaces/msg/FieldType, and their RIHS01 hash.
#include "rclcpp/dds/type_hash.hpp"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "rclcpp/dds/sha256.hpp"
#include "rosidl_typesupport_introspection_cpp/field_types.hpp"

namespace rclcpp::dds
{

namespace
{

namespace rti = rosidl_typesupport_introspection_cpp;
using rti::MessageMember;
using rti::MessageMembers;

// FieldType's numbering: the value type, plus 48 for a fixed array, 96 for a
// bounded and 144 for an unbounded sequence.
constexpr uint8_t kNestedType = 1;
// String bounds have value types of their own, separate from the array offsets below, which
// write_field adds on top of whatever value_type_id returns.
constexpr uint8_t kBoundedString = 21;
constexpr uint8_t kBoundedWString = 22;
constexpr uint8_t kArrayOffset = 48;
constexpr uint8_t kBoundedSequenceOffset = 96;
constexpr uint8_t kUnboundedSequenceOffset = 144;

// Valid only for a ROS_TYPE_MESSAGE member: members_ is dereferenced unchecked, so both callers
// test type_id_ first.
const MessageMembers * nested_members(const MessageMember & member)
{
  return static_cast<const MessageMembers *>(member.members_->data);
}

// Gives the id of one element and ignores whether the member is an array or a sequence;
// write_field adds that part. An unlisted type id throws, so no hash is made from a guessed
// number.
uint8_t value_type_id(const MessageMember & member)
{
  switch (member.type_id_) {
    case rti::ROS_TYPE_MESSAGE:
      return kNestedType;
    case rti::ROS_TYPE_INT8:
      return 2;
    case rti::ROS_TYPE_UINT8:
      return 3;
    case rti::ROS_TYPE_INT16:
      return 4;
    case rti::ROS_TYPE_UINT16:
      return 5;
    case rti::ROS_TYPE_INT32:
      return 6;
    case rti::ROS_TYPE_UINT32:
      return 7;
    case rti::ROS_TYPE_INT64:
      return 8;
    case rti::ROS_TYPE_UINT64:
      return 9;
    case rti::ROS_TYPE_FLOAT:
      return 10;
    case rti::ROS_TYPE_DOUBLE:
      return 11;
    case rti::ROS_TYPE_LONG_DOUBLE:
      return 12;
    case rti::ROS_TYPE_CHAR:
      return 13;
    case rti::ROS_TYPE_WCHAR:
      return 14;
    case rti::ROS_TYPE_BOOLEAN:
      return 15;
    case rti::ROS_TYPE_OCTET:
      return 16;
    case rti::ROS_TYPE_STRING:
      // A bound of 0 means unbounded: string<=10 gives 21, a plain string 17.
      return member.string_upper_bound_ > 0 ? kBoundedString : 17;
    case rti::ROS_TYPE_WSTRING:
      return member.string_upper_bound_ > 0 ? kBoundedWString : 18;
    default:
      throw std::invalid_argument(
        "member '" + std::string(member.name_) + "' has introspection type id " +
        std::to_string(member.type_id_) + ", which no type description field type stands for");
  }
}

void write_json_string(std::ostringstream & out, const std::string & text)
{
  // Python's json.dumps with ensure_ascii: names are identifiers, so this
  // only matters for a malformed table, which must still give valid JSON.
  out << '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out << '\\' << c;
    } else if (byte < 0x20 || byte >= 0x7f) {
      static const char kDigits[] = "0123456789abcdef";
      out << "\\u00" << kDigits[byte >> 4] << kDigits[byte & 0x0f];
    } else {
      out << c;
    }
  }
  out << '"';
}

void write_field(std::ostringstream & out, const MessageMember & member)
{
  // The offset goes onto the element's id: int32 is 6, so int32[3] becomes 54 with capacity 3,
  // int32[<=3] becomes 102 with capacity 3, and int32[] becomes 150 with capacity 0.
  uint8_t type_id = value_type_id(member);
  size_t capacity = 0;
  if (member.is_array_) {
    // Tested before array_size_, because a bounded sequence has a size too and would otherwise be
    // numbered as a fixed array.
    if (member.is_upper_bound_) {
      type_id += kBoundedSequenceOffset;
      capacity = member.array_size_;
    } else if (member.array_size_ > 0) {
      type_id += kArrayOffset;
      capacity = member.array_size_;
    } else {
      type_id += kUnboundedSequenceOffset;
    }
  }
  const bool is_string =
    member.type_id_ == rti::ROS_TYPE_STRING || member.type_id_ == rti::ROS_TYPE_WSTRING;
  // Kept apart from the array capacity: three strings of at most 10 characters give type id 69,
  // capacity 3 and string_capacity 10.
  const size_t string_capacity = is_string ? member.string_upper_bound_ : 0;
  // A nested type appears here by name alone; its fields follow in the referenced descriptions.
  // Other members get an empty name.
  const std::string nested =
    member.type_id_ == rti::ROS_TYPE_MESSAGE ? type_description_name(nested_members(member)) : "";
  out << "{\"name\": ";
  write_json_string(out, member.name_);
  // Streamed as an int, since a uint8_t would come out as a character.
  out << ", \"type\": {\"type_id\": " << static_cast<int>(type_id) << ", \"capacity\": " << capacity
      << ", \"string_capacity\": " << string_capacity << ", \"nested_type_name\": ";
  write_json_string(out, nested);
  out << "}}";
}

void write_individual_description(std::ostringstream & out, const MessageMembers * members)
{
  out << "{\"type_name\": ";
  write_json_string(out, type_description_name(members));
  out << ", \"fields\": [";
  // Fields keep the order of the table, so reordering a message's members changes its hash.
  for (uint32_t i = 0; i < members->member_count_; ++i) {
    if (i > 0) {
      out << ", ";
    }
    write_field(out, members->members_[i]);
  }
  out << "]}";
}

// Every type the description refers to, directly or through others, by name
// (the order rosidl lists them in).
std::map<std::string, const MessageMembers *> referenced_types(const MessageMembers * top)
{
  // The map both drops duplicates and sorts by name, which keeps the hash independent of the order
  // in which types are found.
  std::map<std::string, const MessageMembers *> found;
  std::vector<const MessageMembers *> pending = {top};
  while (!pending.empty()) {
    const MessageMembers * members = pending.back();
    pending.pop_back();
    for (uint32_t i = 0; i < members->member_count_; ++i) {
      const MessageMember & member = members->members_[i];
      if (member.type_id_ != rti::ROS_TYPE_MESSAGE) {
        continue;
      }
      const MessageMembers * nested = nested_members(member);
      // Only a name seen for the first time is queued, so a type shared by several messages is
      // walked once and the loop ends.
      if (found.emplace(type_description_name(nested), nested).second) {
        pending.push_back(nested);
      }
    }
  }
  return found;
}

}  // namespace

std::string type_description_name(const MessageMembers * members)
{
  std::string name(members->message_namespace_);
  // Turns geometry_msgs::msg with Point into geometry_msgs/msg/Point. The replacement is one
  // character long, so the search resumes right after the slash.
  for (size_t pos = name.find("::"); pos != std::string::npos; pos = name.find("::", pos + 1)) {
    name.replace(pos, 2, "/");
  }
  return name + "/" + members->message_name_;
}

std::string hashable_type_description(const MessageMembers * members)
{
  // Every space and comma written here goes into the hash; a change of layout alone gives another
  // hash for the same type.
  std::ostringstream out;
  out << "{\"type_description\": ";
  write_individual_description(out, members);
  out << ", \"referenced_type_descriptions\": [";
  bool first = true;
  for (const auto & [name, referenced] : referenced_types(members)) {
    if (!first) {
      out << ", ";
    }
    first = false;
    write_individual_description(out, referenced);
  }
  out << "]}";
  return out.str();
}

std::string rihs01_type_hash(const MessageMembers * members)
{
  // Keyed by the table's address, so a table must stay in place and unchanged once hashed. The
  // lock covers lookup, computation and the copy returned. If the description throws, nothing is
  // stored and the next call tries again.
  static std::mutex mutex;
  static std::map<const MessageMembers *, std::string> known;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = known.find(members);
  if (it == known.end()) {
    it =
      known.emplace(members, "RIHS01_" + to_hex(sha256(hashable_type_description(members)))).first;
  }
  return it->second;
}

}  // namespace rclcpp::dds

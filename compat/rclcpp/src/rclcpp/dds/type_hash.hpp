// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The RIHS01 type hash of a ROS interface type (REP 2011), computed from its
// introspection tables: SHA-256 over the JSON form of its type description
// and every type it refers to, written as rosidl's type description generator
// writes it for hashing (no default values, ", " and ": " separators).
#ifndef RCLCPP__DDS__TYPE_HASH_HPP_
#define RCLCPP__DDS__TYPE_HASH_HPP_

#include <string>

#include "rosidl_typesupport_introspection_cpp/message_introspection.hpp"

namespace rclcpp::dds
{

// `pkg/msg/Type`, the name a type description gives the type.
std::string type_description_name(
  const rosidl_typesupport_introspection_cpp::MessageMembers * members);

// The text the hash is taken over. Throws std::invalid_argument for a member
// of a kind type descriptions have no field type for.
std::string hashable_type_description(
  const rosidl_typesupport_introspection_cpp::MessageMembers * members);

// "RIHS01_" and 64 lower-case hex digits; computed once a type and kept.
std::string rihs01_type_hash(const rosidl_typesupport_introspection_cpp::MessageMembers * members);

}  // namespace rclcpp::dds

#endif  // RCLCPP__DDS__TYPE_HASH_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The user data rmw_cyclonedds_cpp's create_readwrite_qos writes for each distro.
#include "rclcpp/dds/wire_distro.hpp"

#include "rclcpp/dds/type_hash.hpp"

namespace rclcpp::dds
{

std::string endpoint_user_data(
  WireDistro distro, const std::string & extra,
  const rosidl_typesupport_introspection_cpp::MessageMembers * type)
{
  if (distro == WireDistro::humble) {
    return extra;
  }
  return extra + "typehash=" + rihs01_type_hash(type) + ";";
}

}  // namespace rclcpp::dds

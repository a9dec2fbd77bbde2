// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Which ROS 2 distribution's rmw_cyclonedds_cpp this library speaks like: Humble
// (1.3) by default, Jazzy (2.2) when built with COMPAT_WIRE_DISTRO=jazzy. The two
// differ in the gid size on ros_discovery_info and in the type hash each
// endpoint announces in its USER_DATA.
#ifndef RCLCPP__DDS__WIRE_DISTRO_HPP_
#define RCLCPP__DDS__WIRE_DISTRO_HPP_

#include <string>

#include "rosidl_typesupport_introspection_cpp/message_introspection.hpp"

namespace rclcpp::dds
{

enum class WireDistro {
  humble,
  jazzy,
};

#ifdef RCLCPP_COMPAT_WIRE_JAZZY
constexpr WireDistro kWireDistro = WireDistro::jazzy;
#else
constexpr WireDistro kWireDistro = WireDistro::humble;
#endif

// The USER_DATA of an endpoint of type `type`: `extra` (a client or service id,
// or nothing), then for Jazzy "typehash=RIHS01_…;". Humble writes `extra` alone.
std::string endpoint_user_data(
  WireDistro distro, const std::string & extra,
  const rosidl_typesupport_introspection_cpp::MessageMembers * type);

}  // namespace rclcpp::dds

#endif  // RCLCPP__DDS__WIRE_DISTRO_HPP_

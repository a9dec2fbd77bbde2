// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Goal identifiers and the goal status/info messages that actions are described with.
#ifndef RCLCPP_ACTION__TYPES_HPP_
#define RCLCPP_ACTION__TYPES_HPP_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "action_msgs/msg/goal_info.hpp"
#include "action_msgs/msg/goal_status.hpp"
#include "rcl_action/types.h"

namespace rclcpp_action
{

using GoalUUID = std::array<uint8_t, UUID_SIZE>;
using GoalStatus = action_msgs::msg::GoalStatus;
using GoalInfo = action_msgs::msg::GoalInfo;

/// The goal id as hexadecimal digits, one unpadded group per byte (as rclcpp_action prints it).
std::string to_string(const GoalUUID & goal_id);

}  // namespace rclcpp_action

namespace std
{

template <>
struct hash<rclcpp_action::GoalUUID>
{
  size_t operator()(const rclcpp_action::GoalUUID & uuid) const noexcept
  {
    // FNV-1a over the 16 bytes: goal ids are random, any mixing spreads them well.
    size_t result = static_cast<size_t>(1469598103934665603ULL);
    for (const uint8_t byte : uuid) {
      result ^= byte;
      result *= static_cast<size_t>(1099511628211ULL);
    }
    return result;
  }
};

}  // namespace std

#endif  // RCLCPP_ACTION__TYPES_HPP_

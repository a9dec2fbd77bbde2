// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// How a node's time source drives its ROS clock from /clock.
#ifndef RCLCPP__TIME__CLOCK_ACCESS_HPP_
#define RCLCPP__TIME__CLOCK_ACCESS_HPP_

#include <cstdint>

#include "rclcpp/clock.hpp"

namespace rclcpp::detail
{

struct ClockAccess
{
  // The clock reads `ns` until the next update; inactive, it reads system time again.
  static void set_ros_time_override(Clock & clock, bool active, int64_t ns)
  {
    clock.ros_time_ns_.store(ns);
    clock.ros_time_active_.store(active);
  }
};

}  // namespace rclcpp::detail

#endif  // RCLCPP__TIME__CLOCK_ACCESS_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Current time per clock type: CLOCK_REALTIME for system and ROS time, CLOCK_MONOTONIC for
// steady time, as rcl reads them.
#include "rclcpp/clock.hpp"

#include <chrono>

#include "rcl/error_handling.h"
#include "rclcpp/exceptions.hpp"

namespace rclcpp
{

Clock::Clock(rcl_clock_type_t clock_type) : clock_type_(clock_type) {}

Time Clock::now()
{
  using std::chrono::duration_cast;
  using std::chrono::nanoseconds;
  if (clock_type_ == RCL_CLOCK_UNINITIALIZED) {
    rcl_reset_error();
    RCL_SET_ERROR_MSG("Clock is not initialized");
    exceptions::throw_from_rcl_error(RCL_RET_ERROR, "could not get current time stamp");
  }
  if (clock_type_ == RCL_ROS_TIME && ros_time_active_.load()) {
    return Time(ros_time_ns_.load(), clock_type_);
  }
  if (clock_type_ == RCL_STEADY_TIME) {
    return Time(
      duration_cast<nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count(),
      clock_type_);
  }
  return Time(
    duration_cast<nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count(),
    clock_type_);
}

bool Clock::ros_time_is_active() { return clock_type_ == RCL_ROS_TIME && ros_time_active_.load(); }

rcl_clock_type_t Clock::get_clock_type() const noexcept { return clock_type_; }

}  // namespace rclcpp

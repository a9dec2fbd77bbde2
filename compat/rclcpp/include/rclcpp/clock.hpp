// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A source of the current time of one clock type. ROS time reads as system time until the
// node's use_sim_time parameter makes it follow /clock.
#ifndef RCLCPP__CLOCK_HPP_
#define RCLCPP__CLOCK_HPP_

#include <atomic>
#include <cstdint>

#include "rcl/time.h"
#include "rclcpp/macros.hpp"
#include "rclcpp/time.hpp"

namespace rclcpp
{

namespace detail
{
struct ClockAccess;
}  // namespace detail

class Clock
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS(Clock)

  explicit Clock(rcl_clock_type_t clock_type = RCL_SYSTEM_TIME);

  Time now();

  /// True while a ROS-time clock follows /clock (the node's use_sim_time is true).
  bool ros_time_is_active();

  rcl_clock_type_t get_clock_type() const noexcept;

private:
  friend struct detail::ClockAccess;

  rcl_clock_type_t clock_type_;
  std::atomic<bool> ros_time_active_{false};
  std::atomic<int64_t> ros_time_ns_{0};
};

}  // namespace rclcpp

#endif  // RCLCPP__CLOCK_HPP_

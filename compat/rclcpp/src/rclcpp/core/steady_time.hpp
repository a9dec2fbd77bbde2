// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The steady-clock reading timers and the executor schedule by, in nanoseconds.
#ifndef RCLCPP__CORE__STEADY_TIME_HPP_
#define RCLCPP__CORE__STEADY_TIME_HPP_

#include <chrono>
#include <cstdint>

namespace rclcpp::detail
{

inline int64_t steady_now_ns()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
           std::chrono::steady_clock::now().time_since_epoch())
    .count();
}

}  // namespace rclcpp::detail

#endif  // RCLCPP__CORE__STEADY_TIME_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A signed span of time in nanoseconds, convertible to and from std::chrono and
// builtin_interfaces::msg::Duration.
#ifndef RCLCPP__DURATION_HPP_
#define RCLCPP__DURATION_HPP_

#include <chrono>
#include <cstdint>

#include "builtin_interfaces/msg/duration.hpp"
#include "rcl/time.h"
#include "rmw/types.h"

namespace rclcpp
{

// Keeps a span as one signed nanosecond count in rcl_duration_, where the conversions from chrono,
// message and rmw types meet. Chrono and message durations convert implicitly, so either can be
// passed where a Duration is expected; an rcl_duration_t needs an explicit construction.
class Duration
{
public:
  Duration(int32_t seconds, uint32_t nanoseconds);

  explicit Duration(std::chrono::nanoseconds nanoseconds);

  // The cast truncates toward zero, so 1.5 ns becomes 1 ns. Delegation does not recurse, because
  // overload resolution prefers the non-template constructor for an exact
  // std::chrono::nanoseconds.
  template <class Rep, class Period>
  Duration(const std::chrono::duration<Rep, Period> & duration)  // NOLINT(runtime/explicit)
  : Duration(std::chrono::duration_cast<std::chrono::nanoseconds>(duration))
  {
  }

  Duration(const builtin_interfaces::msg::Duration & duration_msg);  // NOLINT(runtime/explicit)

  explicit Duration(const rcl_duration_t & duration);

  Duration(const Duration & rhs);

  virtual ~Duration() = default;

  operator builtin_interfaces::msg::Duration() const;

  Duration & operator=(const Duration & rhs);
  Duration & operator=(const builtin_interfaces::msg::Duration & duration_msg);

  bool operator==(const rclcpp::Duration & rhs) const;
  bool operator!=(const rclcpp::Duration & rhs) const;
  bool operator<(const rclcpp::Duration & rhs) const;
  bool operator<=(const rclcpp::Duration & rhs) const;
  bool operator>=(const rclcpp::Duration & rhs) const;
  bool operator>(const rclcpp::Duration & rhs) const;

  /// Arithmetic throws std::overflow_error / std::underflow_error past the int64 range.
  Duration operator+(const rclcpp::Duration & rhs) const;
  Duration operator-(const rclcpp::Duration & rhs) const;
  Duration operator*(double scale) const;

  rcl_duration_value_t nanoseconds() const;

  static Duration max();

  double seconds() const;

  static Duration from_seconds(double seconds);

  // Takes the raw count by name, since no constructor accepts a single bare integer.
  static Duration from_nanoseconds(rcl_duration_value_t nanoseconds);

  static Duration from_rmw_time(rmw_time_t duration);

  template <class DurationT>
  DurationT to_chrono() const
  {
    // A coarser integral DurationT drops the remainder: 1,999,999 ns reads as 1 in
    // std::chrono::milliseconds.
    return std::chrono::duration_cast<DurationT>(std::chrono::nanoseconds(this->nanoseconds()));
  }

  rmw_time_t to_rmw_time() const;

private:
  // Private, so code outside the class has to supply a value.
  Duration();

  rcl_duration_t rcl_duration_;
};

}  // namespace rclcpp

#endif  // RCLCPP__DURATION_HPP_

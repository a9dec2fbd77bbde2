// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Time points of one clock type; mixing clock types is refused as rclcpp refuses it.
#include "rclcpp/time.hpp"

#include <chrono>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace rclcpp
{

namespace
{

// Holds a time point as a nanosecond count together with its clock type. Comparing or subtracting
// two times first passes check_same_clock, because counts from different clocks have no common
// origin. Shifting a time by a Duration goes through checked_sum, which also refuses a negative
// result, and keeps the time's clock type.
constexpr rcl_time_point_value_t kNanosecondsPerSecond = RCL_S_TO_NS(1);

void check_same_clock(const Time & lhs, const Time & rhs, const char * what)
{
  if (lhs.get_clock_type() != rhs.get_clock_type()) {
    throw std::runtime_error(std::string("can't ") + what + " times with different time sources");
  }
}

rcl_time_point_value_t checked_sum(rcl_time_point_value_t lhs, rcl_duration_value_t rhs)
{
  rcl_time_point_value_t sum = 0;
  if (__builtin_add_overflow(lhs, rhs, &sum)) {
    if (rhs > 0) {
      throw std::overflow_error("addition leads to int64_t overflow");
    }
    throw std::underflow_error("addition leads to int64_t underflow");
  }
  // One second minus two seconds ends here. std::overflow_error and std::underflow_error derive
  // from std::runtime_error, so a handler for the latter catches all three failures.
  if (sum < 0) {
    throw std::runtime_error("cannot store a negative time point in rclcpp::Time");
  }
  return sum;
}

}  // namespace

Time::Time(int32_t seconds, uint32_t nanoseconds, rcl_clock_type_t clock_type)
: rcl_time_{0, clock_type}
{
  // Testing the seconds is enough, as the unsigned nanoseconds can only raise the total.
  if (seconds < 0) {
    throw std::runtime_error("cannot store a negative time point in rclcpp::Time");
  }
  rcl_time_.nanoseconds =
    RCL_S_TO_NS(static_cast<int64_t>(seconds)) + static_cast<int64_t>(nanoseconds);
}

// Takes the count as it is, negative ones included, which is why the conversion to a message
// handles a negative remainder.
Time::Time(int64_t nanoseconds, rcl_clock_type_t clock_type) : rcl_time_{nanoseconds, clock_type} {}

Time::Time(const Time & rhs) = default;

Time::Time(const builtin_interfaces::msg::Time & time_msg, rcl_clock_type_t clock_type)
: Time(time_msg.sec, time_msg.nanosec, clock_type)
{
}

Time::Time(const rcl_time_point_t & time_point) : rcl_time_(time_point) {}

Time::operator builtin_interfaces::msg::Time() const
{
  builtin_interfaces::msg::Time msg;
  const auto split = std::lldiv(rcl_time_.nanoseconds, kNanosecondsPerSecond);
  if (split.rem >= 0) {
    msg.sec = static_cast<int32_t>(split.quot);
    msg.nanosec = static_cast<uint32_t>(split.rem);
  } else {
    // Borrows one second to keep nanosec non-negative: -1 ns becomes sec -1 and nanosec 999999999.
    msg.sec = static_cast<int32_t>(split.quot - 1);
    msg.nanosec = static_cast<uint32_t>(kNanosecondsPerSecond + split.rem);
  }
  return msg;
}

Time & Time::operator=(const Time & rhs) = default;

// The clock type is replaced as well: the new value gets the constructor's default type, not the
// one this object had.
Time & Time::operator=(const builtin_interfaces::msg::Time & time_msg)
{
  *this = Time(time_msg);
  return *this;
}

bool Time::operator==(const Time & rhs) const
{
  // Even a test for equality throws when the clock types differ, and operator!= does too because
  // it calls this one.
  check_same_clock(*this, rhs, "compare");
  return nanoseconds() == rhs.nanoseconds();
}

bool Time::operator!=(const Time & rhs) const { return !(*this == rhs); }

bool Time::operator<(const Time & rhs) const
{
  check_same_clock(*this, rhs, "compare");
  return nanoseconds() < rhs.nanoseconds();
}

bool Time::operator<=(const Time & rhs) const
{
  check_same_clock(*this, rhs, "compare");
  return nanoseconds() <= rhs.nanoseconds();
}

bool Time::operator>=(const Time & rhs) const
{
  check_same_clock(*this, rhs, "compare");
  return nanoseconds() >= rhs.nanoseconds();
}

bool Time::operator>(const Time & rhs) const
{
  check_same_clock(*this, rhs, "compare");
  return nanoseconds() > rhs.nanoseconds();
}

Time Time::operator+(const Duration & rhs) const
{
  return Time(checked_sum(nanoseconds(), rhs.nanoseconds()), get_clock_type());
}

Duration Time::operator-(const Time & rhs) const
{
  check_same_clock(*this, rhs, "subtract");
  rcl_duration_value_t difference = 0;
  // Two non-negative counts cannot overflow here; the check matters when one of them is negative.
  // The difference itself may be negative, since a Duration can be.
  if (__builtin_sub_overflow(nanoseconds(), rhs.nanoseconds(), &difference)) {
    throw std::overflow_error("time subtraction leads to int64_t overflow");
  }
  return Duration::from_nanoseconds(difference);
}

Time Time::operator-(const Duration & rhs) const
{
  // The int64 minimum has no positive counterpart, so it must be refused before the negation
  // below.
  if (rhs.nanoseconds() == std::numeric_limits<rcl_duration_value_t>::min()) {
    throw std::overflow_error("time subtraction leads to int64_t overflow");
  }
  // Subtracts by adding the negated duration, so 5 s minus 2 s is checked_sum(5000000000,
  // -2000000000), with the same range and sign checks as addition.
  return Time(checked_sum(nanoseconds(), -rhs.nanoseconds()), get_clock_type());
}

Time & Time::operator+=(const Duration & rhs)
{
  *this = *this + rhs;
  return *this;
}

Time & Time::operator-=(const Duration & rhs)
{
  *this = *this - rhs;
  return *this;
}

rcl_time_point_value_t Time::nanoseconds() const { return rcl_time_.nanoseconds; }

// Bounded by the 32-bit seconds of a message. It has the default clock type, so comparing it with
// a time of another type throws.
Time Time::max() { return Time(std::numeric_limits<int32_t>::max(), 999999999); }

double Time::seconds() const
{
  return std::chrono::duration<double>(std::chrono::nanoseconds(nanoseconds())).count();
}

rcl_clock_type_t Time::get_clock_type() const { return rcl_time_.clock_type; }

// Lets the duration stand on the left, with the same checks and the clock type of the time.
Time operator+(const rclcpp::Duration & lhs, const rclcpp::Time & rhs) { return rhs + lhs; }

}  // namespace rclcpp

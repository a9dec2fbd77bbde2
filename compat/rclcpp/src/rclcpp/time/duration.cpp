// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Duration arithmetic with the int64 range checks rclcpp makes.
#include "rclcpp/duration.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace rclcpp
{

namespace
{

// Stores a signed count of nanoseconds and converts it to and from messages, rmw times and seconds
// in floating point. Addition, subtraction and scaling check the range and throw instead of
// wrapping, with separate exceptions for the two ends. Conversions to narrower or unsigned forms
// either saturate, as for the message, or refuse, as for negative rmw times. Results are built
// through from_nanoseconds, which sets the count directly.
constexpr rcl_duration_value_t kNanosecondsPerSecond = RCL_S_TO_NS(1);

// A sum can leave the range only when both operands have the same sign, so the sign of rhs tells
// which end was passed: the int64 maximum plus 1 overflows, the minimum plus -1 underflows.
rcl_duration_value_t checked_sum(
  rcl_duration_value_t lhs, rcl_duration_value_t rhs, const char * what)
{
  rcl_duration_value_t sum = 0;
  if (__builtin_add_overflow(lhs, rhs, &sum)) {
    if (rhs > 0) {
      throw std::overflow_error(std::string(what) + " leads to int64_t overflow");
    }
    throw std::underflow_error(std::string(what) + " leads to int64_t underflow");
  }
  return sum;
}

rcl_duration_value_t checked_difference(rcl_duration_value_t lhs, rcl_duration_value_t rhs)
{
  rcl_duration_value_t difference = 0;
  if (__builtin_sub_overflow(lhs, rhs, &difference)) {
    // The signs are reversed compared with checked_sum, since subtracting a negative value moves
    // upwards: 0 minus the int64 minimum is an overflow.
    if (rhs < 0) {
      throw std::overflow_error("duration subtraction leads to int64_t overflow");
    }
    throw std::underflow_error("duration subtraction leads to int64_t underflow");
  }
  return difference;
}

}  // namespace

Duration::Duration() : rcl_duration_{0} {}

// Seconds are widened to 64 bits before the multiplication, so the product and sum fit for all
// arguments. Nanoseconds always count upwards, also for negative seconds: (-1, 500000000) is
// -500000000 ns. Values of a second or more simply carry over.
Duration::Duration(int32_t seconds, uint32_t nanoseconds)
: rcl_duration_{RCL_S_TO_NS(static_cast<int64_t>(seconds)) + static_cast<int64_t>(nanoseconds)}
{
}

Duration::Duration(std::chrono::nanoseconds nanoseconds) : rcl_duration_{nanoseconds.count()} {}

Duration::Duration(const builtin_interfaces::msg::Duration & duration_msg)
: Duration(duration_msg.sec, duration_msg.nanosec)
{
}

Duration::Duration(const rcl_duration_t & duration) : rcl_duration_(duration) {}

Duration::Duration(const Duration & rhs) = default;

Duration::operator builtin_interfaces::msg::Duration() const
{
  builtin_interfaces::msg::Duration msg;
  const auto split = std::lldiv(rcl_duration_.nanoseconds, kNanosecondsPerSecond);
  int64_t seconds = split.quot;
  int64_t nanoseconds = split.rem;
  // lldiv truncates toward zero, but the message's nanosec is unsigned, so a negative remainder
  // borrows one second. For -1.5 s the split is -1 and -500000000, which becomes -2 and 500000000.
  if (nanoseconds < 0) {
    seconds -= 1;
    nanoseconds += kNanosecondsPerSecond;
  }
  // The message holds 32-bit seconds: saturate rather than wrap.
  if (seconds > std::numeric_limits<int32_t>::max()) {
    msg.sec = std::numeric_limits<int32_t>::max();
    // The saturated message equals Duration::max(), the largest time the two fields can express
    // with nanosec below one second.
    msg.nanosec = static_cast<uint32_t>(kNanosecondsPerSecond - 1);
  } else if (seconds < std::numeric_limits<int32_t>::min()) {
    msg.sec = std::numeric_limits<int32_t>::min();
    msg.nanosec = 0;
  } else {
    msg.sec = static_cast<int32_t>(seconds);
    msg.nanosec = static_cast<uint32_t>(nanoseconds);
  }
  return msg;
}

Duration & Duration::operator=(const Duration & rhs) = default;

Duration & Duration::operator=(const builtin_interfaces::msg::Duration & duration_msg)
{
  *this = Duration(duration_msg);
  return *this;
}

bool Duration::operator==(const Duration & rhs) const { return nanoseconds() == rhs.nanoseconds(); }
bool Duration::operator!=(const Duration & rhs) const { return nanoseconds() != rhs.nanoseconds(); }
bool Duration::operator<(const Duration & rhs) const { return nanoseconds() < rhs.nanoseconds(); }
bool Duration::operator<=(const Duration & rhs) const { return nanoseconds() <= rhs.nanoseconds(); }
bool Duration::operator>=(const Duration & rhs) const { return nanoseconds() >= rhs.nanoseconds(); }
bool Duration::operator>(const Duration & rhs) const { return nanoseconds() > rhs.nanoseconds(); }

Duration Duration::operator+(const Duration & rhs) const
{
  return Duration::from_nanoseconds(checked_sum(nanoseconds(), rhs.nanoseconds(), "addition"));
}

Duration Duration::operator-(const Duration & rhs) const
{
  return Duration::from_nanoseconds(checked_difference(nanoseconds(), rhs.nanoseconds()));
}

Duration Duration::operator*(double scale) const
{
  // NaN has to be rejected here: it compares false with both limits below and would reach the
  // integer cast.
  if (!std::isfinite(scale)) {
    throw std::runtime_error("abnormal scale in rclcpp::Duration");
  }
  const long double scaled = static_cast<long double>(nanoseconds()) * scale;
  if (scaled > static_cast<long double>(std::numeric_limits<int64_t>::max())) {
    throw std::overflow_error("duration scaling leads to int64_t overflow");
  }
  if (scaled < static_cast<long double>(std::numeric_limits<int64_t>::min())) {
    throw std::underflow_error("duration scaling leads to int64_t underflow");
  }
  // The cast drops the fraction toward zero: 3 ns times 0.5 gives 1 ns, and -3 ns gives -1 ns.
  return Duration::from_nanoseconds(static_cast<rcl_duration_value_t>(scaled));
}

rcl_duration_value_t Duration::nanoseconds() const { return rcl_duration_.nanoseconds; }

// The limit of the 32-bit message seconds, not of the int64 count; from_rmw_time can return a
// longer duration.
Duration Duration::max() { return Duration(std::numeric_limits<int32_t>::max(), 999999999); }

double Duration::seconds() const
{
  return std::chrono::duration<double>(std::chrono::nanoseconds(nanoseconds())).count();
}

// duration_cast truncates, so parts below a nanosecond are lost: 2.75e-9 s becomes 2 ns.
Duration Duration::from_seconds(double seconds)
{
  return Duration(
    std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
}

Duration Duration::from_nanoseconds(rcl_duration_value_t nanoseconds)
{
  Duration duration;
  duration.rcl_duration_.nanoseconds = nanoseconds;
  return duration;
}

Duration Duration::from_rmw_time(rmw_time_t duration)
{
  constexpr uint64_t kMaxSeconds =
    static_cast<uint64_t>(std::numeric_limits<int64_t>::max() / kNanosecondsPerSecond);
  // Saturating before the multiplication keeps it in range. kMaxSeconds is 9223372036, so the
  // largest value that goes on is 9223372035 s, leaving room for 1854775807 ns; a larger nsec
  // makes checked_sum throw overflow_error.
  if (duration.sec >= kMaxSeconds) {
    return Duration::from_nanoseconds(std::numeric_limits<int64_t>::max());
  }
  return Duration::from_nanoseconds(checked_sum(
    static_cast<int64_t>(duration.sec) * kNanosecondsPerSecond, static_cast<int64_t>(duration.nsec),
    "addition"));
}

rmw_time_t Duration::to_rmw_time() const
{
  // Must come before the casts to unsigned, which would turn a negative count into a huge time.
  // For 2500000000 ns the split below gives 2 s and 500000000 ns.
  if (nanoseconds() < 0) {
    throw std::runtime_error("rmw_time_t cannot be negative");
  }
  rmw_time_t time;
  time.sec = static_cast<uint64_t>(nanoseconds() / kNanosecondsPerSecond);
  time.nsec = static_cast<uint64_t>(nanoseconds() % kNanosecondsPerSecond);
  return time;
}

}  // namespace rclcpp

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Time, Duration and Clock: message conversion, arithmetic limits and clock-type rules.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <stdexcept>
#include <string>

#include "rclcpp/clock.hpp"
#include "rclcpp/duration.hpp"
#include "rclcpp/exceptions.hpp"
#include "rclcpp/time.hpp"

// Pins down Time, Duration and Clock at their edges: negative values split into seconds and
// nanoseconds, results outside the allowed range, and operands from different clocks. Values are
// built from fixed numbers, messages or chrono durations and compared by nanosecond count, by
// message fields or by the exception raised. A Time carries its clock type along, which lets
// comparison and subtraction refuse a mix. Real clocks are read only in the Clock test.
TEST(Time, MessageRoundTripIncludingNegativeNanoseconds)
{
  builtin_interfaces::msg::Time msg;
  msg.sec = 12;
  msg.nanosec = 345;
  const rclcpp::Time time(msg);
  EXPECT_EQ(time.nanoseconds(), 12000000345LL);
  // The message has no field for a clock type, so the conversion assumes ROS time.
  EXPECT_EQ(time.get_clock_type(), RCL_ROS_TIME);
  EXPECT_DOUBLE_EQ(time.seconds(), 12.000000345);
  const builtin_interfaces::msg::Time back = time;
  EXPECT_EQ(back.sec, 12);
  EXPECT_EQ(back.nanosec, 345u);

  // The nanosec field is unsigned, so the seconds round down: -1.5 s becomes -2 s plus 500000000
  // ns.
  const builtin_interfaces::msg::Time before_epoch = rclcpp::Time(-1500000000LL);
  EXPECT_EQ(before_epoch.sec, -2);
  EXPECT_EQ(before_epoch.nanosec, 500000000u);

  // A negative count of nanoseconds was accepted above, but a negative seconds field is refused,
  // both from a message and from the two-argument constructor.
  msg.sec = -1;
  EXPECT_THROW(rclcpp::Time{msg}, std::runtime_error);
  EXPECT_THROW(rclcpp::Time(-1, 0), std::runtime_error);
}

TEST(Time, DifferentClockTypesDoNotMix)
{
  const rclcpp::Time system(10, 0, RCL_SYSTEM_TIME);
  const rclcpp::Time steady(10, 0, RCL_STEADY_TIME);
  try {
    (void)(system < steady);
    FAIL() << "no exception";
  } catch (const std::runtime_error & error) {
    EXPECT_STREQ(error.what(), "can't compare times with different time sources");
  }
  try {
    (void)(system - steady);
    FAIL() << "no exception";
  } catch (const std::runtime_error & error) {
    EXPECT_STREQ(error.what(), "can't subtract times with different time sources");
  }
  // Without a clock argument the two-part constructor gives system time, so this subtraction is
  // allowed: 12 s - 10 s = 2 s.
  EXPECT_EQ((rclcpp::Time(12, 0) - system).nanoseconds(), 2000000000LL);
}

TEST(Time, ArithmeticWithDurationsAndItsLimits)
{
  rclcpp::Time time(1, 0);
  time += rclcpp::Duration(std::chrono::milliseconds(500));
  EXPECT_EQ(time.nanoseconds(), 1500000000LL);
  EXPECT_EQ((time - rclcpp::Duration(1, 0)).nanoseconds(), 500000000LL);
  // A Duration has no clock type, so the sum takes that of the Time, even when the Time is the
  // right operand.
  EXPECT_EQ((rclcpp::Duration(0, 1) + time).get_clock_type(), RCL_SYSTEM_TIME);
  // time is still 1.5 s, so the result would be -0.5 s, and arithmetic refuses a negative time.
  EXPECT_THROW(time - rclcpp::Duration(2, 0), std::runtime_error);
  EXPECT_THROW(
    rclcpp::Time(std::numeric_limits<int64_t>::max()) + rclcpp::Duration(0, 1),
    std::overflow_error);
}

TEST(Duration, ConversionsAndScaling)
{
  EXPECT_EQ(rclcpp::Duration::from_seconds(1.25).nanoseconds(), 1250000000LL);
  EXPECT_EQ(
    rclcpp::Duration(std::chrono::seconds(2)).to_chrono<std::chrono::milliseconds>().count(), 2000);
  EXPECT_EQ((rclcpp::Duration(1, 0) * 0.5).nanoseconds(), 500000000LL);
  // An infinite factor has no nanosecond count, so scaling throws instead of returning a number.
  EXPECT_THROW(
    rclcpp::Duration(1, 0) * std::numeric_limits<double>::infinity(), std::runtime_error);

  // As with Time, the seconds round down: -0.25 s is -1 s plus 750000000 ns, and reading it back
  // gives -250000000 ns.
  const builtin_interfaces::msg::Duration negative =
    rclcpp::Duration::from_nanoseconds(-250000000LL);
  EXPECT_EQ(negative.sec, -1);
  EXPECT_EQ(negative.nanosec, 750000000u);
  EXPECT_EQ(rclcpp::Duration(negative).nanoseconds(), -250000000LL);

  const rmw_time_t rmw = rclcpp::Duration(3, 7).to_rmw_time();
  EXPECT_EQ(rmw.sec, 3u);
  EXPECT_EQ(rmw.nsec, 7u);
  EXPECT_EQ(rclcpp::Duration::from_rmw_time(rmw).nanoseconds(), 3000000007LL);
  // The fields of rmw_time_t are unsigned and cannot hold a negative duration.
  EXPECT_THROW(rclcpp::Duration::from_nanoseconds(-1).to_rmw_time(), std::runtime_error);
}

TEST(Clock, ClockTypesReadTheirSources)
{
  rclcpp::Clock steady(RCL_STEADY_TIME);
  const rclcpp::Time first = steady.now();
  const rclcpp::Time second = steady.now();
  // Two readings in a row may be equal, so only a step backwards counts as a failure.
  EXPECT_LE(first, second);
  EXPECT_EQ(first.get_clock_type(), RCL_STEADY_TIME);

  // ROS time without a /clock source is the system time.
  rclcpp::Clock ros(RCL_ROS_TIME);
  EXPECT_FALSE(ros.ros_time_is_active());
  const auto system_now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  // The two clocks are read one after the other, so the values may differ by up to 1e9 ns, which
  // is one second.
  EXPECT_NEAR(static_cast<double>(ros.now().nanoseconds()), static_cast<double>(system_now), 1e9);
  EXPECT_EQ(rclcpp::Clock().get_clock_type(), RCL_SYSTEM_TIME);

  rclcpp::Clock uninitialized(RCL_CLOCK_UNINITIALIZED);
  // Constructing the clock succeeds; the error appears only when the time is read.
  EXPECT_THROW(uninitialized.now(), rclcpp::exceptions::RCLError);
}

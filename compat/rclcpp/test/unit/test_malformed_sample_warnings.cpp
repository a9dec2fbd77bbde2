// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Warnings about malformed samples: the first at once, then a count per
// interval, so a peer that keeps sending garbage cannot flood the log.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "rclcpp/core/malformed_sample_warnings.hpp"
#include "rclcpp/logger.hpp"
#include "rcutils/logging.h"

using rclcpp::detail::MalformedSampleWarnings;

namespace
{

constexpr int64_t kSecond = 1000000000;

std::vector<std::string> lines;

void record(
  const rcutils_log_location_t *, int severity, const char *, rcutils_time_point_value_t,
  const char * format, va_list * args)
{
  if (severity == RCUTILS_LOG_SEVERITY_WARN) {
    char text[512];
    va_list copy;
    va_copy(copy, *args);
    std::vsnprintf(text, sizeof(text), format, copy);
    va_end(copy);
    lines.push_back(text);
  }
}

class MalformedWarnings : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_EQ(rcutils_logging_initialize(), RCUTILS_RET_OK);
    previous_ = rcutils_logging_get_output_handler();
    rcutils_logging_set_output_handler(record);
    lines.clear();
  }
  void TearDown() override { rcutils_logging_set_output_handler(previous_); }

  rcutils_logging_output_handler_t previous_ = nullptr;
};

}  // namespace

TEST_F(MalformedWarnings, FloodGivesTheFirstSampleThenOneCountPerInterval)
{
  MalformedSampleWarnings warnings(
    rclcpp::get_logger("flood"), "topic '/objects'", std::chrono::seconds(5));
  // 3,000 samples over 12 s, one every 4 ms.
  int admitted = 0;
  for (int64_t i = 0; i < 3000; ++i) {
    admitted += warnings.admit(100 * kSecond + i * 4000000) ? 1 : 0;
  }
  EXPECT_EQ(admitted, 1);
  EXPECT_EQ(
    lines, (std::vector<std::string>{
             "1250 more malformed samples on topic '/objects' in the last 5 s",
             "1250 more malformed samples on topic '/objects' in the last 5 s",
           }));
}

TEST_F(MalformedWarnings, QuietIntervalLetsTheNextSampleThroughAgain)
{
  MalformedSampleWarnings warnings(
    rclcpp::get_logger("quiet"), "service '/exception_handle'", std::chrono::seconds(5));
  EXPECT_TRUE(warnings.admit(10 * kSecond));
  EXPECT_FALSE(warnings.admit(11 * kSecond));
  EXPECT_FALSE(warnings.admit(12 * kSecond));
  // The first sample after the interval ends the count...
  EXPECT_FALSE(warnings.admit(18 * kSecond));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "3 more malformed samples on service '/exception_handle' in the last 8 s");
  // ...and once a whole interval has passed without a count, a sample is shown again.
  EXPECT_TRUE(warnings.admit(30 * kSecond));
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(MalformedWarnings, SamplesCountedAtTheEndAreReportedWhenTheEndpointGoes)
{
  {
    MalformedSampleWarnings warnings(rclcpp::get_logger("end"), "topic '/short'");
    EXPECT_TRUE(warnings.admit());
    EXPECT_FALSE(warnings.admit());
    EXPECT_FALSE(warnings.admit());
    EXPECT_TRUE(lines.empty());
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "2 more malformed samples on topic '/short' in the last 0 s");
}

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Warnings about dropped malformed samples, at most one line per endpoint and
// interval: a peer that keeps sending garbage must not flood the log, and
// what it sent is still counted. Other samples a peer can send without end
// (oversized ones, refused parameter events) are counted the same way.
#ifndef RCLCPP__CORE__MALFORMED_SAMPLE_WARNINGS_HPP_
#define RCLCPP__CORE__MALFORMED_SAMPLE_WARNINGS_HPP_

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "rclcpp/core/steady_time.hpp"
#include "rclcpp/logger.hpp"
#include "rcutils/logging.h"

namespace rclcpp::detail
{

class MalformedSampleWarnings
{
public:
  /// `where` names the endpoint in the count lines: "topic '/chatter'", "service '/add'";
  /// `counted` says what they count, and they are logged at the caller's `severity`
  /// (RCUTILS_LOG_SEVERITY_WARN or _ERROR).
  MalformedSampleWarnings(
    rclcpp::Logger logger, std::string where,
    std::chrono::nanoseconds interval = std::chrono::seconds(5),
    std::string counted = "malformed samples", int severity = RCUTILS_LOG_SEVERITY_WARN);
  /// Logs the count of the samples dropped since the last line, if any.
  ~MalformedSampleWarnings();
  MalformedSampleWarnings(const MalformedSampleWarnings &) = delete;
  MalformedSampleWarnings & operator=(const MalformedSampleWarnings &) = delete;

  /// For one dropped sample: true when the caller is to log its own line for it (the first
  /// one, and the first one after a quiet interval); otherwise the sample is counted, and the
  /// count logged once an interval has passed since the last line.
  bool admit(int64_t now_ns = steady_now_ns());

private:
  void log_count(int64_t now_ns);

  rclcpp::Logger logger_;
  std::string where_;
  int64_t interval_ns_;
  std::string counted_what_;
  int severity_;
  std::mutex mutex_;
  bool logged_ = false;
  int64_t last_line_ns_ = 0;
  uint64_t counted_ = 0;
};

}  // namespace rclcpp::detail

#endif  // RCLCPP__CORE__MALFORMED_SAMPLE_WARNINGS_HPP_

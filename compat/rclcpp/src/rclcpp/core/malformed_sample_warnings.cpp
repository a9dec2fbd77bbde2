// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Rate-limited warnings about malformed samples.
#include "rclcpp/core/malformed_sample_warnings.hpp"

#include <utility>

#include "rclcpp/logging.hpp"

namespace rclcpp::detail
{

// Limits how often repeated bad samples reach the log. The caller asks admit for each one and
// writes its own detailed line on true; on false the sample is counted, and a summary line with
// the count follows once the interval has passed. The destructor writes what is still counted, and
// a mutex guards the shared state.
MalformedSampleWarnings::MalformedSampleWarnings(
  rclcpp::Logger logger, std::string where, std::chrono::nanoseconds interval, std::string counted,
  int severity)
: logger_(std::move(logger)),
  where_(std::move(where)),
  interval_ns_(interval.count()),
  counted_what_(std::move(counted)),
  severity_(severity)
{
}

MalformedSampleWarnings::~MalformedSampleWarnings()
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (counted_ > 0) {
    log_count(steady_now_ns());
  }
}

bool MalformedSampleWarnings::admit(int64_t now_ns)
{
  std::lock_guard<std::mutex> lock(mutex_);
  const bool interval_passed = now_ns - last_line_ns_ >= interval_ns_;
  // With a 5 s interval and samples at 0, 1, 2 and 6 s, the first is admitted, the others are
  // counted, and the one at 6 s triggers "3 more ... in the last 6 s". One at 12 s finds nothing
  // counted and is admitted again.
  if (!logged_ || (counted_ == 0 && interval_passed)) {
    logged_ = true;
    last_line_ns_ = now_ns;
    return true;
  }
  ++counted_;
  if (interval_passed) {
    log_count(now_ns);
  }
  return false;
}

// The caller must hold mutex_, as this reads and resets the count.
void MalformedSampleWarnings::log_count(int64_t now_ns)
{
  // Adding half a second rounds to the nearest second: 6.4 s prints as 6 and 6.5 s as 7.
  const int64_t seconds = (now_ns - last_line_ns_ + 500000000) / 1000000000;
  const auto count = static_cast<unsigned long long>(counted_);  // NOLINT(runtime/int)
  const auto span = static_cast<long long>(seconds);             // NOLINT(runtime/int)
  if (severity_ >= RCUTILS_LOG_SEVERITY_ERROR) {
    RCLCPP_ERROR(
      logger_, "%llu more %s on %s in the last %lld s", count, counted_what_.c_str(),
      where_.c_str(), span);
  } else {
    RCLCPP_WARN(
      logger_, "%llu more %s on %s in the last %lld s", count, counted_what_.c_str(),
      where_.c_str(), span);
  }
  counted_ = 0;
  last_line_ns_ = now_ns;
}

}  // namespace rclcpp::detail

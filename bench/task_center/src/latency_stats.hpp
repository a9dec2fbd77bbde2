// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Order statistics of a set of measured durations, in milliseconds.
#ifndef LATENCY_STATS_HPP_
#define LATENCY_STATS_HPP_

#include <chrono>
#include <vector>

namespace task_center_bench
{

struct LatencySummary
{
  std::size_t count = 0;
  double min_ms = 0.0;
  double median_ms = 0.0;
  double p90_ms = 0.0;
  double p99_ms = 0.0;
  double max_ms = 0.0;
};

// Median of the middle one or two values; p90 and p99 by nearest rank.
// Throws std::invalid_argument for an empty set.
LatencySummary Summarize(std::vector<std::chrono::nanoseconds> samples);

}  // namespace task_center_bench

#endif  // LATENCY_STATS_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "latency_stats.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace task_center_bench
{

namespace
{

double Ms(std::chrono::nanoseconds d)
{
  return std::chrono::duration<double, std::milli>(d).count();
}

// Smallest value with at least `percent` % of the samples at or below it.
double NearestRank(const std::vector<std::chrono::nanoseconds> & sorted, double percent)
{
  const auto rank =
    static_cast<std::size_t>(std::ceil(percent / 100.0 * static_cast<double>(sorted.size())));
  return Ms(sorted[std::max<std::size_t>(rank, 1) - 1]);
}

}  // namespace

LatencySummary Summarize(std::vector<std::chrono::nanoseconds> samples)
{
  if (samples.empty()) {
    throw std::invalid_argument("no latency samples to summarize");
  }
  std::sort(samples.begin(), samples.end());
  const std::size_t n = samples.size();
  LatencySummary summary;
  summary.count = n;
  summary.min_ms = Ms(samples.front());
  summary.max_ms = Ms(samples.back());
  summary.median_ms =
    n % 2 == 1 ? Ms(samples[n / 2]) : (Ms(samples[n / 2 - 1]) + Ms(samples[n / 2])) / 2.0;
  summary.p90_ms = NearestRank(samples, 90.0);
  summary.p99_ms = NearestRank(samples, 99.0);
  return summary;
}

}  // namespace task_center_bench

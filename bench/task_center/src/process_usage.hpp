// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// What a running process costs, read from /proc: CPU time spent so far,
// resident memory and thread count, so a bench can difference two samples.
#ifndef PROCESS_USAGE_HPP_
#define PROCESS_USAGE_HPP_

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace task_center_bench
{

struct ProcessSample
{
  std::chrono::steady_clock::time_point at;
  double cpu_seconds = 0.0;     // utime + stime, in clock ticks (10 ms here)
  double on_cpu_seconds = 0.0;  // run time of the live threads (schedstat, ns)
  int64_t rss_kib = 0;          // VmRSS
  int64_t threads = 0;
};

// Throws std::runtime_error naming the file when the process is gone or the
// file cannot be parsed.
ProcessSample SampleProcess(pid_t pid);

// CPU use between two samples in percent of one core, from the threads' run
// time: an idle node uses a few ticks in ten seconds, too few to compare.
// Threads that end between the samples are not counted.
double CpuPercent(const ProcessSample & first, const ProcessSample & last);
// The same from utime + stime, which also hold the time of ended threads.
double StatCpuPercent(const ProcessSample & first, const ProcessSample & last);

}  // namespace task_center_bench

#endif  // PROCESS_USAGE_HPP_

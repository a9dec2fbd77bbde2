// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// SIGINT and SIGTERM for a verb that reacts to them itself (send-goal cancels
// its goal on the first Ctrl-C) instead of through rclcpp's handlers, which
// shut the context down at once. The signals are blocked in every thread and
// taken by sigwait on a thread of the watch's own: no work in signal context.
#ifndef STOP_SIGNAL_WATCH_HPP_
#define STOP_SIGNAL_WATCH_HPP_

#include <atomic>
#include <thread>

namespace vantrelo_arm_tools
{

// Blocks SIGINT and SIGTERM in the calling thread and in every thread it
// starts later; call before ROS starts its threads. Until a StopSignalWatch
// takes them they stay pending, so none is lost.
void hold_stop_signals();

class StopSignalWatch
{
public:
  StopSignalWatch();
  ~StopSignalWatch();

  StopSignalWatch(const StopSignalWatch &) = delete;
  StopSignalWatch & operator=(const StopSignalWatch &) = delete;

  // SIGINTs taken so far.
  int interrupts() const { return interrupts_; }
  // A SIGTERM came.
  bool terminated() const { return terminated_; }

private:
  void watch();

  std::atomic<int> interrupts_{0};
  std::atomic<bool> terminated_{false};
  std::atomic<bool> leaving_{false};
  std::thread thread_;
};

}  // namespace vantrelo_arm_tools

#endif  // STOP_SIGNAL_WATCH_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// SIGINT, SIGTERM and SIGHUP as stop requests from the first moment of the
// process on, taken by a thread of their own rather than by a signal handler.
#ifndef ARM_TASK_CENTER__STOP_SIGNALS_HPP_
#define ARM_TASK_CENTER__STOP_SIGNALS_HPP_

#include <atomic>
#include <thread>

namespace vantrelo_arm
{

// First thing in main, while the process has a single thread: blocks the three
// signals, so that every thread started from here on (rclcpp's, Cyclone DDS's,
// the executor's, the tasks') leaves them to the watcher below.
void HoldStopSignals();

// Once rclcpp::init has run (without rclcpp's own signal handlers): waits for
// the held signals and shuts the default context down on each, as rclcpp's
// handlers would, logging the same "signal_handler(signum=N)" line. A signal
// held since start-up is acted on as soon as the watcher starts. Taking them in
// a plain thread keeps the logging and the shutdown out of signal context,
// where rclcpp's own handler can deadlock on the logger's lock or in malloc.
// Further signals while the process stops change nothing, so they cannot cut
// a task's halt and result short.
class StopSignalWatcher
{
public:
  StopSignalWatcher();
  ~StopSignalWatcher();
  StopSignalWatcher(const StopSignalWatcher &) = delete;
  StopSignalWatcher & operator=(const StopSignalWatcher &) = delete;

private:
  void Watch();

  std::atomic<bool> leaving_{false};
  std::thread thread_;
};

}  // namespace vantrelo_arm

#endif  // ARM_TASK_CENTER__STOP_SIGNALS_HPP_

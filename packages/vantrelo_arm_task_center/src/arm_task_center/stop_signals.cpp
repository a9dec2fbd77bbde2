// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Before rclcpp::init (libraries loading, arguments parsed) the default action
// of SIGINT and SIGTERM ends the process with 130 or 143, and SIGHUP (the
// controlling terminal or session went away) ends it in the middle of a task,
// without halting the tree: all three are blocked from the start and taken
// here. rclcpp's own handlers are not installed: they log from signal context,
// which deadlocks when the signal lands while another thread holds the
// logger's lock or is inside malloc (seen on Humble and Jazzy).
#include "stop_signals.hpp"

#include <pthread.h>
#include <signal.h>

#include <rclcpp/rclcpp.hpp>

namespace vantrelo_arm
{

namespace
{

sigset_t StopSignalSet()
{
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  // Started with SIGHUP ignored (nohup), the process keeps ignoring it: an
  // ignored signal is discarded, blocked or not, and never reaches sigwait.
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

void HoldStopSignals()
{
  const sigset_t stop = StopSignalSet();
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  // A program started in the background of a non-interactive shell inherits
  // SIGINT ignored, and an ignored signal never reaches sigwait; rclcpp's
  // handlers replaced that disposition too. Blocked, the default action
  // cannot end the process.
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
}

StopSignalWatcher::StopSignalWatcher() : thread_([this] { Watch(); }) {}

StopSignalWatcher::~StopSignalWatcher()
{
  leaving_ = true;
  // Aimed at the watcher thread, where it is taken by sigwait like any other.
  pthread_kill(thread_.native_handle(), SIGTERM);
  thread_.join();
}

void StopSignalWatcher::Watch()
{
  const sigset_t stop = StopSignalSet();
  for (;;) {
    int signal_number = 0;
    if (sigwait(&stop, &signal_number) != 0) {
      continue;
    }
    if (leaving_) {
      return;
    }
    RCLCPP_INFO(rclcpp::get_logger("rclcpp"), "signal_handler(signum=%d)", signal_number);
    rclcpp::shutdown(nullptr, "signal handler");
  }
}

}  // namespace vantrelo_arm

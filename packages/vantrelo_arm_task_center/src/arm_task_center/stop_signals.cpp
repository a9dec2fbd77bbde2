// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// rclcpp turns SIGINT and SIGTERM into a shutdown of its context, but only
// from the end of rclcpp::init on; before that (libraries loading, arguments
// parsed) their default action ends the process with 130 or 143. It leaves
// SIGHUP (the controlling terminal or session went away) at its default, which
// ends the process in the middle of a task, without halting the tree. Only
// plain POSIX calls here, so this works the same over any rclcpp.
#include "stop_signals.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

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
  sigaddset(&set, SIGHUP);
  return set;
}

// SIGHUP asks for the same stop as SIGTERM, through rclcpp's own path. SIGINT
// and SIGTERM arrive here when rclcpp's handler chains to it, and once
// rclcpp::shutdown has put this handler back: the process is then already
// stopping, and a further request must not cut its teardown (a task's halt
// and result) short, as the default action would.
extern "C" void OnStopSignal(int signal_number)
{
  if (signal_number == SIGHUP) {
    const int saved_errno = errno;
    kill(getpid(), SIGTERM);
    errno = saved_errno;
  }
}

}  // namespace

void HoldStopSignals()
{
  const sigset_t stop = StopSignalSet();
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  struct sigaction action
  {
  };
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // Started with SIGHUP ignored (nohup), the process keeps ignoring it.
  struct sigaction hangup
  {
  };
  if (sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler != SIG_IGN) {
    sigaction(SIGHUP, &action, nullptr);
  }
}

void ReleaseStopSignals()
{
  const sigset_t stop = StopSignalSet();
  pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
}

}  // namespace vantrelo_arm

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "stop_signal_watch.hpp"

#include <pthread.h>
#include <signal.h>

namespace vantrelo_arm_tools
{
namespace
{

sigset_t stop_signal_set()
{
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

void hold_stop_signals()
{
  const sigset_t stop = stop_signal_set();
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  // Started in the background of a non-interactive shell, armctl inherits
  // SIGINT ignored, and an ignored signal never reaches sigwait. Blocked, the
  // default action cannot end the process.
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
}

StopSignalWatch::StopSignalWatch() : thread_([this] { watch(); }) {}

StopSignalWatch::~StopSignalWatch()
{
  leaving_ = true;
  // Aimed at the watch's thread, where sigwait takes it like any other.
  pthread_kill(thread_.native_handle(), SIGTERM);
  thread_.join();
}

void StopSignalWatch::watch()
{
  const sigset_t stop = stop_signal_set();
  while (true) {
    int signal_number = 0;
    if (sigwait(&stop, &signal_number) != 0) {
      continue;
    }
    if (leaving_) {
      return;
    }
    if (signal_number == SIGINT) {
      ++interrupts_;
    } else {
      terminated_ = true;
    }
  }
}

}  // namespace vantrelo_arm_tools

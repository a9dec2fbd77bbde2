// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "task_threads.hpp"

#include <condition_variable>
#include <mutex>

namespace vantrelo_arm
{

namespace
{

struct Registry
{
  std::mutex mutex;
  std::condition_variable all_finished;
  int running = 0;
};

Registry & TheRegistry()
{
  // Built on first use, which C++ makes safe even when several threads get here at once.
  static Registry registry;
  return registry;
}

}  // namespace

void TaskThreads::Started()
{
  // Call this before the thread is launched; otherwise WaitAllFinished could see zero while a task
  // is about to run.
  std::lock_guard<std::mutex> lock(TheRegistry().mutex);
  ++TheRegistry().running;
}

void TaskThreads::Finished()
{
  Registry & registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  if (--registry.running == 0) {
    // Notifying under the lock means a waiter cannot return before this call is done.
    registry.all_finished.notify_all();
  }
}

bool TaskThreads::WaitAllFinished(std::chrono::milliseconds timeout)
{
  Registry & registry = TheRegistry();
  std::unique_lock<std::mutex> lock(registry.mutex);
  return registry.all_finished.wait_for(lock, timeout, [&] { return registry.running == 0; });
}

}  // namespace vantrelo_arm

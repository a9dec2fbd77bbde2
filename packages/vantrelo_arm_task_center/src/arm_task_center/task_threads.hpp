// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Book-keeping of the detached task threads, so that the process entry can
// let a run that is still ending finish before the process exits.
#ifndef ARM_TASK_CENTER__TASK_THREADS_HPP_
#define ARM_TASK_CENTER__TASK_THREADS_HPP_

#include <chrono>

namespace vantrelo_arm
{

class TaskThreads
{
public:
  static void Started();
  static void Finished();
  // Waits until no task thread is left or `timeout` has passed; true if none is left.
  static bool WaitAllFinished(std::chrono::milliseconds timeout);
};

}  // namespace vantrelo_arm

#endif  // ARM_TASK_CENTER__TASK_THREADS_HPP_

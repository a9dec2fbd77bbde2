// Book-keeping of the detached task threads, so that the process entry can
// let a run that is still ending finish before the process exits.
#pragma once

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

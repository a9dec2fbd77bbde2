// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// Lets a node cut short the sleep between two ticks of its tree.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace BT
{

class WakeUpSignal
{
public:
  // True if the signal came before the timeout; the signal is consumed.
  bool waitFor(std::chrono::microseconds tm)
  {
    std::unique_lock<std::mutex> lk(mutex_);
    auto res = cv_.wait_for(lk, tm, [this] { return ready_; });
    ready_ = false;
    return res;
  }

  void emitSignal()
  {
    {
      std::scoped_lock lk(mutex_);
      ready_ = true;
    }
    cv_.notify_all();
  }

private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool ready_ = false;
};

}  // namespace BT

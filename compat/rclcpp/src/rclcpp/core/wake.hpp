// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// How ready entities wake an executor: the executor owns a Waker (the lock its
// threads scan under, and their condition variable); each callback group has a
// WakeTarget naming the Waker of the executor serving it, if any.
#ifndef RCLCPP__CORE__WAKE_HPP_
#define RCLCPP__CORE__WAKE_HPP_

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace rclcpp::detail
{

class Waker
{
public:
  // Executor threads scan and wait under this lock.
  std::mutex mutex;
  std::condition_variable cv;
  // Bumped by every wake, so a thread that scanned found nothing and then
  // waits cannot miss a wake that came in between.
  uint64_t generation = 0;

  void wake_one()
  {
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++generation;
    }
    cv.notify_one();
  }

  void wake_all()
  {
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++generation;
    }
    cv.notify_all();
  }
};

class WakeTarget
{
public:
  void set(const std::weak_ptr<Waker> & waker)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    waker_ = waker;
  }

  void wake() const
  {
    std::shared_ptr<Waker> waker;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      waker = waker_.lock();
    }
    if (waker) {
      waker->wake_one();
    }
  }

private:
  mutable std::mutex mutex_;
  std::weak_ptr<Waker> waker_;
};

}  // namespace rclcpp::detail

#endif  // RCLCPP__CORE__WAKE_HPP_

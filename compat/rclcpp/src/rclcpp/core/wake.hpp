// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// How ready entities wake an executor: the executor owns a Waker (the lock its
// threads scan under, and where they wait); each callback group has a
// WakeTarget naming the Waker of the executor serving it, if any.
//
// An idle executor's threads wait in three ways, so that a wake rouses one
// thread, not all: at most one leader waits with a timeout (the next timer or
// the caller's deadline), the others, followers, wait without one, and at most
// one thread may poll for a short while before it blocks (ExecutorCore
// decides when), which sees a wake at once. A wake notifies a follower, so the
// leader's timed wait is left alone, else the leader; none while a thread
// notified before has not yet woken (it will scan after this wake too).
#ifndef RCLCPP__CORE__WAKE_HPP_
#define RCLCPP__CORE__WAKE_HPP_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>

namespace rclcpp::detail
{

class Waker
{
public:
  // Executor threads scan and wait under this lock.
  std::mutex mutex;
  std::condition_variable leader_cv;
  std::condition_variable follower_cv;
  // Bumped (under the lock) by every wake, so a thread that scanned, found
  // nothing and then waits cannot miss a wake that came in between; atomic so
  // that a polling thread can watch it without the lock.
  std::atomic<uint64_t> generation{0};

  // Guarded by `mutex`.
  bool leader_waiting = false;
  // When the waiting leader wakes by itself (steady clock, ns).
  int64_t leader_wake_ns = std::numeric_limits<int64_t>::max();
  // Set to make the waiting leader look at the timers again.
  bool leader_recheck = false;
  size_t followers_waiting = 0;
  bool polling = false;

  // Threads notified that have not yet left their wait: each will scan
  // after the wakes that came since, so a further wake needs no notify.
  // Every thread leaving a wait takes one (whichever thread it was meant for)
  // and a waiting thread leaves while there is one, so none is left over.
  size_t wakes_pending = 0;

  void wake_one()
  {
    std::unique_lock<std::mutex> lock(mutex);
    wake_one_locked(lock);
  }

  // Under the lock, which it releases before notifying.
  void wake_one_locked(std::unique_lock<std::mutex> & lock)
  {
    generation.fetch_add(1, std::memory_order_release);
    std::condition_variable * cv = nullptr;
    // A polling thread sees the wake without one; a waiting thread is still
    // notified, as the poller may have lost its processor for a time slice.
    if (wakes_pending == 0) {
      if (followers_waiting > 0) {
        cv = &follower_cv;
      } else if (leader_waiting) {
        cv = &leader_cv;
      }
    }
    if (cv) {
      ++wakes_pending;
    }
    lock.unlock();
    if (cv) {
      cv->notify_one();
    }
  }

  // Under the lock, as a thread leaves its wait.
  void left_wait()
  {
    if (wakes_pending > 0) {
      --wakes_pending;
    }
  }

  void wake_all()
  {
    {
      std::lock_guard<std::mutex> lock(mutex);
      generation.fetch_add(1, std::memory_order_release);
    }
    leader_cv.notify_all();
    follower_cv.notify_all();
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

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// One-shot timers served by a single thread: nodes that wait for a duration
// use them to wake their tree up when the time has come.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace BT
{

template <typename ClockT = std::chrono::steady_clock>
class TimerQueue
{
public:
  TimerQueue() : thread_([this] { run(); }) {}

  TimerQueue(const TimerQueue&) = delete;
  TimerQueue& operator=(const TimerQueue&) = delete;

  ~TimerQueue()
  {
    {
      std::scoped_lock lock(mutex_);
      finish_ = true;
    }
    cv_.notify_all();
    thread_.join();
    // Pending handlers are told they were aborted.
    for(auto& [deadline, item] : items_)
    {
      item.handler(true);
    }
  }

  // Calls handler(false) after `delay`, or handler(true) when cancelled.
  uint64_t add(std::chrono::milliseconds delay, std::function<void(bool)> handler)
  {
    uint64_t id;
    {
      std::scoped_lock lock(mutex_);
      id = ++id_counter_;
      items_.insert({ ClockT::now() + delay, Item{ id, std::move(handler) } });
    }
    cv_.notify_all();
    return id;
  }

  // Returns the number of timers cancelled (0 or 1).
  size_t cancel(uint64_t id)
  {
    std::function<void(bool)> handler;
    {
      std::scoped_lock lock(mutex_);
      for(auto it = items_.begin(); it != items_.end(); ++it)
      {
        if(it->second.id == id)
        {
          handler = std::move(it->second.handler);
          items_.erase(it);
          break;
        }
      }
    }
    if(handler)
    {
      handler(true);
      return 1;
    }
    return 0;
  }

  size_t cancelAll()
  {
    std::multimap<typename ClockT::time_point, Item> cancelled;
    {
      std::scoped_lock lock(mutex_);
      cancelled.swap(items_);
    }
    for(auto& [deadline, item] : cancelled)
    {
      item.handler(true);
    }
    return cancelled.size();
  }

private:
  struct Item
  {
    uint64_t id;
    std::function<void(bool)> handler;
  };

  void run()
  {
    std::unique_lock<std::mutex> lock(mutex_);
    while(!finish_)
    {
      if(items_.empty())
      {
        cv_.wait(lock);
        continue;
      }
      auto first = items_.begin();
      // A copy: cancel() may erase the item while the wait has the lock
      // released, and the wait reads its deadline again when it wakes up.
      const typename ClockT::time_point deadline = first->first;
      if(ClockT::now() < deadline)
      {
        cv_.wait_until(lock, deadline);
        continue;
      }
      auto handler = std::move(first->second.handler);
      items_.erase(first);
      lock.unlock();
      handler(false);
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::multimap<typename ClockT::time_point, Item> items_;
  uint64_t id_counter_ = 0;
  bool finish_ = false;
  std::thread thread_;
};

}  // namespace BT

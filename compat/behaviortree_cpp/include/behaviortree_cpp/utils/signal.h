// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// A minimal observer list: subscribers stay registered for as long as they
// hold the returned handle.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace BT
{

class TreeNode;

template <typename... CallableArgs>
class Signal
{
public:
  using CallableFunction = std::function<void(CallableArgs...)>;
  using Subscriber = std::shared_ptr<CallableFunction>;

  void notify(CallableArgs... args)
  {
    // Called on every status change: the usual one or two subscribers are
    // collected without allocating.
    constexpr size_t kInline = 4;
    Subscriber inline_subs[kInline];
    size_t inline_count = 0;
    std::vector<Subscriber> more;
    {
      std::scoped_lock lock(mutex_);
      if(subscribers_.empty())
      {
        return;
      }
      for(size_t i = 0; i < subscribers_.size();)
      {
        if(auto sub = subscribers_[i].lock())
        {
          if(inline_count < kInline)
          {
            inline_subs[inline_count++] = std::move(sub);
          }
          else
          {
            more.push_back(std::move(sub));
          }
          ++i;
        }
        else
        {
          subscribers_[i] = subscribers_.back();
          subscribers_.pop_back();
        }
      }
      subscribed_ = !subscribers_.empty();
    }
    for(size_t i = 0; i < inline_count; i++)
    {
      (*inline_subs[i])(args...);
    }
    for(const auto& sub : more)
    {
      (*sub)(args...);
    }
  }

  Subscriber subscribe(CallableFunction func)
  {
    Subscriber sub = std::make_shared<CallableFunction>(std::move(func));
    std::scoped_lock lock(mutex_);
    subscribers_.emplace_back(sub);
    subscribed_ = true;
    return sub;
  }

private:
  // BehaviorTree.CPP's Signal has no such member: only the node that owns the
  // signal asks, to skip preparing the arguments of a notify nobody hears.
  friend class TreeNode;
  bool hasSubscribers() const
  {
    return subscribed_.load(std::memory_order_relaxed);
  }

  std::mutex mutex_;
  std::vector<std::weak_ptr<CallableFunction>> subscribers_;
  std::atomic_bool subscribed_{ false };
};

}  // namespace BT

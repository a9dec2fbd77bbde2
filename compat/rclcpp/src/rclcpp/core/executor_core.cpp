// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// ExecutorCore: a scan over the nodes' groups under one lock. A mutually
// exclusive group is claimed for the length of one callback; callbacks always
// run outside the lock, on the executor's threads. Idle threads wait as
// wake.hpp describes: one wake rouses one thread.
#include "rclcpp/core/executor_core.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "rclcpp/core/callback_group_access.hpp"
#include "rclcpp/core/context_access.hpp"
#include "rclcpp/core/steady_time.hpp"

namespace rclcpp::detail
{

namespace
{

// One round of polling: a moment of the processor's wait hint, then the
// processor to any other thread that is ready to run on it (on a busy machine
// that may well be the thread that brings the work: a poll that kept the
// processor would delay it by a whole time slice).
inline void poll_pause()
{
  for (int i = 0; i < 16; ++i) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
  }
  std::this_thread::yield();
}

}  // namespace

// Picks ready callbacks from the added nodes and runs one per run_one() call. run_one() holds the
// waker's mutex while claim_locked() scans the groups, unlocks to run the claimed callback, and
// otherwise sleeps on the waker until a wake, a timer deadline or its own deadline. That mutex
// guards the node list, the cancel flag, the scan position and the groups' executing flags. Nodes
// are held weakly and are associated with this waker before they join the list.
ExecutorCore::ExecutorCore(Context::SharedPtr context)
: context_(std::move(context)), waker_(std::make_shared<Waker>())
{
  ContextAccess::add_waker(context_.get(), waker_);
}

ExecutorCore::~ExecutorCore()
{
  std::vector<std::weak_ptr<NodeCore>> nodes;
  {
    std::lock_guard<std::mutex> lock(waker_->mutex);
    nodes.swap(nodes_);
  }
  // The pointer from lock() may turn out to be the last one, so nodes are released here, after the
  // mutex is free.
  for (auto & weak : nodes) {
    if (auto node = weak.lock()) {
      node->dissociate();
    }
  }
}

void ExecutorCore::add_node(
  const std::shared_ptr<NodeCore> & node, const char * fully_qualified_name)
{
  // associate() comes first and refuses a node that already has an executor, so a refused node
  // never enters nodes_.
  if (!node->associate(waker_)) {
    throw std::runtime_error(
      std::string("Node '") + fully_qualified_name + "' has already been added to an executor.");
  }
  {
    std::lock_guard<std::mutex> lock(waker_->mutex);
    nodes_.push_back(node);
  }
  waker_->wake_all();
}

void ExecutorCore::remove_node(const std::shared_ptr<NodeCore> & node)
{
  {
    std::lock_guard<std::mutex> lock(waker_->mutex);
    const auto before = nodes_.size();
    // Comparing owners needs no lock() of the weak pointers, so no reference
    // is dropped under this lock.
    nodes_.erase(
      std::remove_if(
        nodes_.begin(), nodes_.end(),
        [&node](const std::weak_ptr<NodeCore> & weak) {
          // Two pointers share an owner when neither orders before the other.
          return weak.expired() || (!weak.owner_before(node) && !node.owner_before(weak));
        }),
      nodes_.end());
    if (before == nodes_.size()) {
      throw std::runtime_error("Node needs to be associated with this executor.");
    }
  }
  node->dissociate();
  waker_->wake_all();
}

bool ExecutorCore::stopped() const
{
  std::lock_guard<std::mutex> lock(waker_->mutex);
  return cancel_requested_ || !context_->is_valid();
}

void ExecutorCore::cancel()
{
  {
    std::lock_guard<std::mutex> lock(waker_->mutex);
    cancel_requested_ = true;
  }
  waker_->wake_all();
}

void ExecutorCore::reset_cancel()
{
  std::lock_guard<std::mutex> lock(waker_->mutex);
  cancel_requested_ = false;
}

bool ExecutorCore::claim_locked(
  int64_t now_ns, Candidate & claimed, bool & more, int64_t & next_due_ns,
  std::vector<Candidate> & held, std::vector<std::shared_ptr<NodeCore>> & held_nodes)
{
  std::vector<std::shared_ptr<Executable>> executables;
  for (auto it = nodes_.begin(); it != nodes_.end();) {
    auto node = it->lock();
    if (!node) {
      it = nodes_.erase(it);
      continue;
    }
    for (auto & group : node->executor_groups()) {
      executables.clear();
      CallbackGroupAccess::collect(*group, executables);
      for (auto & executable : executables) {
        held.push_back(Candidate{group, std::move(executable)});
      }
    }
    held_nodes.push_back(std::move(node));
    ++it;
  }

  bool found = false;
  more = false;
  const size_t n = held.size();
  for (size_t k = 0; k < n; ++k) {
    const size_t index = (scan_start_ + k) % n;
    Candidate & candidate = held[index];
    CallbackGroup & group = *candidate.group;
    const bool exclusive = group.type() == CallbackGroupType::MutuallyExclusive;
    if (exclusive && CallbackGroupAccess::executing(group)) {
      continue;
    }
    if (!found) {
      if (candidate.executable->try_claim(now_ns)) {
        found = true;
        claimed = candidate;
        if (exclusive) {
          CallbackGroupAccess::executing(group) = true;
        }
        scan_start_ = index + 1;
      }
    } else if (!more && candidate.executable->is_ready(now_ns)) {
      const bool blocked = exclusive && candidate.group == claimed.group;
      more = !blocked;
    }
  }
  // The timers some thread must wait for: those of the groups that are free
  // once the claimed callback runs.
  next_due_ns = std::numeric_limits<int64_t>::max();
  for (const Candidate & candidate : held) {
    CallbackGroup & group = *candidate.group;
    if (
      group.type() == CallbackGroupType::MutuallyExclusive &&
      CallbackGroupAccess::executing(group)) {
      continue;
    }
    next_due_ns = std::min(next_due_ns, candidate.executable->due_ns());
  }
  return found;
}

bool ExecutorCore::run_one(std::optional<std::chrono::steady_clock::time_point> deadline)
{
  constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
  const int64_t deadline_ns =
    deadline
      ? std::chrono::duration_cast<std::chrono::nanoseconds>(deadline->time_since_epoch()).count()
      : kNever;
  bool polled = false;
  std::unique_lock<std::mutex> lock(waker_->mutex);
  for (;;) {
    if (cancel_requested_ || !context_->is_valid()) {
      return false;
    }
    Candidate claimed;
    bool more = false;
    int64_t next_due_ns = 0;
    std::vector<Candidate> held;
    std::vector<std::shared_ptr<NodeCore>> held_nodes;
    const uint64_t generation = waker_->generation.load(std::memory_order_acquire);
    const int64_t now_ns = steady_now_ns();
    const bool found = claim_locked(now_ns, claimed, more, next_due_ns, held, held_nodes);
    if (found) {
      // Another thread should look when more is ready, and one must take over
      // the wait for the timers when none waits for them while this runs.
      const bool timers_unwatched = !waker_->leader_waiting && next_due_ns != kNever;
      if (more || timers_unwatched) {
        waker_->wake_one_locked(lock);
      } else {
        lock.unlock();
      }
      held.clear();
      held_nodes.clear();
      if (yield_before_execute) {
        std::this_thread::yield();
      }
      struct Release
      {
        ExecutorCore & core;
        Candidate & claimed;
        ~Release()
        {
          std::lock_guard<std::mutex> relock(core.waker_->mutex);
          if (claimed.group->type() == CallbackGroupType::MutuallyExclusive) {
            CallbackGroupAccess::executing(*claimed.group) = false;
          }
        }
      } release{*this, claimed};
      claimed.executable->execute();
      return true;
    }

    if (now_ns >= deadline_ns) {
      return false;
    }
    const int64_t wake_ns = std::min(next_due_ns, deadline_ns);
    // Dropping the references may delete DDS entities, which waits for
    // listeners that may be waiting for this lock.
    lock.unlock();
    held.clear();
    held_nodes.clear();
    lock.lock();
    if (waker_->generation.load(std::memory_order_acquire) != generation) {
      continue;
    }

    // Work that came soon after the last waits began is likely to come soon
    // again (a request and its reply, a fast stream): one thread watches for
    // it for a moment instead of sleeping, which saves the wake-up.
    if (!polled && work_came_soon_ && !waker_->polling && wake_ns - now_ns > kPollNs) {
      polled = true;
      waker_->polling = true;
      lock.unlock();
      const int64_t poll_start_ns = steady_now_ns();
      const int64_t poll_end_ns = poll_start_ns + kPollNs;
      bool woken = false;
      for (;;) {
        if (waker_->generation.load(std::memory_order_acquire) != generation) {
          woken = true;
          break;
        }
        if (steady_now_ns() >= poll_end_ns) {
          break;
        }
        poll_pause();
      }
      lock.lock();
      waker_->polling = false;
      work_came_soon_ = woken;
      continue;
    }

    const int64_t block_start_ns = steady_now_ns();
    bool woken = false;
    const auto wake_at = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(wake_ns));
    if (!waker_->leader_waiting) {
      // The leader: waits for the timers (and the caller's deadline) too.
      waker_->leader_waiting = true;
      waker_->leader_wake_ns = wake_ns;
      const auto leader_woken = [this, generation] {
        return waker_->generation.load(std::memory_order_acquire) != generation ||
               waker_->wakes_pending > 0 || waker_->leader_recheck || cancel_requested_ ||
               !context_->is_valid();
      };
      if (wake_ns == kNever) {
        waker_->leader_cv.wait(lock, leader_woken);
        woken = true;
      } else {
        woken = waker_->leader_cv.wait_until(lock, wake_at, leader_woken);
      }
      waker_->left_wait();
      waker_->leader_waiting = false;
      waker_->leader_wake_ns = kNever;
      waker_->leader_recheck = false;
    } else {
      if (wake_ns < waker_->leader_wake_ns) {
        // A timer was made or reset to fire before the leader means to wake.
        waker_->leader_recheck = true;
        waker_->leader_cv.notify_one();
      }
      // A follower: only a wake or this caller's own deadline ends its wait.
      ++waker_->followers_waiting;
      const auto follower_woken = [this, generation] {
        return waker_->generation.load(std::memory_order_acquire) != generation ||
               waker_->wakes_pending > 0 || cancel_requested_ || !context_->is_valid();
      };
      if (deadline_ns == kNever) {
        waker_->follower_cv.wait(lock, follower_woken);
        woken = true;
      } else {
        woken = waker_->follower_cv.wait_until(
          lock, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadline_ns)),
          follower_woken);
      }
      waker_->left_wait();
      --waker_->followers_waiting;
    }
    work_came_soon_ = woken && steady_now_ns() - block_start_ns < kSoonNs;
  }
}

}  // namespace rclcpp::detail

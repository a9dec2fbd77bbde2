// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// ExecutorCore: a scan over the nodes' groups under one lock. A mutually
// exclusive group is claimed for the length of one callback; callbacks always
// run outside the lock, on the executor's threads.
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
    // The flag changes under the mutex, so a thread cannot check it, miss the change and then
    // sleep through the notify.
    cancel_requested_ = true;
  }
  waker_->cv.notify_all();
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
  next_due_ns = std::numeric_limits<int64_t>::max();
  const size_t n = held.size();
  for (size_t k = 0; k < n; ++k) {
    // Scanning starts after the last claimed slot so that a busy callback cannot starve the
    // others. With n = 3 and scan_start_ = 2 the order is 2, 0, 1; claiming slot 2 stores 3, which
    // wraps to 0 next time.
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
        // The scan goes on after a claim, but from here it only looks for a further ready
        // candidate to set more.
        continue;
      }
      next_due_ns = std::min(next_due_ns, candidate.executable->due_ns());
    } else if (!more && candidate.executable->is_ready(now_ns)) {
      const bool blocked = exclusive && candidate.group == claimed.group;
      more = !blocked;
    }
  }
  return found;
}

bool ExecutorCore::run_one(std::optional<std::chrono::steady_clock::time_point> deadline)
{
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
    const uint64_t generation = waker_->generation;
    const bool found = claim_locked(steady_now_ns(), claimed, more, next_due_ns, held, held_nodes);
    if (found && more) {
      waker_->cv.notify_one();
    }
    lock.unlock();
    // claimed keeps its own references, so clearing held cannot end the executable about to run.
    held.clear();
    held_nodes.clear();

    if (found) {
      if (yield_before_execute) {
        std::this_thread::yield();
      }
      // The destructor also runs when execute() throws, so an exclusive group is not left marked
      // as executing. It is declared after claimed and so destroyed first, while the group pointer
      // is still valid.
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

    const auto now = std::chrono::steady_clock::now();
    // The deadline is checked only after a scan, so a deadline of now still gets one try at ready
    // work.
    if (deadline && now >= *deadline) {
      return false;
    }
    // time_point::max() stands for no limit. With a timer due in 30 ms and a deadline in 20 ms,
    // wake_at is the deadline.
    auto wake_at = std::chrono::steady_clock::time_point::max();
    if (next_due_ns != std::numeric_limits<int64_t>::max()) {
      wake_at = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(next_due_ns));
    }
    if (deadline) {
      wake_at = std::min(wake_at, *deadline);
    }
    lock.lock();
    // A wake since the scan began bumped the generation: scan again at once.
    const auto woken = [this, generation] {
      return waker_->generation != generation || cancel_requested_ || !context_->is_valid();
    };
    if (wake_at == std::chrono::steady_clock::time_point::max()) {
      waker_->cv.wait(lock, woken);
    } else {
      // Whichever way the wait ends, the loop scans again with the lock held.
      waker_->cv.wait_until(lock, wake_at, woken);
    }
  }
}

}  // namespace rclcpp::detail

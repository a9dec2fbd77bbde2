// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The scheduling core shared by every executor: which entity runs next, under
// which callback-group rule, and how idle threads sleep until woken.
#ifndef RCLCPP__CORE__EXECUTOR_CORE_HPP_
#define RCLCPP__CORE__EXECUTOR_CORE_HPP_

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "rclcpp/callback_group.hpp"
#include "rclcpp/context.hpp"
#include "rclcpp/core/node_core.hpp"
#include "rclcpp/core/wake.hpp"
#include "rclcpp/detail/executable.hpp"

namespace rclcpp::detail
{

class ExecutorCore
{
public:
  explicit ExecutorCore(Context::SharedPtr context);
  ~ExecutorCore();

  void add_node(const std::shared_ptr<NodeCore> & node, const char * fully_qualified_name);
  void remove_node(const std::shared_ptr<NodeCore> & node);

  // Runs at most one callback, waiting until `deadline` (none: no limit). False
  // when nothing ran: time out, cancel or shutdown.
  bool run_one(std::optional<std::chrono::steady_clock::time_point> deadline);

  bool stopped() const;
  void cancel();
  // Clears a previous cancel() at the start of a spin.
  void reset_cancel();

  std::atomic<bool> spinning{false};
  bool yield_before_execute = false;

private:
  struct Candidate
  {
    std::shared_ptr<CallbackGroup> group;
    std::shared_ptr<Executable> executable;
  };

  // Under the waker's lock: claims one executable, reports whether another
  // thread could run more, and the earliest timer deadline of free groups.
  // The references it took are left in `held`: the caller drops them after
  // unlocking, since dropping the last one deletes DDS entities, which waits
  // for listeners that may be waiting for this lock.
  bool claim_locked(
    int64_t now_ns, Candidate & claimed, bool & more, int64_t & next_due_ns,
    std::vector<Candidate> & held, std::vector<std::shared_ptr<NodeCore>> & held_nodes);

  // How long a thread polls for work before it sleeps, and how soon after a
  // wait began work must have come for the next wait to poll.
  static constexpr int64_t kPollNs = 100'000;
  static constexpr int64_t kSoonNs = 300'000;

  Context::SharedPtr context_;
  std::shared_ptr<Waker> waker_;
  std::vector<std::weak_ptr<NodeCore>> nodes_;
  bool cancel_requested_ = false;
  size_t scan_start_ = 0;
  // Whether the latest wait ended soon by a wake (guarded by the waker's lock).
  bool work_came_soon_ = false;
};

}  // namespace rclcpp::detail

#endif  // RCLCPP__CORE__EXECUTOR_CORE_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// One accepted goal as the server tracks it: id, acceptance stamp and current state. Shared by
// the server's goal table and the goal's handle; the handle may outlive the server.
#ifndef GOAL_RECORD_HPP_
#define GOAL_RECORD_HPP_

#include <cstdint>
#include <mutex>

#include "action_msgs/msg/goal_info.hpp"
#include "goal_state_machine.hpp"

namespace rclcpp_action
{
namespace detail
{

class GoalRecord
{
public:
  /// A goal in state ACCEPTED.
  explicit GoalRecord(const action_msgs::msg::GoalInfo & info);

  const action_msgs::msg::GoalInfo & info() const { return info_; }
  int64_t stamp_nanoseconds() const;

  int8_t state() const;
  bool is_active() const;
  bool is_cancelable() const;

  /// Applies `event`; throws rclcpp::exceptions::RCLError (rcl_action's invalid-transition
  /// message) when the state machine does not allow it.
  void update(GoalEvent event);

  /// Ends a still active goal as CANCELED, through CANCELING when needed; false otherwise.
  bool try_canceling() noexcept;

private:
  const action_msgs::msg::GoalInfo info_;
  mutable std::mutex mutex_;
  int8_t state_;
};

}  // namespace detail
}  // namespace rclcpp_action

#endif  // GOAL_RECORD_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Which goals a cancel request names, and the return code, by rcl_action's rules.
#ifndef CANCEL_SELECTION_HPP_
#define CANCEL_SELECTION_HPP_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rclcpp_action/types.hpp"

namespace rclcpp_action
{
namespace detail
{

/// A goal of the server's table as the cancel rules see it.
struct CancelCandidate
{
  GoalUUID goal_id;
  int64_t stamp_nanoseconds;
  bool cancelable;
};

struct CancelSelection
{
  /// action_msgs/CancelGoal's ERROR_NONE, ERROR_UNKNOWN_GOAL_ID or ERROR_GOAL_TERMINATED.
  int8_t return_code;
  /// Indices into the goal table, in table order.
  std::vector<size_t> goals;
};

/// goal id and stamp zero: every cancelable goal; id zero: every cancelable goal accepted at
/// or before the stamp; id set, stamp zero: that goal (UNKNOWN_GOAL_ID when absent,
/// GOAL_TERMINATED when no longer cancelable); both set: that goal and every cancelable goal
/// accepted at or before the stamp.
CancelSelection select_goals_to_cancel(
  const std::vector<CancelCandidate> & goals, const GoalUUID & request_goal_id,
  int64_t request_stamp_nanoseconds);

}  // namespace detail
}  // namespace rclcpp_action

#endif  // CANCEL_SELECTION_HPP_

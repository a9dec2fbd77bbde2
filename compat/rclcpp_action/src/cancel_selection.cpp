// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "cancel_selection.hpp"

#include <algorithm>
#include <limits>

#include "action_msgs/srv/cancel_goal.hpp"

namespace rclcpp_action
{
namespace detail
{

using action_msgs::srv::CancelGoal;

// Turns a cancel request into indices of the goal table plus a return code, without changing a
// goal. An id without a stamp takes the early path, the one place where the code can become an
// error. The other requests share one scan with a time limit, and an empty selection there still
// reports ERROR_NONE.
CancelSelection select_goals_to_cancel(
  const std::vector<CancelCandidate> & goals, const GoalUUID & request_goal_id,
  int64_t request_stamp_nanoseconds)
{
  CancelSelection selection{CancelGoal::Response::ERROR_NONE, {}};
  const bool id_is_zero = std::all_of(
    request_goal_id.begin(), request_goal_id.end(), [](uint8_t byte) { return 0u == byte; });

  if (!id_is_zero && 0 == request_stamp_nanoseconds) {
    selection.return_code = CancelGoal::Response::ERROR_UNKNOWN_GOAL_ID;
    for (size_t i = 0; i < goals.size(); ++i) {
      if (goals[i].goal_id == request_goal_id) {
        if (goals[i].cancelable) {
          selection.goals.push_back(i);
          selection.return_code = CancelGoal::Response::ERROR_NONE;
        } else {
          selection.return_code = CancelGoal::Response::ERROR_GOAL_TERMINATED;
        }
        break;
      }
    }
    return selection;
  }

  int64_t limit = request_stamp_nanoseconds;
  if (id_is_zero && 0 == request_stamp_nanoseconds) {
    // With neither id nor stamp the limit admits any stamp, so cancelable alone decides.
    limit = std::numeric_limits<int64_t>::max();
  }
  for (size_t i = 0; i < goals.size(); ++i) {
    // Stamps 10, 20 and 30, a request stamp of 20 and the third goal's id select indices 0, 1 and
    // 2.
    if (
      goals[i].cancelable &&
      (goals[i].stamp_nanoseconds <= limit || goals[i].goal_id == request_goal_id)) {
      selection.goals.push_back(i);
    }
  }
  return selection;
}

}  // namespace detail
}  // namespace rclcpp_action

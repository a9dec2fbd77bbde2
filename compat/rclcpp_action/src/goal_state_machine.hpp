// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The goal state machine of rcl_action: which event moves a goal from which state to which.
#ifndef GOAL_STATE_MACHINE_HPP_
#define GOAL_STATE_MACHINE_HPP_

#include <cstdint>

namespace rclcpp_action
{
namespace detail
{

/// What can happen to a goal; the numbers are rcl_action's rcl_action_goal_event_t.
enum class GoalEvent : int {
  EXECUTE = 0,
  CANCEL_GOAL,
  SUCCEED,
  ABORT,
  CANCELED,
};

/// The state `event` leads to from `state` (action_msgs/GoalStatus codes), or STATUS_UNKNOWN
/// when the machine does not allow the event there.
int8_t transition_goal_state(int8_t state, GoalEvent event);

/// rcl_action's names for states and events, as its invalid-transition message prints them.
const char * goal_state_description(int8_t state);
const char * goal_event_description(GoalEvent event);

}  // namespace detail
}  // namespace rclcpp_action

#endif  // GOAL_STATE_MACHINE_HPP_

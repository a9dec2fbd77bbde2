// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "goal_state_machine.hpp"

#include "action_msgs/msg/goal_status.hpp"

namespace rclcpp_action
{
namespace detail
{

using action_msgs::msg::GoalStatus;

// Maps a state and an event to the next state, keeping no state of its own. STATUS_UNKNOWN is the
// answer for a pair that is not allowed, so a caller must test for it before storing the result.
// The two description functions supply the words for the message about a refused transition.
int8_t transition_goal_state(int8_t state, GoalEvent event)
{
  switch (state) {
    case GoalStatus::STATUS_ACCEPTED:
      // SUCCEED and ABORT are refused here: an accepted goal must first become EXECUTING or
      // CANCELING.
      switch (event) {
        case GoalEvent::EXECUTE:
          return GoalStatus::STATUS_EXECUTING;
        case GoalEvent::CANCEL_GOAL:
          return GoalStatus::STATUS_CANCELING;
        default:
          return GoalStatus::STATUS_UNKNOWN;
      }
    case GoalStatus::STATUS_EXECUTING:
      switch (event) {
        case GoalEvent::CANCEL_GOAL:
          return GoalStatus::STATUS_CANCELING;
        case GoalEvent::SUCCEED:
          return GoalStatus::STATUS_SUCCEEDED;
        case GoalEvent::ABORT:
          return GoalStatus::STATUS_ABORTED;
        default:
          return GoalStatus::STATUS_UNKNOWN;
      }
    case GoalStatus::STATUS_CANCELING:
      // The only state that leads to CANCELED; a canceling goal may still succeed or abort
      // instead.
      switch (event) {
        case GoalEvent::SUCCEED:
          return GoalStatus::STATUS_SUCCEEDED;
        case GoalEvent::ABORT:
          return GoalStatus::STATUS_ABORTED;
        case GoalEvent::CANCELED:
          return GoalStatus::STATUS_CANCELED;
        default:
          return GoalStatus::STATUS_UNKNOWN;
      }
    default:
      // Terminal states have no way out.
      return GoalStatus::STATUS_UNKNOWN;
  }
}

const char * goal_state_description(int8_t state)
{
  // Indexed by status code, so the order must follow the GoalStatus constants from UNKNOWN, 0, to
  // ABORTED, 6.
  static const char * const descriptions[] = {"UNKNOWN",   "ACCEPTED", "EXECUTING", "CANCELING",
                                              "SUCCEEDED", "CANCELED", "ABORTED"};
  // Keeps codes outside 0 to 6 from indexing past the array.
  if (state < 0 || state > GoalStatus::STATUS_ABORTED) {
    return "UNKNOWN";
  }
  return descriptions[state];
}

const char * goal_event_description(GoalEvent event)
{
  switch (event) {
    case GoalEvent::EXECUTE:
      return "EXECUTE";
    case GoalEvent::CANCEL_GOAL:
      return "CANCEL_GOAL";
    case GoalEvent::SUCCEED:
      return "SUCCEED";
    case GoalEvent::ABORT:
      return "ABORT";
    case GoalEvent::CANCELED:
      return "CANCELED";
  }
  // Reached only by a value that is no enumerator.
  return "NUM_EVENTS";
}

}  // namespace detail
}  // namespace rclcpp_action

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "goal_record.hpp"

#include <string>

#include "action_msgs/msg/goal_status.hpp"
#include "rcl_action/types.h"
#include "rclcpp/exceptions.hpp"
#include "rcutils/error_handling.h"

namespace rclcpp_action
{
namespace detail
{

using action_msgs::msg::GoalStatus;

// Tracks the state of one accepted goal and moves it only along the state machine's transitions.
// update applies one event and throws when it is refused, while try_canceling goes to CANCELED
// without throwing. The mutex covers state_ alone, as info_ is const.
GoalRecord::GoalRecord(const action_msgs::msg::GoalInfo & info)
: info_(info), state_(GoalStatus::STATUS_ACCEPTED)
{
}

// Joins both stamp fields into one comparable number: sec 2 and nanosec 5 give 2000000005.
int64_t GoalRecord::stamp_nanoseconds() const
{
  return static_cast<int64_t>(info_.stamp.sec) * 1000000000LL +
         static_cast<int64_t>(info_.stamp.nanosec);
}

int8_t GoalRecord::state() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

bool GoalRecord::is_active() const
{
  // Read once, so that the comparisons all see the same state even if another thread moves the
  // goal meanwhile.
  const int8_t current = state();
  return GoalStatus::STATUS_ACCEPTED == current || GoalStatus::STATUS_EXECUTING == current ||
         GoalStatus::STATUS_CANCELING == current;
}

bool GoalRecord::is_cancelable() const
{
  // False for a goal that is already CANCELING, as the machine takes no second CANCEL_GOAL.
  return GoalStatus::STATUS_CANCELING == transition_goal_state(state(), GoalEvent::CANCEL_GOAL);
}

void GoalRecord::update(GoalEvent event)
{
  // Check and store share one lock, so of two racing terminal events only one can succeed.
  std::unique_lock<std::mutex> lock(mutex_);
  const int8_t next = transition_goal_state(state_, event);
  if (GoalStatus::STATUS_UNKNOWN == next) {
    const std::string message =
      std::string("goal_handle attempted invalid transition from state ") +
      goal_state_description(state_) + " with event " + goal_event_description(event);
    lock.unlock();
    // rclcpp_action raises rcl's error state through throw_from_rcl_error: same type, same text.
    RCUTILS_SET_ERROR_MSG(message.c_str());
    rclcpp::exceptions::throw_from_rcl_error(RCL_RET_ACTION_GOAL_EVENT_INVALID);
  }
  state_ = next;
}

bool GoalRecord::try_canceling() noexcept
{
  std::lock_guard<std::mutex> lock(mutex_);
  // A goal already CANCELING skips this step; a finished one fails the next check.
  if (GoalStatus::STATUS_CANCELING == transition_goal_state(state_, GoalEvent::CANCEL_GOAL)) {
    state_ = GoalStatus::STATUS_CANCELING;
  }
  if (GoalStatus::STATUS_CANCELING != state_) {
    return false;
  }
  state_ = GoalStatus::STATUS_CANCELED;
  return true;
}

}  // namespace detail
}  // namespace rclcpp_action

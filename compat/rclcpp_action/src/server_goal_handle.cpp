// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "rclcpp_action/server_goal_handle.hpp"

#include <utility>

#include "action_msgs/msg/goal_status.hpp"
#include "goal_record.hpp"

namespace rclcpp_action
{

using action_msgs::msg::GoalStatus;
using detail::GoalEvent;

// Forwards each state query and each transition to one shared goal record and keeps no state of
// its own, so all holders of that record see the same goal state. The transitions hand an event to
// the record's update(), while try_canceling() has its own call that reports a bool. The record
// must not be null, because no method checks it.
ServerGoalHandleBase::ServerGoalHandleBase(std::shared_ptr<detail::GoalRecord> record)
: record_(std::move(record))
{
}

ServerGoalHandleBase::~ServerGoalHandleBase() = default;

bool ServerGoalHandleBase::is_canceling() const
{
  return GoalStatus::STATUS_CANCELING == record_->state();
}

bool ServerGoalHandleBase::is_active() const { return record_->is_active(); }

bool ServerGoalHandleBase::is_executing() const
{
  return GoalStatus::STATUS_EXECUTING == record_->state();
}

void ServerGoalHandleBase::_abort() { record_->update(GoalEvent::ABORT); }

void ServerGoalHandleBase::_succeed() { record_->update(GoalEvent::SUCCEED); }

void ServerGoalHandleBase::_cancel_goal() { record_->update(GoalEvent::CANCEL_GOAL); }

void ServerGoalHandleBase::_canceled() { record_->update(GoalEvent::CANCELED); }

void ServerGoalHandleBase::_execute() { record_->update(GoalEvent::EXECUTE); }

// An exception escaping the record's call would end the program here, because of noexcept.
bool ServerGoalHandleBase::try_canceling() noexcept { return record_->try_canceling(); }

}  // namespace rclcpp_action

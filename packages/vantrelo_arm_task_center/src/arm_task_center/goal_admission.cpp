// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Admission of goals and cancel requests: one task at a time.
#include <common/logger.hpp>
#include <common/utils.hpp>

#include "task_threads.hpp"
#include "vantrelo_arm_task_center/arm_task_center.hpp"

namespace vantrelo_arm
{

rclcpp_action::GoalResponse ArmTaskCenter::handle_goal(
  const rclcpp_action::GoalUUID & /*uuid*/, std::shared_ptr<const ArmTaskDecision::Goal> goal)
{
  LOG_INFO("Received goal request: task_mode: {}", goal->task_mode);
  LOG_INFO("Aim_trash info --------------------------------------------------");
  PrintfTrashInfo(goal->aim_trash_info);
  LOG_INFO("-----------------------------------------------------------------");

  if (task_busy_.exchange(true)) {
    return rclcpp_action::GoalResponse::REJECT;
  }
  // Stored only for an accepted goal: a goal turned away while a task runs
  // must not change the target of the task the arm is executing.
  try {
    std::atomic_load(&blackboard_)
      ->set<vantrelo_protocol::msg::TrashInfo>("aim_trash_info", goal->aim_trash_info);
  } catch (const std::exception & e) {
    LOG_ERROR("Cannot store 'aim_trash_info' on the blackboard: {}", e.what());
    task_busy_ = false;
    return rclcpp_action::GoalResponse::REJECT;
  }
  return rclcpp_action::GoalResponse::ACCEPT_AND_EXECUTE;
}

rclcpp_action::CancelResponse ArmTaskCenter::handle_cancel(
  const std::shared_ptr<GoalHandleArmTaskDecision> /*goal_handle*/)
{
  LOG_INFO("Received cancel request");
  return rclcpp_action::CancelResponse::ACCEPT;
}

void ArmTaskCenter::handle_accepted(const std::shared_ptr<GoalHandleArmTaskDecision> goal_handle)
{
  // The thread holds the node, so a run still going at shutdown never meets a
  // destroyed node; the process entry waits for it through TaskThreads.
  auto self = std::static_pointer_cast<ArmTaskCenter>(shared_from_this());
  TaskThreads::Started();
  std::thread([self = std::move(self), handle = goal_handle]() mutable {
    self->execute(handle);
    handle.reset();
    self.reset();
    TaskThreads::Finished();
  }).detach();
}

}  // namespace vantrelo_arm

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The server's handle on one accepted goal: its state, its feedback and, once, its final result.
#ifndef RCLCPP_ACTION__SERVER_GOAL_HANDLE_HPP_
#define RCLCPP_ACTION__SERVER_GOAL_HANDLE_HPP_

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "action_msgs/msg/goal_status.hpp"
#include "rclcpp_action/types.hpp"

namespace rclcpp_action
{

namespace detail
{
class GoalRecord;
}  // namespace detail

/// State queries and transitions shared by every action type's goal handle.
/**
 * The state lives in a record that the server keeps too (it reports it in the status array
 * until the goal expires). Every transition is checked against the goal state machine and
 * raises rclcpp::exceptions::RCLError when the machine does not allow it. All members are
 * safe to call from any thread.
 */
class ServerGoalHandleBase
{
public:
  /// True once a cancel request for this goal has been accepted (and no terminal state reached).
  bool is_canceling() const;

  /// True until the goal reaches a terminal state (succeeded, aborted or canceled).
  bool is_active() const;

  /// True only while the goal is executing.
  bool is_executing() const;

  virtual ~ServerGoalHandleBase();

  ServerGoalHandleBase(const ServerGoalHandleBase &) = delete;
  ServerGoalHandleBase & operator=(const ServerGoalHandleBase &) = delete;

protected:
  explicit ServerGoalHandleBase(std::shared_ptr<detail::GoalRecord> record);

  void _abort();
  void _succeed();
  void _cancel_goal();
  void _canceled();
  void _execute();

  /// Moves a still active goal to CANCELED (through CANCELING); false if it had already ended.
  bool try_canceling() noexcept;

private:
  std::shared_ptr<detail::GoalRecord> record_;
};

template <typename ActionT>
class Server;

/// The goal handle an action server hands to its accepted callback.
/**
 * Terminal calls (succeed, abort, canceled) report the result to every client that asked for
 * it and publish the new status. A handle released while its goal is still active ends the
 * goal as CANCELED with a default result.
 */
template <typename ActionT>
class ServerGoalHandle : public ServerGoalHandleBase
{
public:
  /// Publishes feedback for this goal on the action's feedback topic.
  void publish_feedback(std::shared_ptr<typename ActionT::Feedback> feedback_msg)
  {
    require_message(feedback_msg, "publish_feedback");
    auto feedback_message = std::make_shared<typename ActionT::Impl::FeedbackMessage>();
    feedback_message->goal_id.uuid = uuid_;
    feedback_message->feedback = *feedback_msg;
    publish_feedback_(feedback_message);
  }

  /// Ends an executing or canceling goal as ABORTED.
  void abort(typename ActionT::Result::SharedPtr result_msg)
  {
    require_message(result_msg, "abort");
    _abort();
    report(action_msgs::msg::GoalStatus::STATUS_ABORTED, *result_msg);
  }

  /// Ends an executing or canceling goal as SUCCEEDED.
  void succeed(typename ActionT::Result::SharedPtr result_msg)
  {
    require_message(result_msg, "succeed");
    _succeed();
    report(action_msgs::msg::GoalStatus::STATUS_SUCCEEDED, *result_msg);
  }

  /// Ends a canceling goal as CANCELED.
  void canceled(typename ActionT::Result::SharedPtr result_msg)
  {
    require_message(result_msg, "canceled");
    _canceled();
    report(action_msgs::msg::GoalStatus::STATUS_CANCELED, *result_msg);
  }

  /// Starts a goal that was accepted with ACCEPT_AND_DEFER.
  void execute()
  {
    _execute();
    on_executing_(uuid_);
  }

  const std::shared_ptr<const typename ActionT::Goal> get_goal() const { return goal_; }

  const GoalUUID & get_goal_id() const { return uuid_; }

  virtual ~ServerGoalHandle()
  {
    // A goal nobody can finish any more must not stay active forever on the clients' side.
    if (try_canceling()) {
      auto null_result = std::make_shared<typename ActionT::Impl::GetResultService::Response>();
      null_result->status = action_msgs::msg::GoalStatus::STATUS_CANCELED;
      on_terminal_state_(uuid_, null_result);
    }
  }

protected:
  ServerGoalHandle(
    std::shared_ptr<detail::GoalRecord> record, GoalUUID uuid,
    std::shared_ptr<const typename ActionT::Goal> goal,
    std::function<void(const GoalUUID &, std::shared_ptr<void>)> on_terminal_state,
    std::function<void(const GoalUUID &)> on_executing,
    std::function<void(std::shared_ptr<typename ActionT::Impl::FeedbackMessage>)> publish_feedback)
  : ServerGoalHandleBase(std::move(record)),
    goal_(std::move(goal)),
    uuid_(uuid),
    on_terminal_state_(std::move(on_terminal_state)),
    on_executing_(std::move(on_executing)),
    publish_feedback_(std::move(publish_feedback))
  {
  }

  const std::shared_ptr<const typename ActionT::Goal> goal_;
  const GoalUUID uuid_;

  friend Server<ActionT>;

  std::function<void(const GoalUUID &, std::shared_ptr<void>)> on_terminal_state_;
  std::function<void(const GoalUUID &)> on_executing_;
  std::function<void(std::shared_ptr<typename ActionT::Impl::FeedbackMessage>)> publish_feedback_;

private:
  template <typename MessageT>
  static void require_message(const std::shared_ptr<MessageT> & message, const char * operation)
  {
    if (!message) {
      throw std::invalid_argument(
        std::string("ServerGoalHandle::") + operation + ": the message is a null pointer");
    }
  }

  void report(int8_t status, const typename ActionT::Result & result)
  {
    auto response = std::make_shared<typename ActionT::Impl::GetResultService::Response>();
    response->status = status;
    response->result = result;
    on_terminal_state_(uuid_, response);
  }
};

}  // namespace rclcpp_action

#endif  // RCLCPP_ACTION__SERVER_GOAL_HANDLE_HPP_

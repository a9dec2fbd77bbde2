// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The client's handle on one goal the server accepted: its id, stamp, last known status,
// feedback callback and the future of its result.
#ifndef RCLCPP_ACTION__CLIENT_GOAL_HANDLE_HPP_
#define RCLCPP_ACTION__CLIENT_GOAL_HANDLE_HPP_

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <utility>

#include "action_msgs/msg/goal_status.hpp"
#include "rclcpp/rclcpp.hpp"
#include "rclcpp_action/exceptions.hpp"
#include "rclcpp_action/types.hpp"

namespace rclcpp_action
{

/// How a goal ended, as its result response reports it.
enum class ResultCode : int8_t {
  UNKNOWN = action_msgs::msg::GoalStatus::STATUS_UNKNOWN,
  SUCCEEDED = action_msgs::msg::GoalStatus::STATUS_SUCCEEDED,
  CANCELED = action_msgs::msg::GoalStatus::STATUS_CANCELED,
  ABORTED = action_msgs::msg::GoalStatus::STATUS_ABORTED
};

template <typename ActionT>
class Client;

/// A goal as its client sees it; created by the client when the server accepts the goal.
template <typename ActionT>
class ClientGoalHandle
{
public:
  using SharedPtr = std::shared_ptr<ClientGoalHandle<ActionT>>;
  using ConstSharedPtr = std::shared_ptr<const ClientGoalHandle<ActionT>>;
  using WeakPtr = std::weak_ptr<ClientGoalHandle<ActionT>>;
  using ConstWeakPtr = std::weak_ptr<const ClientGoalHandle<ActionT>>;
  using UniquePtr = std::unique_ptr<ClientGoalHandle<ActionT>>;

  /// The result of a goal with the id and the code it ended with.
  struct WrappedResult
  {
    GoalUUID goal_id;
    ResultCode code;
    typename ActionT::Result::SharedPtr result;
  };

  using Feedback = typename ActionT::Feedback;
  using Result = typename ActionT::Result;
  using FeedbackCallback = std::function<void(
    typename ClientGoalHandle<ActionT>::SharedPtr, const std::shared_ptr<const Feedback>)>;
  using ResultCallback = std::function<void(const WrappedResult & result)>;

  virtual ~ClientGoalHandle() = default;

  ClientGoalHandle(const ClientGoalHandle &) = delete;
  ClientGoalHandle & operator=(const ClientGoalHandle &) = delete;

  const GoalUUID & get_goal_id() const { return info_.goal_id.uuid; }

  /// The stamp from the server's goal response.
  rclcpp::Time get_goal_stamp() const { return rclcpp::Time(info_.stamp); }

  /// The last status received on the status topic (or from the result).
  int8_t get_status()
  {
    std::lock_guard<std::mutex> guard(handle_mutex_);
    return status_;
  }

  bool is_feedback_aware()
  {
    std::lock_guard<std::mutex> guard(handle_mutex_);
    return static_cast<bool>(feedback_callback_);
  }

  bool is_result_aware()
  {
    std::lock_guard<std::mutex> guard(handle_mutex_);
    return is_result_aware_;
  }

private:
  friend Client<ActionT>;

  ClientGoalHandle(
    const GoalInfo & info, FeedbackCallback feedback_callback, ResultCallback result_callback)
  : info_(info),
    result_future_(result_promise_.get_future()),
    feedback_callback_(std::move(feedback_callback)),
    result_callback_(std::move(result_callback))
  {
  }

  std::shared_future<WrappedResult> async_get_result()
  {
    std::lock_guard<std::mutex> guard(handle_mutex_);
    if (!is_result_aware_) {
      throw exceptions::UnawareGoalHandleError();
    }
    return result_future_;
  }

  /// Returns the previous awareness, so that only the first caller asks the server.
  bool set_result_awareness(bool awareness)
  {
    std::lock_guard<std::mutex> guard(handle_mutex_);
    const bool previous = is_result_aware_;
    is_result_aware_ = awareness;
    return previous;
  }

  void set_status(int8_t status)
  {
    std::lock_guard<std::mutex> guard(handle_mutex_);
    status_ = status;
  }

  void set_result(const WrappedResult & wrapped_result)
  {
    ResultCallback callback;
    {
      std::lock_guard<std::mutex> guard(handle_mutex_);
      if (result_set_) {
        return;
      }
      result_set_ = true;
      status_ = static_cast<int8_t>(wrapped_result.code);
      result_promise_.set_value(wrapped_result);
      callback = result_callback_;
    }
    // Outside the lock: the callback may query this handle.
    if (callback) {
      callback(wrapped_result);
    }
  }

  void set_feedback_callback(FeedbackCallback callback)
  {
    std::lock_guard<std::mutex> guard(handle_mutex_);
    feedback_callback_ = std::move(callback);
  }

  void set_result_callback(ResultCallback callback)
  {
    std::lock_guard<std::mutex> guard(handle_mutex_);
    result_callback_ = std::move(callback);
  }

  void call_feedback_callback(
    typename ClientGoalHandle<ActionT>::SharedPtr shared_this,
    typename std::shared_ptr<const Feedback> feedback_message)
  {
    FeedbackCallback callback;
    {
      std::lock_guard<std::mutex> guard(handle_mutex_);
      callback = feedback_callback_;
    }
    if (callback) {
      callback(std::move(shared_this), std::move(feedback_message));
    }
  }

  /// The client is gone: no result will arrive through it any more.
  void invalidate(const exceptions::UnawareGoalHandleError & ex)
  {
    std::lock_guard<std::mutex> guard(handle_mutex_);
    if (invalidate_exception_) {
      return;
    }
    is_result_aware_ = false;
    invalidate_exception_ = std::make_exception_ptr(ex);
    status_ = action_msgs::msg::GoalStatus::STATUS_UNKNOWN;
    if (!result_set_) {
      result_set_ = true;
      result_promise_.set_exception(invalidate_exception_);
    }
  }

  bool is_invalidated() const
  {
    std::lock_guard<std::mutex> guard(handle_mutex_);
    return static_cast<bool>(invalidate_exception_);
  }

  std::exception_ptr invalidate_exception() const
  {
    std::lock_guard<std::mutex> guard(handle_mutex_);
    return invalidate_exception_;
  }

  const GoalInfo info_;

  mutable std::mutex handle_mutex_;
  std::exception_ptr invalidate_exception_;
  bool is_result_aware_{false};
  bool result_set_{false};
  std::promise<WrappedResult> result_promise_;
  std::shared_future<WrappedResult> result_future_;
  int8_t status_{action_msgs::msg::GoalStatus::STATUS_ACCEPTED};
  FeedbackCallback feedback_callback_;
  ResultCallback result_callback_;
};

}  // namespace rclcpp_action

#endif  // RCLCPP_ACTION__CLIENT_GOAL_HANDLE_HPP_

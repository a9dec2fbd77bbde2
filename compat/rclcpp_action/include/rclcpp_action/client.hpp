// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// An action client: sends goals, follows their feedback and status, asks for their results
// and requests cancellation.
#ifndef RCLCPP_ACTION__CLIENT_HPP_
#define RCLCPP_ACTION__CLIENT_HPP_

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "action_msgs/msg/goal_status_array.hpp"
#include "action_msgs/srv/cancel_goal.hpp"
#include "rcl_action/action_client.h"
#include "rclcpp/rclcpp.hpp"
#include "rclcpp_action/client_goal_handle.hpp"
#include "rclcpp_action/detail/action_name_error.hpp"
#include "rclcpp_action/exceptions.hpp"
#include "rclcpp_action/types.hpp"

namespace rclcpp_action
{

class ClientBaseImpl;

namespace detail
{
struct ClientFactory;
}  // namespace detail

/// The part of an action client that does not depend on the action type: server readiness
/// and goal ids.
class ClientBase
{
public:
  virtual ~ClientBase();

  ClientBase(const ClientBase &) = delete;
  ClientBase & operator=(const ClientBase &) = delete;

  /// True when the server's three services are available and its two topics have a publisher.
  bool action_server_is_ready() const;

  /// Waits until action_server_is_ready() (true) or the timeout passes or the context ends
  /// (false). A negative timeout waits without limit.
  template <typename RepT = int64_t, typename RatioT = std::milli>
  bool wait_for_action_server(
    std::chrono::duration<RepT, RatioT> timeout = std::chrono::duration<RepT, RatioT>(-1))
  {
    return wait_for_action_server_nanoseconds(
      std::chrono::duration_cast<std::chrono::nanoseconds>(timeout));
  }

protected:
  ClientBase(
    rclcpp::Node & node, const std::string & action_name,
    const rcl_action_client_options_t & options);

  bool wait_for_action_server_nanoseconds(std::chrono::nanoseconds timeout);

  rclcpp::Logger get_logger();

  /// A random goal id.
  virtual GoalUUID generate_goal_id();

  const std::string & action_name() const;
  const rcl_action_client_options_t & client_options() const;

  /// The endpoints whose matches make the server ready.
  void set_server_endpoints(
    rclcpp::ClientBase::SharedPtr goal_client, rclcpp::ClientBase::SharedPtr result_client,
    rclcpp::ClientBase::SharedPtr cancel_client,
    rclcpp::SubscriptionBase::SharedPtr feedback_subscription,
    rclcpp::SubscriptionBase::SharedPtr status_subscription);

private:
  std::unique_ptr<ClientBaseImpl> pimpl_;
};

/// An action client for one action type; create it with rclcpp_action::create_client().
template <typename ActionT>
class Client : public ClientBase, public std::enable_shared_from_this<Client<ActionT>>
{
public:
  using SharedPtr = std::shared_ptr<Client<ActionT>>;
  using ConstSharedPtr = std::shared_ptr<const Client<ActionT>>;
  using WeakPtr = std::weak_ptr<Client<ActionT>>;
  using ConstWeakPtr = std::weak_ptr<const Client<ActionT>>;
  using UniquePtr = std::unique_ptr<Client<ActionT>>;

  using Goal = typename ActionT::Goal;
  using Feedback = typename ActionT::Feedback;
  using GoalHandle = ClientGoalHandle<ActionT>;
  using WrappedResult = typename GoalHandle::WrappedResult;
  using GoalResponseCallback = std::function<void(typename GoalHandle::SharedPtr)>;
  using FeedbackCallback = typename GoalHandle::FeedbackCallback;
  using ResultCallback = typename GoalHandle::ResultCallback;
  using CancelRequest = typename ActionT::Impl::CancelGoalService::Request;
  using CancelResponse = typename ActionT::Impl::CancelGoalService::Response;
  using CancelCallback = std::function<void(typename CancelResponse::SharedPtr)>;

  /// Callbacks for one goal; each may stay empty.
  struct SendGoalOptions
  {
    SendGoalOptions()
    : goal_response_callback(nullptr), feedback_callback(nullptr), result_callback(nullptr)
    {
    }

    /// Called with the goal handle once the server answers; with nullptr if it rejected the goal.
    GoalResponseCallback goal_response_callback;

    /// Called for every feedback message of the goal.
    FeedbackCallback feedback_callback;

    /// Called with the result; setting it makes the client ask for the result at acceptance.
    ResultCallback result_callback;
  };

  /// Sends a goal. The future holds the goal handle, or nullptr when the server rejected it.
  std::shared_future<typename GoalHandle::SharedPtr> async_send_goal(
    const Goal & goal, const SendGoalOptions & options = SendGoalOptions())
  {
    auto promise = std::make_shared<std::promise<typename GoalHandle::SharedPtr>>();
    std::shared_future<typename GoalHandle::SharedPtr> future(promise->get_future());
    auto goal_request = std::make_shared<typename SendGoalService::Request>();
    goal_request->goal_id.uuid = this->generate_goal_id();
    goal_request->goal = goal;

    const WeakPtr weak_this = this->shared_from_this();
    goal_client_->async_send_request(
      goal_request, [weak_this, goal_request, options, promise](
                      typename rclcpp::Client<SendGoalService>::SharedFuture response_future) {
        auto self = weak_this.lock();
        if (!self) {
          return;
        }
        self->handle_goal_response(goal_request, response_future.get(), options, promise);
      });

    // Forget goals nobody holds a handle to any more, so that the table does not grow.
    {
      std::lock_guard<std::mutex> guard(goal_handles_mutex_);
      auto goal_handle_it = goal_handles_.begin();
      while (goal_handle_it != goal_handles_.end()) {
        if (!goal_handle_it->second.lock()) {
          goal_handle_it = goal_handles_.erase(goal_handle_it);
        } else {
          ++goal_handle_it;
        }
      }
    }
    return future;
  }

  /// Asks for a goal's result (once per goal; later calls share the first request).
  /**
   * \throws exceptions::UnknownGoalHandleError if the client has forgotten the goal (its result
   *   was already delivered, or the handle belongs to another client), or for a null handle
   *   (the handle of a rejected goal).
   */
  std::shared_future<WrappedResult> async_get_result(
    typename GoalHandle::SharedPtr goal_handle, ResultCallback result_callback = nullptr)
  {
    std::lock_guard<std::mutex> lock(goal_handles_mutex_);
    if (!goal_handle || goal_handles_.count(goal_handle->get_goal_id()) == 0) {
      throw exceptions::UnknownGoalHandleError();
    }
    if (goal_handle->is_invalidated()) {
      std::rethrow_exception(goal_handle->invalidate_exception());
    }
    if (result_callback) {
      goal_handle->set_result_callback(result_callback);
    }
    this->make_result_aware(goal_handle);
    return goal_handle->async_get_result();
  }

  /// Asks the server to cancel one goal.
  /**
   * \throws exceptions::UnknownGoalHandleError if the client has forgotten the goal, or for a
   *   null handle.
   */
  std::shared_future<typename CancelResponse::SharedPtr> async_cancel_goal(
    typename GoalHandle::SharedPtr goal_handle, CancelCallback cancel_callback = nullptr)
  {
    std::lock_guard<std::mutex> lock(goal_handles_mutex_);
    if (!goal_handle || goal_handles_.count(goal_handle->get_goal_id()) == 0) {
      throw exceptions::UnknownGoalHandleError();
    }
    auto cancel_request = std::make_shared<CancelRequest>();
    cancel_request->goal_info.goal_id.uuid = goal_handle->get_goal_id();
    return async_cancel(cancel_request, cancel_callback);
  }

  /// Asks the server to cancel every goal.
  std::shared_future<typename CancelResponse::SharedPtr> async_cancel_all_goals(
    CancelCallback cancel_callback = nullptr)
  {
    auto cancel_request = std::make_shared<CancelRequest>();
    std::fill(
      cancel_request->goal_info.goal_id.uuid.begin(), cancel_request->goal_info.goal_id.uuid.end(),
      0u);
    return async_cancel(cancel_request, cancel_callback);
  }

  /// Asks the server to cancel every goal accepted at or before `stamp`.
  std::shared_future<typename CancelResponse::SharedPtr> async_cancel_goals_before(
    const rclcpp::Time & stamp, CancelCallback cancel_callback = nullptr)
  {
    auto cancel_request = std::make_shared<CancelRequest>();
    std::fill(
      cancel_request->goal_info.goal_id.uuid.begin(), cancel_request->goal_info.goal_id.uuid.end(),
      0u);
    const int64_t nanoseconds = stamp.nanoseconds();
    cancel_request->goal_info.stamp.sec = static_cast<int32_t>(nanoseconds / 1000000000LL);
    cancel_request->goal_info.stamp.nanosec = static_cast<uint32_t>(nanoseconds % 1000000000LL);
    return async_cancel(cancel_request, cancel_callback);
  }

  virtual ~Client()
  {
    std::lock_guard<std::mutex> guard(goal_handles_mutex_);
    auto it = goal_handles_.begin();
    while (it != goal_handles_.end()) {
      typename GoalHandle::SharedPtr goal_handle = it->second.lock();
      if (goal_handle) {
        goal_handle->invalidate(exceptions::UnawareGoalHandleError());
      }
      it = goal_handles_.erase(it);
    }
  }

private:
  friend struct detail::ClientFactory;

  using SendGoalService = typename ActionT::Impl::SendGoalService;
  using GetResultService = typename ActionT::Impl::GetResultService;
  using CancelGoalService = typename ActionT::Impl::CancelGoalService;
  using FeedbackMessage = typename ActionT::Impl::FeedbackMessage;
  using GoalStatusMessage = typename ActionT::Impl::GoalStatusMessage;

  Client(
    rclcpp::Node & node, const std::string & action_name,
    const rcl_action_client_options_t & options)
  : ClientBase(node, action_name, options)
  {
  }

  void create_endpoints(rclcpp::Node & node, rclcpp::CallbackGroup::SharedPtr group)
  {
    const WeakPtr weak_this = this->shared_from_this();
    const rcl_action_client_options_t & options = client_options();

    goal_client_ = node.create_client<SendGoalService>(
      action_name() + "/_action/send_goal", options.goal_service_qos, group);
    result_client_ = node.create_client<GetResultService>(
      action_name() + "/_action/get_result", options.result_service_qos, group);
    cancel_client_ = node.create_client<CancelGoalService>(
      action_name() + "/_action/cancel_goal", options.cancel_service_qos, group);

    rclcpp::SubscriptionOptions subscription_options;
    subscription_options.callback_group = group;
    feedback_subscription_ = node.create_subscription<FeedbackMessage>(
      action_name() + "/_action/feedback",
      rclcpp::QoS(
        rclcpp::QoSInitialization::from_rmw(options.feedback_topic_qos),
        options.feedback_topic_qos),
      [weak_this](std::shared_ptr<const FeedbackMessage> message) {
        if (auto self = weak_this.lock()) {
          self->handle_feedback_message(*message);
        }
      },
      subscription_options);
    status_subscription_ = node.create_subscription<GoalStatusMessage>(
      action_name() + "/_action/status",
      rclcpp::QoS(
        rclcpp::QoSInitialization::from_rmw(options.status_topic_qos), options.status_topic_qos),
      [weak_this](std::shared_ptr<const GoalStatusMessage> message) {
        if (auto self = weak_this.lock()) {
          self->handle_status_message(*message);
        }
      },
      subscription_options);

    set_server_endpoints(
      goal_client_, result_client_, cancel_client_, feedback_subscription_, status_subscription_);
  }

  void handle_goal_response(
    const std::shared_ptr<typename SendGoalService::Request> & goal_request,
    const std::shared_ptr<typename SendGoalService::Response> & goal_response,
    const SendGoalOptions & options,
    const std::shared_ptr<std::promise<typename GoalHandle::SharedPtr>> & promise)
  {
    if (!goal_response->accepted) {
      promise->set_value(nullptr);
      if (options.goal_response_callback) {
        options.goal_response_callback(nullptr);
      }
      return;
    }
    GoalInfo goal_info;
    goal_info.goal_id.uuid = goal_request->goal_id.uuid;
    goal_info.stamp = goal_response->stamp;
    typename GoalHandle::SharedPtr goal_handle(
      new GoalHandle(goal_info, options.feedback_callback, options.result_callback));
    {
      std::lock_guard<std::mutex> guard(goal_handles_mutex_);
      goal_handles_[goal_handle->get_goal_id()] = goal_handle;
    }
    promise->set_value(goal_handle);
    if (options.goal_response_callback) {
      options.goal_response_callback(goal_handle);
    }
    if (options.result_callback) {
      make_result_aware(goal_handle);
    }
  }

  void handle_feedback_message(const FeedbackMessage & feedback_message)
  {
    typename GoalHandle::SharedPtr goal_handle;
    {
      std::lock_guard<std::mutex> guard(goal_handles_mutex_);
      const GoalUUID & goal_id = feedback_message.goal_id.uuid;
      auto element = goal_handles_.find(goal_id);
      if (element == goal_handles_.end()) {
        RCLCPP_DEBUG(get_logger(), "Received feedback for unknown goal. Ignoring...");
        return;
      }
      goal_handle = element->second.lock();
      if (!goal_handle) {
        goal_handles_.erase(element);
        return;
      }
    }
    auto feedback = std::make_shared<Feedback>(feedback_message.feedback);
    goal_handle->call_feedback_callback(goal_handle, feedback);
  }

  void handle_status_message(const GoalStatusMessage & status_message)
  {
    std::lock_guard<std::mutex> guard(goal_handles_mutex_);
    for (const GoalStatus & status : status_message.status_list) {
      const GoalUUID & goal_id = status.goal_info.goal_id.uuid;
      auto element = goal_handles_.find(goal_id);
      if (element == goal_handles_.end()) {
        continue;
      }
      typename GoalHandle::SharedPtr goal_handle = element->second.lock();
      if (!goal_handle) {
        goal_handles_.erase(element);
        continue;
      }
      goal_handle->set_status(status.status);
    }
  }

  void make_result_aware(typename GoalHandle::SharedPtr goal_handle)
  {
    // One request per goal: later callers share its future.
    if (goal_handle->set_result_awareness(true)) {
      return;
    }
    auto goal_result_request = std::make_shared<typename GetResultService::Request>();
    goal_result_request->goal_id.uuid = goal_handle->get_goal_id();
    const WeakPtr weak_this = this->shared_from_this();
    result_client_->async_send_request(
      goal_result_request,
      [goal_handle,
       weak_this](typename rclcpp::Client<GetResultService>::SharedFuture response_future) {
        const auto result_response = response_future.get();
        WrappedResult wrapped_result;
        wrapped_result.result = std::make_shared<typename ActionT::Result>(result_response->result);
        wrapped_result.goal_id = goal_handle->get_goal_id();
        wrapped_result.code = static_cast<ResultCode>(result_response->status);
        goal_handle->set_result(wrapped_result);
        if (auto self = weak_this.lock()) {
          std::lock_guard<std::mutex> lock(self->goal_handles_mutex_);
          self->goal_handles_.erase(goal_handle->get_goal_id());
        }
      });
  }

  std::shared_future<typename CancelResponse::SharedPtr> async_cancel(
    typename CancelRequest::SharedPtr cancel_request, CancelCallback cancel_callback = nullptr)
  {
    auto promise = std::make_shared<std::promise<typename CancelResponse::SharedPtr>>();
    std::shared_future<typename CancelResponse::SharedPtr> future(promise->get_future());
    cancel_client_->async_send_request(
      cancel_request, [cancel_callback, promise](
                        typename rclcpp::Client<CancelGoalService>::SharedFuture response_future) {
        auto cancel_response = response_future.get();
        promise->set_value(cancel_response);
        if (cancel_callback) {
          cancel_callback(cancel_response);
        }
      });
    return future;
  }

  std::shared_ptr<rclcpp::Client<SendGoalService>> goal_client_;
  std::shared_ptr<rclcpp::Client<GetResultService>> result_client_;
  std::shared_ptr<rclcpp::Client<CancelGoalService>> cancel_client_;
  std::shared_ptr<rclcpp::Subscription<FeedbackMessage>> feedback_subscription_;
  std::shared_ptr<rclcpp::Subscription<GoalStatusMessage>> status_subscription_;

  std::map<GoalUUID, typename GoalHandle::WeakPtr> goal_handles_;
  std::mutex goal_handles_mutex_;
};

namespace detail
{

/// Builds a client and its endpoints in two steps: callbacks need a weak reference to it.
struct ClientFactory
{
  template <typename ActionT>
  static typename Client<ActionT>::SharedPtr make(
    rclcpp::Node & node, const std::string & name, rclcpp::CallbackGroup::SharedPtr group,
    const rcl_action_client_options_t & options)
  {
    typename Client<ActionT>::SharedPtr client(new Client<ActionT>(node, name, options));
    create_action_endpoints(name, [&]() { client->create_endpoints(node, group); });
    return client;
  }
};

}  // namespace detail
}  // namespace rclcpp_action

#endif  // RCLCPP_ACTION__CLIENT_HPP_

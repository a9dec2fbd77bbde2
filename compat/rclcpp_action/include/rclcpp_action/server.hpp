// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// An action server: answers goal, cancel and result requests, tracks every accepted goal
// through the goal state machine, and publishes feedback and the goals' status.
#ifndef RCLCPP_ACTION__SERVER_HPP_
#define RCLCPP_ACTION__SERVER_HPP_

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "action_msgs/msg/goal_status.hpp"
#include "action_msgs/msg/goal_status_array.hpp"
#include "action_msgs/srv/cancel_goal.hpp"
#include "rcl_action/action_server.h"
#include "rclcpp/rclcpp.hpp"
#include "rclcpp_action/detail/action_name_error.hpp"
#include "rclcpp_action/server_goal_handle.hpp"
#include "rclcpp_action/types.hpp"

namespace rclcpp_action
{

/// The user's answer to a goal request.
enum class GoalResponse : int8_t {
  /// The goal is rejected and will not be executed.
  REJECT = 1,
  /// The server accepts the goal and moves it to EXECUTING at once.
  ACCEPT_AND_EXECUTE = 2,
  /// The server accepts the goal; it stays ACCEPTED until its handle's execute() is called.
  ACCEPT_AND_DEFER = 3,
};

/// The user's answer to a request to cancel one goal.
enum class CancelResponse : int8_t {
  /// The goal keeps its state.
  REJECT = 1,
  /// The goal moves to CANCELING.
  ACCEPT = 2,
};

class ServerBaseImpl;

namespace detail
{
struct ServerFactory;
}  // namespace detail

/// The part of an action server that does not depend on the action type.
/**
 * It owns the cancel service, the status publisher and the expiry timer, the table of goals
 * (kept after they end, until they expire), the stored results and the result requests that
 * wait for a goal to end.
 */
class ServerBase
{
public:
  virtual ~ServerBase();

  ServerBase(const ServerBase &) = delete;
  ServerBase & operator=(const ServerBase &) = delete;

protected:
  ServerBase(
    rclcpp::Node & node, const std::string & name, const rcl_action_server_options_t & options);

  /// Creates the cancel service, the status publisher and the expiry timer; their callbacks
  /// reach the server through `self` only while it exists.
  void create_base_endpoints(
    rclcpp::Node & node, rclcpp::CallbackGroup::SharedPtr group, std::weak_ptr<ServerBase> self);

  /// Makes the goal, cancel and result services one executor item that takes ready goal
  /// requests before cancel requests before result requests, as rclcpp_action's server (one
  /// waitable) does: a cancel sent right behind its goal then finds the goal.
  void serve_requests_in_order(
    std::shared_ptr<rclcpp::ServiceBase> goal_service,
    std::shared_ptr<rclcpp::ServiceBase> result_service);

  const std::string & action_name() const;
  const rcl_action_server_options_t & server_options() const;
  rclcpp::Logger get_logger() const;

  bool goal_exists(const GoalUUID & uuid) const;

  /// Records a goal the user accepted (stamped with the server clock) and publishes the status.
  /// ACCEPT_AND_EXECUTE moves it to EXECUTING first. nullptr if a goal with this id exists.
  std::shared_ptr<detail::GoalRecord> accept_new_goal(const GoalUUID & uuid, GoalResponse response);

  /// For a result request: the response to send now (the stored result, or an UNKNOWN status
  /// for a goal the server does not know), or nullptr when the request waits for the goal's end.
  std::shared_ptr<void> result_or_defer(
    const GoalUUID & uuid, const rmw_request_id_t & request_header);

  /// A goal reached a terminal state: stores its result, answers the waiting result requests,
  /// publishes the status and schedules the goal's expiry.
  void on_goal_terminal(const GoalUUID & uuid, std::shared_ptr<void> result_response) noexcept;

  /// Publishes the status of every goal the server knows.
  void publish_status();

  virtual CancelResponse call_handle_cancel_callback(const GoalUUID & uuid) = 0;
  virtual std::shared_ptr<void> create_result_response(int8_t status) const = 0;
  virtual void send_result_response(
    rmw_request_id_t & request_header, const std::shared_ptr<void> & response) = 0;
  /// Drops the server's weak reference to a goal's handle.
  virtual void forget_goal_handle(const GoalUUID & uuid) = 0;

private:
  void execute_cancel_request_received(
    const std::shared_ptr<rmw_request_id_t> & request_header,
    const std::shared_ptr<action_msgs::srv::CancelGoal::Request> & request);
  void execute_check_expired_goals();

  std::unique_ptr<ServerBaseImpl> pimpl_;
};

/// An action server for one action type; create it with rclcpp_action::create_server().
template <typename ActionT>
class Server : public ServerBase, public std::enable_shared_from_this<Server<ActionT>>
{
public:
  using SharedPtr = std::shared_ptr<Server<ActionT>>;
  using ConstSharedPtr = std::shared_ptr<const Server<ActionT>>;
  using WeakPtr = std::weak_ptr<Server<ActionT>>;
  using ConstWeakPtr = std::weak_ptr<const Server<ActionT>>;
  using UniquePtr = std::unique_ptr<Server<ActionT>>;

  /// Decides about a new goal; called before the goal exists on the server.
  using GoalCallback =
    std::function<GoalResponse(const GoalUUID &, std::shared_ptr<const typename ActionT::Goal>)>;
  /// Decides about cancelling one goal.
  using CancelCallback =
    std::function<CancelResponse(const std::shared_ptr<ServerGoalHandle<ActionT>>)>;
  /// Receives each accepted goal; must return quickly (start the work elsewhere).
  using AcceptedCallback = std::function<void(const std::shared_ptr<ServerGoalHandle<ActionT>>)>;

  virtual ~Server() = default;

protected:
  CancelResponse call_handle_cancel_callback(const GoalUUID & uuid) override
  {
    std::shared_ptr<ServerGoalHandle<ActionT>> goal_handle;
    {
      std::lock_guard<std::mutex> lock(goal_handles_mutex_);
      auto element = goal_handles_.find(uuid);
      if (element != goal_handles_.end()) {
        goal_handle = element->second.lock();
      }
    }
    CancelResponse response = CancelResponse::REJECT;
    if (goal_handle) {
      response = handle_cancel_(goal_handle);
      if (CancelResponse::ACCEPT == response) {
        try {
          goal_handle->_cancel_goal();
        } catch (const rclcpp::exceptions::RCLError &) {
          // The goal ended while the callback ran: there is nothing left to cancel.
          response = CancelResponse::REJECT;
        }
      }
    }
    return response;
  }

  std::shared_ptr<void> create_result_response(int8_t status) const override
  {
    auto response = std::make_shared<typename ActionT::Impl::GetResultService::Response>();
    response->status = status;
    return response;
  }

  void send_result_response(
    rmw_request_id_t & request_header, const std::shared_ptr<void> & response) override
  {
    using Response = typename ActionT::Impl::GetResultService::Response;
    result_service_->send_response(request_header, *std::static_pointer_cast<Response>(response));
  }

  void forget_goal_handle(const GoalUUID & uuid) override
  {
    std::lock_guard<std::mutex> lock(goal_handles_mutex_);
    goal_handles_.erase(uuid);
  }

private:
  friend struct detail::ServerFactory;

  using SendGoalService = typename ActionT::Impl::SendGoalService;
  using GetResultService = typename ActionT::Impl::GetResultService;
  using FeedbackMessage = typename ActionT::Impl::FeedbackMessage;

  Server(
    rclcpp::Node & node, const std::string & name, const rcl_action_server_options_t & options,
    GoalCallback handle_goal, CancelCallback handle_cancel, AcceptedCallback handle_accepted)
  : ServerBase(node, name, options),
    handle_goal_(std::move(handle_goal)),
    handle_cancel_(std::move(handle_cancel)),
    handle_accepted_(std::move(handle_accepted))
  {
  }

  void create_endpoints(rclcpp::Node & node, rclcpp::CallbackGroup::SharedPtr group)
  {
    const WeakPtr weak_this = this->shared_from_this();
    create_base_endpoints(node, group, weak_this);
    const rcl_action_server_options_t & options = server_options();

    goal_service_ = node.create_service<SendGoalService>(
      action_name() + "/_action/send_goal",
      [weak_this](
        std::shared_ptr<rmw_request_id_t> request_header,
        std::shared_ptr<typename SendGoalService::Request> request) {
        if (auto self = weak_this.lock()) {
          self->execute_goal_request_received(request_header, request);
        }
      },
      options.goal_service_qos, group);

    result_service_ = node.create_service<GetResultService>(
      action_name() + "/_action/get_result",
      [weak_this](
        std::shared_ptr<rmw_request_id_t> request_header,
        std::shared_ptr<typename GetResultService::Request> request) {
        if (auto self = weak_this.lock()) {
          self->execute_result_request_received(request_header, request);
        }
      },
      options.result_service_qos, group);
    serve_requests_in_order(goal_service_, result_service_);

    feedback_publisher_ = node.create_publisher<FeedbackMessage>(
      action_name() + "/_action/feedback",
      rclcpp::QoS(
        rclcpp::QoSInitialization::from_rmw(options.feedback_topic_qos),
        options.feedback_topic_qos));
  }

  void execute_goal_request_received(
    const std::shared_ptr<rmw_request_id_t> & request_header,
    const std::shared_ptr<typename SendGoalService::Request> & request)
  {
    const GoalUUID uuid = request->goal_id.uuid;
    const std::shared_ptr<const typename ActionT::Goal> goal(request, &request->goal);

    GoalResponse user_response = GoalResponse::REJECT;
    if (goal_exists(uuid)) {
      RCLCPP_WARN(
        get_logger(), "Rejected goal request %s: a goal with this id already exists",
        to_string(uuid).c_str());
    } else {
      user_response = handle_goal_(uuid, goal);
    }
    const bool accepted = GoalResponse::ACCEPT_AND_EXECUTE == user_response ||
                          GoalResponse::ACCEPT_AND_DEFER == user_response;

    // The response goes out before the goal exists, as rclcpp_action does; its stamp stays zero.
    typename SendGoalService::Response response;
    response.accepted = accepted;
    try {
      goal_service_->send_response(*request_header, response);
    } catch (const std::exception & error) {
      RCLCPP_WARN(
        get_logger(), "Failed to send goal response %s: %s", to_string(uuid).c_str(), error.what());
      return;
    }
    if (!accepted) {
      return;
    }

    std::shared_ptr<detail::GoalRecord> record = accept_new_goal(uuid, user_response);
    if (!record) {
      RCLCPP_ERROR(
        get_logger(), "Goal %s was accepted twice at the same time; the second is ignored",
        to_string(uuid).c_str());
      return;
    }

    const WeakPtr weak_this = this->shared_from_this();
    auto on_terminal_state = [weak_this](
                               const GoalUUID & goal_uuid, std::shared_ptr<void> result_response) {
      if (auto self = weak_this.lock()) {
        self->on_goal_terminal(goal_uuid, std::move(result_response));
      }
    };
    auto on_executing = [weak_this](const GoalUUID &) {
      if (auto self = weak_this.lock()) {
        self->publish_status();
      }
    };
    auto publish_feedback = [weak_this](std::shared_ptr<FeedbackMessage> feedback_message) {
      if (auto self = weak_this.lock()) {
        self->feedback_publisher_->publish(*feedback_message);
      }
    };
    std::shared_ptr<ServerGoalHandle<ActionT>> goal_handle(new ServerGoalHandle<ActionT>(
      record, uuid, goal, on_terminal_state, on_executing, publish_feedback));
    {
      std::lock_guard<std::mutex> lock(goal_handles_mutex_);
      goal_handles_[uuid] = goal_handle;
    }
    handle_accepted_(std::move(goal_handle));
  }

  void execute_result_request_received(
    const std::shared_ptr<rmw_request_id_t> & request_header,
    const std::shared_ptr<typename GetResultService::Request> & request)
  {
    const GoalUUID uuid = request->goal_id.uuid;
    std::shared_ptr<void> response = result_or_defer(uuid, *request_header);
    if (!response) {
      return;
    }
    try {
      send_result_response(*request_header, response);
    } catch (const std::exception & error) {
      RCLCPP_WARN(
        get_logger(), "Failed to send result response %s: %s", to_string(uuid).c_str(),
        error.what());
    }
  }

  GoalCallback handle_goal_;
  CancelCallback handle_cancel_;
  AcceptedCallback handle_accepted_;

  std::shared_ptr<rclcpp::Service<SendGoalService>> goal_service_;
  std::shared_ptr<rclcpp::Service<GetResultService>> result_service_;
  std::shared_ptr<rclcpp::Publisher<FeedbackMessage>> feedback_publisher_;

  std::mutex goal_handles_mutex_;
  // Weak: the user owns the handles; one released while active ends its goal as CANCELED.
  std::unordered_map<GoalUUID, std::weak_ptr<ServerGoalHandle<ActionT>>> goal_handles_;
};

namespace detail
{

/// Builds a server and its endpoints in two steps: callbacks need a weak reference to it.
struct ServerFactory
{
  template <typename ActionT>
  static typename Server<ActionT>::SharedPtr make(
    rclcpp::Node & node, const std::string & name,
    typename Server<ActionT>::GoalCallback handle_goal,
    typename Server<ActionT>::CancelCallback handle_cancel,
    typename Server<ActionT>::AcceptedCallback handle_accepted,
    const rcl_action_server_options_t & options, rclcpp::CallbackGroup::SharedPtr group)
  {
    typename Server<ActionT>::SharedPtr server(new Server<ActionT>(
      node, name, options, std::move(handle_goal), std::move(handle_cancel),
      std::move(handle_accepted)));
    create_action_endpoints(name, [&]() { server->create_endpoints(node, group); });
    return server;
  }
};

}  // namespace detail
}  // namespace rclcpp_action

#endif  // RCLCPP_ACTION__SERVER_HPP_

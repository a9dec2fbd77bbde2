// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "vantrelo_arm_test_support/ros_peer.hpp"

#include <future>
#include <utility>

#if __has_include("rclcpp/version.h")
#include "rclcpp/version.h"
#endif
#include "vantrelo_protocol/fixed_names.hpp"

namespace test_support
{
namespace
{

// Humble's rclcpp takes a service's QoS as rmw_qos_profile_t only; from
// rclcpp 17 on it takes rclcpp::QoS, and Jazzy's deprecates the older kind.
#if defined(RCLCPP_VERSION_MAJOR) && RCLCPP_VERSION_MAJOR >= 17
rclcpp::QoS ServicesQos() { return rclcpp::ServicesQoS(); }
#else
rmw_qos_profile_t ServicesQos() { return rmw_qos_profile_services_default; }
#endif

}  // namespace

using ExceptionHandleSrv = vantrelo_protocol::srv::ExceptionHandleSrv;

// The subscriptions and the action client stay in the node's default callback group, which runs
// one callback at a time, while the exception service uses the reentrant group. The spinner thread
// starts last, so no callback runs before the members it uses are set.
RosPeer::RosPeer(const PeerNames & names) : names_(names)
{
  node_ = std::make_shared<rclcpp::Node>(names_.node);
  reentrant_group_ = node_->create_callback_group(rclcpp::CallbackGroupType::Reentrant);
  action_client_ = rclcpp_action::create_client<ArmTaskDecision>(node_, names_.action);
  for (const auto & topic : names_.object_topics) {
    object_pubs_.push_back(node_->create_publisher<vantrelo_protocol::msg::ObjectList>(topic, 1));
  }
  // The heartbeat topic is a fixed name, not part of PeerNames, so several peers in one process
  // all listen to the same one.
  status_sub_ = node_->create_subscription<std_msgs::msg::Bool>(
    vantrelo_protocol::fixed_names::kHeartbeatTopic, 10, [this](const std_msgs::msg::Bool & msg) {
      std::lock_guard<std::mutex> lock(mutex_);
      // Stamped with the time the callback ran, not a time from the message; taking it under the
      // lock keeps the records in time order.
      status_.push_back({Clock::now(), msg.data ? "true" : "false"});
    });
  stop_sub_ = node_->create_subscription<std_msgs::msg::String>(
    names_.stop_topic, rclcpp::QoS(50), [this](const std_msgs::msg::String & msg) {
      std::lock_guard<std::mutex> lock(mutex_);
      stops_.push_back({Clock::now(), msg.data});
    });
  exception_sub_ = node_->create_subscription<vantrelo_protocol::msg::ExceptionHandle>(
    names_.exception_topic, rclcpp::QoS(50),
    [this](const vantrelo_protocol::msg::ExceptionHandle & msg) {
      std::lock_guard<std::mutex> lock(mutex_);
      reports_.push_back({Clock::now(), std::to_string(msg.errornum)});
    });
  // With four threads, a service handler sleeping through its delay holds up one of them and the
  // others still serve topics and results. Four overlapping delayed requests would occupy them
  // all.
  executor_ =
    std::make_shared<rclcpp::executors::MultiThreadedExecutor>(rclcpp::ExecutorOptions(), 4);
  executor_->add_node(node_);
  spinner_ = std::thread([this] {
    executor_->spin();
    spinner_ended_ = true;
  });
}

RosPeer::~RosPeer()
{
  // rclcpp's cancel() before spin() has begun is lost (spin then runs on), as
  // when a test ends right after making its peer: repeat it until spin is over.
  while (!spinner_ended_) {
    executor_->cancel();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The callbacks use this object's members, so the thread must have ended before those are
  // destroyed.
  spinner_.join();
}

bool RosPeer::WaitForActionServer(std::chrono::seconds timeout)
{
  return action_client_->wait_for_action_server(timeout);
}

bool RosPeer::ActionServerIsReady() const { return action_client_->action_server_is_ready(); }

std::optional<RosPeer::SentGoal> RosPeer::Send(
  int32_t task_mode, uint8_t class_id, std::chrono::milliseconds timeout)
{
  ArmTaskDecision::Goal goal;
  goal.task_mode = task_mode;
  goal.aim_trash_info.class_id = class_id;
  goal.aim_trash_info.is_transparent = true;
  goal.aim_trash_info.map_pose.position.x = 1.5;

  // Both promises are shared with the callbacks, because an answer may come after this method has
  // timed out and returned; it then still has somewhere to go.
  auto accepted = std::make_shared<std::promise<bool>>();
  auto result = std::make_shared<
    std::promise<rclcpp_action::ClientGoalHandle<ArmTaskDecision>::WrappedResult>>();
  rclcpp_action::Client<ArmTaskDecision>::SendGoalOptions options;
  options.goal_response_callback =
    [accepted](rclcpp_action::ClientGoalHandle<ArmTaskDecision>::SharedPtr handle) {
      // rclcpp_action passes a null handle when the server rejects the goal.
      accepted->set_value(handle != nullptr);
    };
  options.result_callback =
    [result](const rclcpp_action::ClientGoalHandle<ArmTaskDecision>::WrappedResult & r) {
      result->set_value(r);
    };
  SentGoal sent;
  // Taken before sending, so the elapsed time includes the wait for acceptance.
  sent.sent_at = Clock::now();
  sent.result = result->get_future().share();
  action_client_->async_send_goal(goal, options);
  auto accepted_future = accepted->get_future();
  if (accepted_future.wait_for(timeout) != std::future_status::ready) {
    // Giving up here does not cancel the goal: the server may still accept and run it.
    return std::nullopt;
  }
  sent.outcome.accepted = accepted_future.get();
  return sent;
}

std::optional<GoalOutcome> RosPeer::Collect(
  const SentGoal & sent, std::chrono::milliseconds timeout)
{
  GoalOutcome outcome = sent.outcome;
  // A rejected goal never gets a result, so its outcome is complete already.
  if (!outcome.accepted) {
    return outcome;
  }
  if (sent.result.wait_for(timeout) != std::future_status::ready) {
    // Means not finished yet. The future is shared and stays valid, so the same goal can be
    // collected again later.
    return std::nullopt;
  }
  const auto wrapped = sent.result.get();
  // True only when the action ended as SUCCEEDED; an aborted or cancelled goal leaves it false,
  // though the fields below are still filled in. The `success` field is separate: it is what the
  // server wrote in its result.
  outcome.result_received = wrapped.code == rclcpp_action::ResultCode::SUCCEEDED;
  outcome.success = wrapped.result->success;
  outcome.status_code = wrapped.result->status_code;
  outcome.message = wrapped.result->message;
  // Measured when the result is collected: one that arrived after 200 ms but is fetched at 900 ms
  // reports about 900 ms.
  outcome.elapsed =
    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent.sent_at);
  return outcome;
}

bool RosPeer::SendGoalAsync(int32_t task_mode, uint8_t class_id, std::chrono::milliseconds timeout)
{
  auto sent = Send(task_mode, class_id, timeout);
  // Locked only after Send, which blocks, since the topic and service callbacks need the same
  // mutex. The stored goal replaces the previous one; after a timeout it is empty, and
  // WaitForAsyncResult then returns at once.
  std::lock_guard<std::mutex> lock(mutex_);
  async_goal_ = sent;
  return sent && sent->outcome.accepted;
}

std::optional<GoalOutcome> RosPeer::WaitForAsyncResult(std::chrono::milliseconds timeout)
{
  std::optional<SentGoal> sent;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Copied out so that the wait in Collect happens without the lock.
    sent = async_goal_;
  }
  if (!sent) {
    return std::nullopt;
  }
  return Collect(*sent, timeout);
}

// Returns without waiting for the server's answer to the cancel request.
void RosPeer::CancelAll() { action_client_->async_cancel_all_goals(); }

// The timeout applies to acceptance and then again to the result, so a call with 2 s can take up
// to 4 s.
GoalOutcome RosPeer::SendGoal(
  int32_t task_mode, uint8_t class_id, std::chrono::milliseconds timeout)
{
  const auto sent = Send(task_mode, class_id, timeout);
  if (!sent) {
    return GoalOutcome{};
  }
  GoalOutcome accepted_only = sent->outcome;
  // When no result comes in time, the caller still sees that the goal was accepted.
  return Collect(*sent, timeout).value_or(accepted_only);
}

void RosPeer::ServeExceptionHandling(bool ret, std::chrono::milliseconds delay)
{
  exception_service_ = node_->create_service<ExceptionHandleSrv>(
    names_.exception_service,
    [this, ret, delay](
      const std::shared_ptr<ExceptionHandleSrv::Request> request,
      std::shared_ptr<ExceptionHandleSrv::Response> response) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before the delay, so a test can see the request while its answer is still
        // pending.
        exception_requests_.push_back(request->status_code);
      }
      std::this_thread::sleep_for(delay);
      response->ret = ret;
    },
    ServicesQos(), reentrant_group_);
}

void RosPeer::HoldExceptionRequests()
{
  exception_service_ = node_->create_service<ExceptionHandleSrv>(
    names_.exception_service,
    [this](
      const std::shared_ptr<rmw_request_id_t> header,
      const std::shared_ptr<ExceptionHandleSrv::Request> request) {
      std::lock_guard<std::mutex> lock(mutex_);
      exception_requests_.push_back(request->status_code);
      held_requests_.push_back(header);
    },
    ServicesQos(), reentrant_group_);
}

void RosPeer::AnswerHeldRequests(bool ret)
{
  std::vector<std::shared_ptr<rmw_request_id_t>> held;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapping empties the list under the lock, so each held request is answered once, and the
    // sending happens outside it.
    held.swap(held_requests_);
  }
  ExceptionHandleSrv::Response response;
  response.ret = ret;
  for (const auto & header : held) {
    exception_service_->send_response(*header, response);
  }
}

void RosPeer::StopServingExceptionHandling()
{
  std::lock_guard<std::mutex> lock(mutex_);
  // Dropped together with the service: a later AnswerHeldRequests finds nothing to answer and does
  // not touch the reset pointer.
  held_requests_.clear();
  exception_service_.reset();
}

std::vector<int32_t> RosPeer::ExceptionRequests() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return exception_requests_;
}

void RosPeer::PublishObjects(
  std::size_t topic_index, const std::vector<std::pair<double, double>> & xy)
{
  vantrelo_protocol::msg::ObjectList list;
  for (const auto & [x, y] : xy) {
    vantrelo_protocol::msg::Object object;
    object.x = x;
    object.y = y;
    list.objects.push_back(object);
  }
  // An index beyond the configured object topics throws std::out_of_range; an empty `xy` publishes
  // an empty list.
  object_pubs_.at(topic_index)->publish(list);
}

void RosPeer::PublishObjectsFor(
  std::size_t topic_index, const std::vector<std::pair<double, double>> & xy,
  std::chrono::milliseconds duration)
{
  // Blocks the caller throughout. The first list goes out at once, so 200 ms gives about four (at
  // 0, 50, 100 and 150 ms), and a zero duration gives none.
  const auto end = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < end) {
    PublishObjects(topic_index, xy);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::vector<Stamped> RosPeer::StatusMessages() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return status_;
}

std::vector<Stamped> RosPeer::StopMessages() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return stops_;
}

std::vector<Stamped> RosPeer::ExceptionReports() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return reports_;
}

// Held requests and the goal sent last are kept, so they can still be answered or collected
// afterwards.
void RosPeer::ClearRecords()
{
  std::lock_guard<std::mutex> lock(mutex_);
  status_.clear();
  stops_.clear();
  reports_.clear();
  exception_requests_.clear();
}

}  // namespace test_support

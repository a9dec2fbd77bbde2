// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The rest of the robot, as the node's tests see it: an action client, an
// exception-handling service, detector publishers and listeners on the
// node's outputs, all on one test node spun in the background.
#ifndef VANTRELO_ARM_TEST_SUPPORT__ROS_PEER_HPP_
#define VANTRELO_ARM_TEST_SUPPORT__ROS_PEER_HPP_

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <rclcpp/rclcpp.hpp>
#include <rclcpp_action/rclcpp_action.hpp>
#include <std_msgs/msg/bool.hpp>
#include <std_msgs/msg/string.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vantrelo_arm_test_support/test_task_modes.hpp>
#include <vantrelo_protocol/action/arm_task_decision.hpp>
#include <vantrelo_protocol/msg/exception_handle.hpp>
#include <vantrelo_protocol/msg/object_list.hpp>
#include <vantrelo_protocol/srv/exception_handle_srv.hpp>
#include <vector>

namespace test_support
{

using Clock = std::chrono::steady_clock;

struct GoalOutcome
{
  bool accepted = false;
  bool result_received = false;
  bool success = false;
  int32_t status_code = 0;
  std::string message;
  std::chrono::milliseconds elapsed{0};
};

struct Stamped
{
  Clock::time_point at;
  std::string text;
};

struct PeerNames
{
  // Several peers in one process (one per node of a fleet) each need a name of
  // their own: rcl warns about, and shares the log publisher of, a repeated one.
  std::string node = "arm_task_center_test_peer";
  std::string action = "/test/arm_task_center";
  std::string exception_service = "/test/exception_handle";
  std::string exception_topic = "/test/exception_report";
  std::string stop_topic = "/test/stop";
  std::vector<std::string> object_topics{"/test/objects_a", "/test/objects_b"};
};

class RosPeer
{
public:
  using ArmTaskDecision = vantrelo_protocol::action::ArmTaskDecision;

  explicit RosPeer(const PeerNames & names = PeerNames());
  ~RosPeer();

  bool WaitForActionServer(std::chrono::seconds timeout);
  // Whether the action server is discovered now (it goes when its participant's lease ends).
  bool ActionServerIsReady() const;
  // Sends a goal and waits up to `timeout` for its result.
  GoalOutcome SendGoal(int32_t task_mode, uint8_t class_id, std::chrono::milliseconds timeout);
  // Sends a goal and returns once it was accepted or rejected; the result is
  // collected in the background (see LastOutcome).
  bool SendGoalAsync(int32_t task_mode, uint8_t class_id, std::chrono::milliseconds timeout);
  // The same for a goal the test plug-in's TaskModeScript plays.
  GoalOutcome SendGoal(TestTaskMode mode, uint8_t class_id, std::chrono::milliseconds timeout)
  {
    return SendGoal(ModeNumber(mode), class_id, timeout);
  }
  bool SendGoalAsync(TestTaskMode mode, uint8_t class_id, std::chrono::milliseconds timeout)
  {
    return SendGoalAsync(ModeNumber(mode), class_id, timeout);
  }
  std::optional<GoalOutcome> WaitForAsyncResult(std::chrono::milliseconds timeout);
  void CancelAll();

  // Starts the exception-handling service, answering `ret` after `delay`.
  void ServeExceptionHandling(bool ret, std::chrono::milliseconds delay);
  std::vector<int32_t> ExceptionRequests() const;
  // Starts the exception-handling service that keeps every request unanswered
  // until AnswerHeldRequests.
  void HoldExceptionRequests();
  void AnswerHeldRequests(bool ret);
  // Takes the exception-handling service off the graph, as a dying server does.
  void StopServingExceptionHandling();

  void PublishObjects(std::size_t topic_index, const std::vector<std::pair<double, double>> & xy);
  // Publishes the same list for `duration` at 20 Hz on one topic.
  void PublishObjectsFor(
    std::size_t topic_index, const std::vector<std::pair<double, double>> & xy,
    std::chrono::milliseconds duration);

  std::vector<Stamped> StatusMessages() const;
  std::vector<Stamped> StopMessages() const;
  std::vector<Stamped> ExceptionReports() const;
  void ClearRecords();

  rclcpp::Node::SharedPtr node() const { return node_; }

private:
  PeerNames names_;
  rclcpp::Node::SharedPtr node_;
  rclcpp::CallbackGroup::SharedPtr reentrant_group_;
  rclcpp_action::Client<ArmTaskDecision>::SharedPtr action_client_;
  rclcpp::Service<vantrelo_protocol::srv::ExceptionHandleSrv>::SharedPtr exception_service_;
  std::vector<rclcpp::Publisher<vantrelo_protocol::msg::ObjectList>::SharedPtr> object_pubs_;
  rclcpp::Subscription<std_msgs::msg::Bool>::SharedPtr status_sub_;
  rclcpp::Subscription<std_msgs::msg::String>::SharedPtr stop_sub_;
  rclcpp::Subscription<vantrelo_protocol::msg::ExceptionHandle>::SharedPtr exception_sub_;
  std::shared_ptr<rclcpp::executors::MultiThreadedExecutor> executor_;
  std::atomic<bool> spinner_ended_{false};
  std::thread spinner_;

  mutable std::mutex mutex_;
  std::vector<int32_t> exception_requests_;
  std::vector<std::shared_ptr<rmw_request_id_t>> held_requests_;
  std::vector<Stamped> status_;
  std::vector<Stamped> stops_;
  std::vector<Stamped> reports_;
  using ResultFuture =
    std::shared_future<rclcpp_action::ClientGoalHandle<ArmTaskDecision>::WrappedResult>;
  struct SentGoal
  {
    GoalOutcome outcome;
    ResultFuture result;
    Clock::time_point sent_at;
  };
  // Sends a goal and waits for its acceptance; nullopt if no answer came in time.
  std::optional<SentGoal> Send(
    int32_t task_mode, uint8_t class_id, std::chrono::milliseconds timeout);
  static std::optional<GoalOutcome> Collect(
    const SentGoal & sent, std::chrono::milliseconds timeout);

  std::optional<SentGoal> async_goal_;
};

}  // namespace test_support

#endif  // VANTRELO_ARM_TEST_SUPPORT__ROS_PEER_HPP_

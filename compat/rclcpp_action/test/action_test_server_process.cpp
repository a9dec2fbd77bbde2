// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The server side of the two-process tests and of nothing else: /echo answers every goal with
// its own fields (rejecting the label "reject"), /fibonacci computes slowly with feedback and
// accepts every cancel request without stopping, so such a goal still succeeds.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "action_test_support.hpp"

namespace
{

using action_test::Echo;
using action_test::Fibonacci;

class TestServerNode : public rclcpp::Node
{
public:
  TestServerNode() : rclcpp::Node("action_test_server")
  {
    echo_server_ = rclcpp_action::create_server<Echo>(
      this, "/echo",
      [](const rclcpp_action::GoalUUID &, std::shared_ptr<const Echo::Goal> goal) {
        return goal->label == "reject" ? rclcpp_action::GoalResponse::REJECT
                                       : rclcpp_action::GoalResponse::ACCEPT_AND_EXECUTE;
      },
      [](std::shared_ptr<rclcpp_action::ServerGoalHandle<Echo>>) {
        return rclcpp_action::CancelResponse::REJECT;
      },
      [](std::shared_ptr<rclcpp_action::ServerGoalHandle<Echo>> goal_handle) {
        std::thread([goal_handle]() {
          auto feedback = std::make_shared<Echo::Feedback>();
          feedback->step = 1;
          feedback->note = "echoing " + goal_handle->get_goal()->label;
          goal_handle->publish_feedback(feedback);
          const auto & goal = *goal_handle->get_goal();
          auto result = std::make_shared<Echo::Result>();
          result->label = goal.label;
          result->count = goal.count;
          result->values = goal.values;
          result->flag = goal.flag;
          result->tag = goal.tag;
          result->deadline = goal.deadline;
          result->notes = {"first", "", "third note"};
          goal_handle->succeed(result);
        }).detach();
      });

    fibonacci_server_ = rclcpp_action::create_server<Fibonacci>(
      this, "/fibonacci",
      [](const rclcpp_action::GoalUUID &, std::shared_ptr<const Fibonacci::Goal> goal) {
        return goal->order >= 0 && goal->order <= 40
                 ? rclcpp_action::GoalResponse::ACCEPT_AND_EXECUTE
                 : rclcpp_action::GoalResponse::REJECT;
      },
      [](std::shared_ptr<rclcpp_action::ServerGoalHandle<Fibonacci>>) {
        return rclcpp_action::CancelResponse::ACCEPT;
      },
      [](std::shared_ptr<rclcpp_action::ServerGoalHandle<Fibonacci>> goal_handle) {
        std::thread([goal_handle]() {
          const auto sequence = action_test::fibonacci(goal_handle->get_goal()->order);
          auto feedback = std::make_shared<Fibonacci::Feedback>();
          for (const int32_t number : sequence) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            feedback->partial_sequence.push_back(number);
            goal_handle->publish_feedback(feedback);
          }
          auto result = std::make_shared<Fibonacci::Result>();
          result->sequence = sequence;
          goal_handle->succeed(result);
        }).detach();
      });
  }

private:
  rclcpp_action::Server<Echo>::SharedPtr echo_server_;
  rclcpp_action::Server<Fibonacci>::SharedPtr fibonacci_server_;
};

}  // namespace

int main(int argc, char ** argv)
{
  rclcpp::init(argc, argv);
  auto node = std::make_shared<TestServerNode>();
  std::printf("READY\n");
  std::fflush(stdout);
  // "--spin-after-ms N": the servers exist N ms before anything serves them, as in a node that
  // finishes its start-up after creating its endpoints.
  if (argc > 2 && std::string(argv[1]) == "--spin-after-ms") {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(argv[2])));
  }
  rclcpp::executors::MultiThreadedExecutor executor(rclcpp::ExecutorOptions(), 4);
  executor.add_node(node);
  executor.spin();
  rclcpp::shutdown();
  return 0;
}

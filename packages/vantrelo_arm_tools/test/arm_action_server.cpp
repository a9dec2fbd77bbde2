// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// An ArmTaskDecision server in a process of its own, for the tests that end
// the server under a running `armctl send-goal` (SIGKILL, SIGTERM). Every goal
// is accepted and runs until the process ends; a cancel request is accepted
// and changes nothing. Prints "serving NAME" once the server exists and "goal
// running" for each accepted goal, each line flushed.
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rclcpp/rclcpp.hpp"
#include "rclcpp_action/rclcpp_action.hpp"
#include "vantrelo_protocol/action/arm_task_decision.hpp"

namespace
{

using ArmTaskDecision = vantrelo_protocol::action::ArmTaskDecision;
using ServerGoalHandle = rclcpp_action::ServerGoalHandle<ArmTaskDecision>;

std::mutex running_mutex;

void say(const std::string & line)
{
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char ** argv)
{
  if (argc < 2) {
    std::fprintf(stderr, "usage: arm_action_server ACTION_NAME\n");
    return 2;
  }
  const std::string name = argv[1];
  rclcpp::init(argc, argv);
  auto node = std::make_shared<rclcpp::Node>("arm_action_server");
  std::vector<std::shared_ptr<ServerGoalHandle>> running;
  auto server = rclcpp_action::create_server<ArmTaskDecision>(
    node, name,
    [](const rclcpp_action::GoalUUID &, std::shared_ptr<const ArmTaskDecision::Goal>) {
      return rclcpp_action::GoalResponse::ACCEPT_AND_EXECUTE;
    },
    [](std::shared_ptr<ServerGoalHandle>) { return rclcpp_action::CancelResponse::ACCEPT; },
    [&running](std::shared_ptr<ServerGoalHandle> handle) {
      // Held: a handle let go while its goal is active would end the goal.
      std::lock_guard<std::mutex> lock(running_mutex);
      running.push_back(handle);
      say("goal running");
    });
  say("serving " + name);
  rclcpp::spin(node);
  rclcpp::shutdown();
  return 0;
}

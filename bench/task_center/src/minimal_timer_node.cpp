// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The smallest useful ROS 2 process: one node with one 500 ms timer, spun on
// the default executor. Its idle cost is the floor the task center is
// compared with.
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <rclcpp/rclcpp.hpp>

int main(int argc, char ** argv)
{
  rclcpp::init(argc, argv);
  auto node = std::make_shared<rclcpp::Node>("minimal_timer_node");
  uint64_t ticks = 0;
  auto timer = node->create_wall_timer(std::chrono::milliseconds(500), [&ticks] { ++ticks; });
  // The bench starts measuring once it reads this line.
  std::printf("minimal_timer_node spinning\n");
  std::fflush(stdout);
  rclcpp::spin(node);
  std::printf("minimal_timer_node stopped after %" PRIu64 " timer calls\n", ticks);
  rclcpp::shutdown();
  return 0;
}

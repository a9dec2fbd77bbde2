// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The other process of the security tests, on rclcpp alone:
//   chat_peer <topic> [text]   publishes `text` on <topic> every 50 ms (when
//                              given) and prints "heard <text>" once for every
//                              distinct text another process published there.
// It prints "ready" once it serves, and exits 0 after a signal ends spinning.
// Security comes from the ROS_SECURITY_* environment and --enclave, as for any
// node.
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "rclcpp/rclcpp.hpp"
#include "std_msgs/msg/string.hpp"

int main(int argc, char ** argv)
{
  rclcpp::init(argc, argv, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::All);
  const auto args = rclcpp::remove_ros_arguments(argc, argv);
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: chat_peer <topic> [text] [--ros-args ...]\n");
    return 2;
  }
  const std::string topic = args[1];
  const std::string text = args.size() > 2 ? args[2] : "";
  auto node = std::make_shared<rclcpp::Node>("chat_peer");

  std::mutex mutex;
  std::set<std::string> heard;
  auto subscription = node->create_subscription<std_msgs::msg::String>(
    topic, rclcpp::QoS(10), [&](const std_msgs::msg::String & message) {
      std::lock_guard<std::mutex> lock(mutex);
      if (message.data != text && heard.insert(message.data).second) {
        std::printf("heard %s\n", message.data.c_str());
        std::fflush(stdout);
      }
    });
  auto publisher = node->create_publisher<std_msgs::msg::String>(topic, rclcpp::QoS(10));
  rclcpp::TimerBase::SharedPtr timer;
  if (!text.empty()) {
    timer = node->create_wall_timer(std::chrono::milliseconds(50), [&] {
      std_msgs::msg::String message;
      message.data = text;
      publisher->publish(message);
    });
  }

  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);
  std::printf("ready\n");
  std::fflush(stdout);
  executor.spin();
  rclcpp::shutdown();
  return 0;
}

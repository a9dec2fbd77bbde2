// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "background_spin.hpp"

#include <chrono>
#include <exception>
#include <string>

#include "console_output.hpp"

namespace vantrelo_arm_tools
{

BackgroundSpin::BackgroundSpin(const rclcpp::Node::SharedPtr & node, std::size_t threads)
: executor_(rclcpp::ExecutorOptions(), threads)
{
  executor_.add_node(node);
  thread_ = std::thread([this]() {
    try {
      executor_.spin();
    } catch (const std::exception & error) {
      print_diagnostic(std::string("executor stopped: ") + error.what());
      failed_ = true;
      rclcpp::shutdown();
    }
    spin_returned_ = true;
  });
}

BackgroundSpin::~BackgroundSpin()
{
  // A cancel that comes before spin() has started is forgotten by spin(), so
  // cancel until the thread has really left it.
  while (!spin_returned_) {
    executor_.cancel();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  thread_.join();
}

}  // namespace vantrelo_arm_tools

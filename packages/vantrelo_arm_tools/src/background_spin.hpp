// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Serves one node on a multi-threaded executor in a thread of its own for as
// long as the object lives, leaving the main thread free to wait and print.
#ifndef BACKGROUND_SPIN_HPP_
#define BACKGROUND_SPIN_HPP_

#include <atomic>
#include <cstddef>
#include <thread>

#include "rclcpp/rclcpp.hpp"

namespace vantrelo_arm_tools
{

class BackgroundSpin
{
public:
  // `threads` executor threads serve the node's callbacks.
  BackgroundSpin(const rclcpp::Node::SharedPtr & node, std::size_t threads);
  // Stops the executor and joins its thread.
  ~BackgroundSpin();

  BackgroundSpin(const BackgroundSpin &) = delete;
  BackgroundSpin & operator=(const BackgroundSpin &) = delete;

  // The executor ended with an error (already printed); ROS has been shut down
  // so that every wait of the main thread ends.
  bool failed() const { return failed_; }

private:
  rclcpp::executors::MultiThreadedExecutor executor_;
  std::atomic<bool> failed_{false};
  std::atomic<bool> spin_returned_{false};
  std::thread thread_;
};

}  // namespace vantrelo_arm_tools

#endif  // BACKGROUND_SPIN_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Test fixture: rclcpp initialised once per test program, and a node served by
// an executor on a background thread for the length of a test.
#ifndef DDS__FIXTURE_HPP_
#define DDS__FIXTURE_HPP_

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "rclcpp/rclcpp.hpp"

namespace rclcpp_test
{

class SpinningNode : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    if (!rclcpp::ok()) {
      rclcpp::init(0, nullptr, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::None);
    }
  }

  void SetUp() override { node_ = std::make_shared<rclcpp::Node>("tester"); }

  void start_spinning(size_t threads = 4)
  {
    executor_ = std::make_shared<rclcpp::executors::MultiThreadedExecutor>(
      rclcpp::ExecutorOptions(), threads);
    executor_->add_node(node_);
    spun_out_ = false;
    spinner_ = std::thread([this] {
      executor_->spin();
      spun_out_ = true;
    });
  }

  void TearDown() override
  {
    if (executor_) {
      // A cancel() before spin() has started is forgotten (as in rclcpp): repeat it.
      while (!spun_out_) {
        executor_->cancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      spinner_.join();
      executor_.reset();
    }
    node_.reset();
  }

  rclcpp::Node::SharedPtr node_;
  std::shared_ptr<rclcpp::executors::MultiThreadedExecutor> executor_;
  std::thread spinner_;
  std::atomic<bool> spun_out_{false};
};

}  // namespace rclcpp_test

#endif  // DDS__FIXTURE_HPP_

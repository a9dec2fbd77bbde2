// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "detector_feeder.hpp"

#include <chrono>
#include <rclcpp/rclcpp.hpp>
#include <utility>

namespace task_center_bench
{

using namespace std::chrono_literals;

// Starts a publishing thread on construction and joins it on destruction. The class declares the
// thread member last, so the peer list and stop flag are initialized before the loop reads them.
FarObjectFeeder::FarObjectFeeder(std::vector<test_support::RosPeer *> peers)
: peers_(std::move(peers)), thread_([this] {
    auto next = std::chrono::steady_clock::now();
    while (!stop_ && rclcpp::ok()) {
      for (test_support::RosPeer * peer : peers_) {
        peer->PublishObjects(0, {{4.0, 3.0}});
        peer->PublishObjects(1, {{4.0, 3.0}});
      }
      // Advancing a fixed deadline keeps publishing time from stretching the 100 ms period.
      next += 100ms;
      std::this_thread::sleep_until(next);
    }
  })
{
}

FarObjectFeeder::~FarObjectFeeder()
{
  stop_ = true;
  thread_.join();
}

}  // namespace task_center_bench

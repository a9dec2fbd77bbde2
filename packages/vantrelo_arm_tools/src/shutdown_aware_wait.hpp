// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Waiting on the main thread of a subcommand while an executor serves the node
// elsewhere: every wait ends early when ROS shuts down (SIGINT, SIGTERM), so
// the operator can always stop armctl.
#ifndef SHUTDOWN_AWARE_WAIT_HPP_
#define SHUTDOWN_AWARE_WAIT_HPP_

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>

#include "rclcpp/rclcpp.hpp"

namespace vantrelo_arm_tools
{

using SteadyTime = std::chrono::steady_clock::time_point;

enum class WaitOutcome { kReady, kTimedOut, kShutdown };

// How often a wait looks at the ROS context; short enough that SIGINT feels immediate.
constexpr std::chrono::milliseconds kShutdownPollPeriod{20};

// Waits until `future` is ready, `deadline` (if any) has passed, or ROS shuts
// down; a future that is ready counts as ready even after shutdown.
template <typename FutureT>
WaitOutcome wait_for_future(const FutureT & future, std::optional<SteadyTime> deadline)
{
  while (true) {
    if (future.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      return WaitOutcome::kReady;
    }
    if (!rclcpp::ok()) {
      return WaitOutcome::kShutdown;
    }
    std::chrono::steady_clock::duration slice = kShutdownPollPeriod;
    if (deadline) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= *deadline) {
        return WaitOutcome::kTimedOut;
      }
      slice = std::min(slice, *deadline - now);
    }
    future.wait_for(slice);
  }
}

// Sleeps until `deadline`; false when ROS shut down first.
bool sleep_until_or_shutdown(SteadyTime deadline);

}  // namespace vantrelo_arm_tools

#endif  // SHUTDOWN_AWARE_WAIT_HPP_

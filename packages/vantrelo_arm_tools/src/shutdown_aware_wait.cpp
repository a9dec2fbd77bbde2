// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "shutdown_aware_wait.hpp"

#include <thread>

namespace vantrelo_arm_tools
{

bool sleep_until_or_shutdown(SteadyTime deadline)
{
  while (rclcpp::ok()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      return true;
    }
    std::this_thread::sleep_for(
      std::min<std::chrono::steady_clock::duration>(kShutdownPollPeriod, deadline - now));
  }
  return false;
}

}  // namespace vantrelo_arm_tools

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Test helper: polls a condition until it holds or a timeout passes.
#ifndef DDS__WAIT_UNTIL_HPP_
#define DDS__WAIT_UNTIL_HPP_

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace rclcpp_test
{

// Polls `condition` every 10 ms until it holds or the timeout passes.
template <typename Condition>
bool wait_until(Condition condition, std::chrono::milliseconds timeout)
{
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A line predicate for test_support::ChildProcess::WaitForLine: the whole
// line equals `text` (a peer's "heard x-plain" must not count as "heard x").
inline std::function<bool(const std::string &)> line_is(const std::string & text)
{
  return [text](const std::string & line) { return line == text; };
}

}  // namespace rclcpp_test

#endif  // DDS__WAIT_UNTIL_HPP_

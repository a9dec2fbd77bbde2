// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// What the action tests share: a spinning executor, polling with a deadline, goals with every
// field set, and a server process to talk to across process boundaries.
#ifndef ACTION_TEST_SUPPORT_HPP_
#define ACTION_TEST_SUPPORT_HPP_

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "compat_action_test_interfaces/action/echo.hpp"
#include "compat_action_test_interfaces/action/fibonacci.hpp"
#include "process_test_support/child_process.hpp"
#include "rclcpp/rclcpp.hpp"
#include "rclcpp_action/rclcpp_action.hpp"

namespace action_test
{

using Echo = compat_action_test_interfaces::action::Echo;
using Fibonacci = compat_action_test_interfaces::action::Fibonacci;

/// Spins the given nodes on a multi-threaded executor until destroyed.
class SpinningExecutor
{
public:
  explicit SpinningExecutor(const std::vector<rclcpp::Node::SharedPtr> & nodes);
  ~SpinningExecutor();

  SpinningExecutor(const SpinningExecutor &) = delete;
  SpinningExecutor & operator=(const SpinningExecutor &) = delete;

private:
  rclcpp::executors::MultiThreadedExecutor executor_;
  std::thread thread_;
};

/// Polls `condition` until it holds (true) or `timeout` passes (false).
bool wait_until(
  const std::function<bool()> & condition,
  std::chrono::milliseconds timeout = std::chrono::seconds(10));

/// An Echo goal with every field set to something a decoder could get wrong.
Echo::Goal make_echo_goal(const std::string & label);

/// The Fibonacci sequence's first `order` numbers, as the test servers compute it.
std::vector<int32_t> fibonacci(int32_t order);

/// The test server executable (servers /echo and /fibonacci) as a child process; started in the
/// constructor (returns once it reports ready), stopped with SIGTERM in the destructor.
class ServerProcess
{
public:
  explicit ServerProcess(const std::vector<std::string> & arguments = {});
  ~ServerProcess();

  /// Sends SIGTERM and waits (SIGKILL after 10 s); the exit code, -signal if a signal ended it.
  int stop();

  ServerProcess(const ServerProcess &) = delete;
  ServerProcess & operator=(const ServerProcess &) = delete;

private:
  test_support::ChildProcess process_;
  std::optional<int> exit_status_;
};

}  // namespace action_test

#endif  // ACTION_TEST_SUPPORT_HPP_

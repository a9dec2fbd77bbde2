// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "action_test_support.hpp"

#include <signal.h>

#include <stdexcept>

namespace action_test
{

// Runs nodes on a background thread, polls conditions, builds goals and drives a server in a child
// process. A SpinningExecutor spins from construction to destruction, so callbacks run on other
// threads than the test's. A ServerProcess is usable once its constructor returns, and stop() may
// be called before the destructor calls it again.
SpinningExecutor::SpinningExecutor(const std::vector<rclcpp::Node::SharedPtr> & nodes)
: executor_(rclcpp::ExecutorOptions(), 4)
{
  for (const auto & node : nodes) {
    executor_.add_node(node);
  }
  thread_ = std::thread([this]() { executor_.spin(); });
}

SpinningExecutor::~SpinningExecutor()
{
  executor_.cancel();
  // Joining works only after cancel(), which makes spin() return.
  thread_.join();
}

bool wait_until(const std::function<bool()> & condition, std::chrono::milliseconds timeout)
{
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    // The condition runs on the caller's thread without any lock held here, so it must lock what
    // it reads.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

Echo::Goal make_echo_goal(const std::string & label)
{
  Echo::Goal goal;
  goal.label = label;
  // This is -1099511627783, which does not fit in 32 bits.
  goal.count = -(1LL << 40) - 7;
  goal.values = {0.5, -1.25e300, 3.0, 1e-300};
  goal.flag = true;
  goal.tag = {0xde, 0xad, 0x00, 0xff};
  goal.deadline.sec = 1700000000;
  goal.deadline.nanosec = 999999999u;
  return goal;
}

std::vector<int32_t> fibonacci(int32_t order)
{
  std::vector<int32_t> sequence;
  for (int32_t i = 0; i < order; ++i) {
    // Order 4 gives 0, 1, 1, 2, and an order of zero or less gives an empty sequence.
    sequence.push_back(i < 2 ? i : sequence[i - 1] + sequence[i - 2]);
  }
  return sequence;
}

ServerProcess::ServerProcess(const std::vector<std::string> & arguments)
: process_(ACTION_TEST_SERVER_PROCESS, arguments)
{
  // The child prints READY once its servers exist.
  if (!process_.WaitForLine(
        [](const std::string & line) { return line == "READY"; }, std::chrono::seconds(20))) {
    std::string output;
    for (const auto & line : process_.StdoutLines()) {
      output += line + "\n";
    }
    throw std::runtime_error(
      "the test server process did not report READY; output: " + output +
      "; standard error: " + process_.Stderr());
  }
}

ServerProcess::~ServerProcess() { stop(); }

int ServerProcess::stop()
{
  // A stored exit status means the child has already ended, so a second call sends no signal and
  // returns the same value.
  if (!exit_status_) {
    process_.Signal(SIGTERM);
    exit_status_ = process_.WaitExit(std::chrono::seconds(10));
    if (!exit_status_) {
      process_.Signal(SIGKILL);
      exit_status_ = process_.WaitExit(std::chrono::seconds(10));
    }
  }
  return exit_status_.value_or(-SIGKILL);
}

}  // namespace action_test

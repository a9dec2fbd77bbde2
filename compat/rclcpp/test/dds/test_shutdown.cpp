// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Shutdown: a spinning process ends with status 0 on SIGINT and SIGTERM; spin,
// sleep_for and publishing behave as rclcpp does once a context shuts down.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "process_test_support/child_process.hpp"
#include "rclcpp/rclcpp.hpp"
#include "std_msgs/msg/bool.hpp"
#include "wait_until.hpp"

using namespace std::chrono_literals;

namespace
{

// Checks shutdown from two sides: a peer process that spins until a real signal ends it, and
// contexts inside the test process that the tests shut down themselves. SignalShutdown takes the
// signal number as its parameter, while OwnContext gives each test a fresh context and node, and
// executor_options() ties executors to that same context. Where a blocking call has to be
// interrupted, a second thread is used and joined before the test ends. The last two tests need no
// shutdown and check waiting on a future and pacing a loop.
class SignalShutdown : public ::testing::TestWithParam<int>
{
};

TEST_P(SignalShutdown, SpinningProcessExitsWithStatusZero)
{
  test_support::ChildProcess peer(RCLCPP_TEST_PEER, {"spin"});
  ASSERT_TRUE(peer.WaitForLineContaining("ready", 10s));
  std::this_thread::sleep_for(200ms);
  const auto start = std::chrono::steady_clock::now();
  peer.Signal(GetParam());
  const auto status = peer.WaitExit(3s);
  const auto elapsed =
    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  // Has to be an ASSERT, since the next check dereferences the optional. The 3 s wait is longer
  // than the 1 s allowed, so an exit after 2 s still has its status checked and then fails on
  // time.
  ASSERT_TRUE(status.has_value()) << "still running 3 s after signal " << GetParam();
  EXPECT_EQ(*status, 0);
  EXPECT_LT(elapsed, 1000ms) << "took " << elapsed.count() << " ms";
}

INSTANTIATE_TEST_SUITE_P(SigintAndSigterm, SignalShutdown, ::testing::Values(SIGINT, SIGTERM));

// A context of its own, so shutting it down leaves other tests alone.
class OwnContext : public ::testing::Test
{
protected:
  void SetUp() override
  {
    context_ = std::make_shared<rclcpp::Context>();
    context_->init(0, nullptr);
    // The node needs an initialised context, so init() comes first. Without the option it would
    // use the global default context, not the one these tests shut down.
    node_ =
      std::make_shared<rclcpp::Node>("shutdown_test", rclcpp::NodeOptions().context(context_));
  }

  rclcpp::ExecutorOptions executor_options()
  {
    rclcpp::ExecutorOptions options;
    options.context = context_;
    return options;
  }

  rclcpp::Context::SharedPtr context_;
  rclcpp::Node::SharedPtr node_;
};

TEST_F(OwnContext, SpinReturnsWhenTheContextShutsDown)
{
  rclcpp::executors::MultiThreadedExecutor executor(executor_options(), 4);
  executor.add_node(node_);
  std::thread spinner([&] { executor.spin(); });
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(rclcpp::shutdown(context_, "test over"));
  // Returns only once spin() has returned, so an executor that missed the shutdown would hang here
  // rather than fail a check.
  spinner.join();
  EXPECT_FALSE(rclcpp::ok(context_));
  EXPECT_EQ(context_->shutdown_reason(), "test over");
  // A second shutdown finds the context already invalid and returns false.
  EXPECT_FALSE(rclcpp::shutdown(context_));
}

TEST_F(OwnContext, SleepForReturnsEarlyAndFalseOnShutdown)
{
  std::thread stopper([this] {
    std::this_thread::sleep_for(50ms);
    context_->shutdown("stop");
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(rclcpp::sleep_for(10s, context_));
  // Shutdown comes after about 50 ms, so 5 s leaves room for a slow machine yet stays well under
  // the full 10 s sleep.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  stopper.join();
  EXPECT_FALSE(rclcpp::sleep_for(1ms, context_)) << "an invalid context reports false";
}

TEST_F(OwnContext, PublishingAfterShutdownIsSkippedSilently)
{
  auto publisher = node_->create_publisher<std_msgs::msg::Bool>("/after_shutdown", 1);
  context_->shutdown("done");
  std_msgs::msg::Bool message;
  EXPECT_NO_THROW(publisher->publish(message));
}

// As rclcpp: the executor's guard conditions cannot be made on a context
// that is shut down (a signal during start-up), so its constructor throws.
TEST_F(OwnContext, ExecutorOnAShutDownContextThrowsRclsGuardConditionError)
{
  context_->shutdown("signal");
  const std::string expected =
    "failed to create guard condition: the given context is not valid, either rcl_init() was not "
    "called or rcl_shutdown() was called., at ./src/rcl/guard_condition.c:67";
  const auto expect_refused = [&expected](const std::function<void()> & make_executor) {
    try {
      make_executor();
      ADD_FAILURE() << "the executor was created on a shut-down context";
    } catch (const rclcpp::exceptions::RCLError & e) {
      EXPECT_EQ(std::string(e.what()), expected);
      EXPECT_EQ(e.ret, RCL_RET_NOT_INIT);
    }
  };
  expect_refused([this] { rclcpp::executors::MultiThreadedExecutor(executor_options(), 8, true); });
  expect_refused([this] { rclcpp::executors::SingleThreadedExecutor{executor_options()}; });

  // The same context can be initialised again after a shutdown, and an executor can then be built
  // on it, which ties the refusal above to the context's state.
  context_->init(0, nullptr);
  EXPECT_NO_THROW(rclcpp::executors::SingleThreadedExecutor{executor_options()});
}

TEST_F(OwnContext, SpinUntilFutureCompleteReportsSuccessAndTimeout)
{
  rclcpp::executors::SingleThreadedExecutor executor(executor_options());
  executor.add_node(node_);
  std::promise<int> promise;
  auto future = promise.get_future().share();
  // The timer repeats every 10 ms and a second set_value() would throw std::future_error, so
  // `fired` lets only the first call through. The callback runs inside the executor's own
  // spinning, which is what completes the future.
  auto timer = node_->create_wall_timer(10ms, [&promise, fired = false]() mutable {
    if (!fired) {
      fired = true;
      promise.set_value(42);
    }
  });
  EXPECT_EQ(executor.spin_until_future_complete(future, 5s), rclcpp::FutureReturnCode::SUCCESS);
  EXPECT_EQ(future.get(), 42);
  std::promise<int> never;
  EXPECT_EQ(
    executor.spin_until_future_complete(never.get_future(), 30ms),
    rclcpp::FutureReturnCode::TIMEOUT);
}

TEST_F(OwnContext, WallRateKeepsItsPeriod)
{
  rclcpp::GenericRate<std::chrono::steady_clock> rate(std::chrono::milliseconds(20));
  EXPECT_TRUE(rate.is_steady());
  EXPECT_EQ(rate.period(), std::chrono::milliseconds(20));
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(rate.sleep());
  }
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
  // 50 ms is longer than the 20 ms period, so the next deadline has passed before sleep() is
  // called.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(rate.sleep()) << "a missed deadline returns false without sleeping";
}

}  // namespace

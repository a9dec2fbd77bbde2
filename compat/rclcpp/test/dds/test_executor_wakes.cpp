// Copyright 2027 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// What the executor must still do when a wake rouses one thread rather than
// all: timers keep firing while another group's callback runs long, whichever
// thread was waiting for them; a timer made while the threads wait for a later
// one fires on time; ready reentrant callbacks run side by side; and every
// queued sample is taken though no new one arrives to wake anybody.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fixture.hpp"
#include "std_msgs/msg/string.hpp"
#include "wait_until.hpp"

using namespace std::chrono_literals;

namespace
{

class ExecutorWakes : public rclcpp_test::SpinningNode
{
protected:
  rclcpp::Publisher<std_msgs::msg::String>::SharedPtr publisher(const std::string & topic)
  {
    auto pub = node_->create_publisher<std_msgs::msg::String>(topic, 100);
    EXPECT_TRUE(rclcpp_test::wait_until([&] { return pub->get_subscription_count() > 0; }, 10s));
    return pub;
  }

  static void publish(const rclcpp::Publisher<std_msgs::msg::String>::SharedPtr & pub, int count)
  {
    std_msgs::msg::String m;
    for (int i = 0; i < count; ++i) {
      m.data = std::to_string(i);
      pub->publish(m);
    }
  }

  std::atomic<bool> long_callback_inside_{false};
  std::atomic<int> long_callback_runs_{0};
  std::atomic<int> ticks_{0};
  std::atomic<int> ticks_during_long_callback_{0};
  std::atomic<int> inside_{0};
  std::atomic<int> max_inside_{0};
  std::atomic<int> received_{0};
  std::vector<rclcpp::TimerBase::SharedPtr> timers_;
  std::vector<rclcpp::SubscriptionBase::SharedPtr> subscriptions_;

  void long_callback()
  {
    if (long_callback_runs_++ == 0) {
      long_callback_inside_ = true;
      std::this_thread::sleep_for(300ms);
      long_callback_inside_ = false;
    }
  }

  void tick()
  {
    ++ticks_;
    if (long_callback_inside_) {
      ++ticks_during_long_callback_;
    }
  }

  void overlapping_work()
  {
    const int now = ++inside_;
    int seen = max_inside_.load();
    while (now > seen && !max_inside_.compare_exchange_weak(seen, now)) {
    }
    std::this_thread::sleep_for(100ms);
    --inside_;
    ++received_;
  }
};

// The long callback is a timer's (the thread that waited for the timers runs
// it, so another must take over that wait) or a subscription's (woken by data).
struct LongCallbackCase
{
  const char * name;
  bool from_timer;
  size_t threads;
};

class TimersDuringLongCallback : public ExecutorWakes,
                                 public ::testing::WithParamInterface<LongCallbackCase>
{
};

TEST_P(TimersDuringLongCallback, OtherGroupsTimerKeepsFiring)
{
  const LongCallbackCase & c = GetParam();
  auto long_group = node_->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive);
  auto tick_group = node_->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive);
  rclcpp::Publisher<std_msgs::msg::String>::SharedPtr pub;
  if (c.from_timer) {
    timers_.push_back(node_->create_wall_timer(
      5ms, [this] { long_callback(); }, long_group));
  } else {
    rclcpp::SubscriptionOptions options;
    options.callback_group = long_group;
    subscriptions_.push_back(node_->create_subscription<std_msgs::msg::String>(
      "/wakes/long", 10, [this](std_msgs::msg::String::SharedPtr) { long_callback(); }, options));
  }
  timers_.push_back(node_->create_wall_timer(
    5ms, [this] { tick(); }, tick_group));
  start_spinning(c.threads);
  if (!c.from_timer) {
    ASSERT_TRUE(rclcpp_test::wait_until([&] { return ticks_.load() >= 3; }, 10s));
    pub = publisher("/wakes/long");
    publish(pub, 1);
  }
  ASSERT_TRUE(rclcpp_test::wait_until([&] { return long_callback_runs_.load() >= 1; }, 10s));
  ASSERT_TRUE(rclcpp_test::wait_until([&] { return !long_callback_inside_.load(); }, 10s));
  // 300 ms of a 5 ms timer: far more than 3 ticks unless nobody watched it.
  EXPECT_GE(ticks_during_long_callback_.load(), 3);
}

INSTANTIATE_TEST_SUITE_P(
  Cases, TimersDuringLongCallback,
  ::testing::Values(
    LongCallbackCase{"TimerCallbackTwoThreads", true, 2},
    LongCallbackCase{"TimerCallbackEightThreads", true, 8},
    LongCallbackCase{"SubscriptionCallbackTwoThreads", false, 2},
    LongCallbackCase{"SubscriptionCallbackEightThreads", false, 8}),
  [](const ::testing::TestParamInfo<LongCallbackCase> & info) { return info.param.name; });

class NewTimerWhileWaiting : public ExecutorWakes, public ::testing::WithParamInterface<size_t>
{
};

TEST_P(NewTimerWhileWaiting, ShortTimerMadeWhileALongOneIsAwaitedFires)
{
  timers_.push_back(node_->create_wall_timer(1h, [] {}));
  start_spinning(GetParam());
  // Let the threads settle into waiting for the hour-long timer.
  std::this_thread::sleep_for(50ms);
  timers_.push_back(node_->create_wall_timer(5ms, [this] { tick(); }));
  EXPECT_TRUE(rclcpp_test::wait_until([&] { return ticks_.load() >= 3; }, 10s));
}

INSTANTIATE_TEST_SUITE_P(Threads, NewTimerWhileWaiting, ::testing::Values(1, 2, 8));

TEST_F(ExecutorWakes, TwoReadySamplesOfOneReentrantSubscriptionRunSideBySide)
{
  auto group = node_->create_callback_group(rclcpp::CallbackGroupType::Reentrant);
  rclcpp::SubscriptionOptions options;
  options.callback_group = group;
  subscriptions_.push_back(node_->create_subscription<std_msgs::msg::String>(
    "/wakes/reentrant", 10, [this](std_msgs::msg::String::SharedPtr) { overlapping_work(); },
    options));
  start_spinning(8);
  publish(publisher("/wakes/reentrant"), 2);
  ASSERT_TRUE(rclcpp_test::wait_until([&] { return received_.load() == 2; }, 10s));
  EXPECT_EQ(max_inside_.load(), 2);
}

TEST_F(ExecutorWakes, TwoReadySubscriptionsOfOneReentrantGroupRunSideBySide)
{
  auto group = node_->create_callback_group(rclcpp::CallbackGroupType::Reentrant);
  rclcpp::SubscriptionOptions options;
  options.callback_group = group;
  for (const char * topic : {"/wakes/first", "/wakes/second"}) {
    subscriptions_.push_back(node_->create_subscription<std_msgs::msg::String>(
      topic, 10, [this](std_msgs::msg::String::SharedPtr) { overlapping_work(); }, options));
  }
  start_spinning(8);
  auto first = publisher("/wakes/first");
  auto second = publisher("/wakes/second");
  publish(first, 1);
  publish(second, 1);
  ASSERT_TRUE(rclcpp_test::wait_until([&] { return received_.load() == 2; }, 10s));
  EXPECT_EQ(max_inside_.load(), 2);
}

// A burst queued while the callback is busy is taken to the last sample,
// though the last arrival's wake came long before.
struct BurstCase
{
  const char * name;
  rclcpp::CallbackGroupType group_type;
  size_t threads;
};

class QueuedBurst : public ExecutorWakes, public ::testing::WithParamInterface<BurstCase>
{
};

TEST_P(QueuedBurst, EverySampleIsTaken)
{
  const BurstCase & c = GetParam();
  auto group = node_->create_callback_group(c.group_type);
  rclcpp::SubscriptionOptions options;
  options.callback_group = group;
  subscriptions_.push_back(node_->create_subscription<std_msgs::msg::String>(
    "/wakes/burst", 100,
    [this](std_msgs::msg::String::SharedPtr) {
      std::this_thread::sleep_for(2ms);
      ++received_;
    },
    options));
  start_spinning(c.threads);
  publish(publisher("/wakes/burst"), 40);
  EXPECT_TRUE(rclcpp_test::wait_until([&] { return received_.load() == 40; }, 10s))
    << received_.load() << " of 40 samples taken";
}

INSTANTIATE_TEST_SUITE_P(
  Cases, QueuedBurst,
  ::testing::Values(
    BurstCase{"ExclusiveOneThread", rclcpp::CallbackGroupType::MutuallyExclusive, 1},
    BurstCase{"ExclusiveEightThreads", rclcpp::CallbackGroupType::MutuallyExclusive, 8},
    BurstCase{"ReentrantEightThreads", rclcpp::CallbackGroupType::Reentrant, 8}),
  [](const ::testing::TestParamInfo<BurstCase> & info) { return info.param.name; });

// Request and reply in quick succession, served by spin_once on the caller's
// thread: the pattern that makes the executor poll before it sleeps.
TEST_F(ExecutorWakes, BackToBackSpinOnceRoundTripsAllComplete)
{
  auto echo_node = std::make_shared<rclcpp::Node>("echo");
  auto replies = echo_node->create_publisher<std_msgs::msg::String>("/wakes/reply", 10);
  auto echo = echo_node->create_subscription<std_msgs::msg::String>(
    "/wakes/request", 10,
    [replies](std::unique_ptr<std_msgs::msg::String> m) { replies->publish(std::move(m)); });
  auto requests = node_->create_publisher<std_msgs::msg::String>("/wakes/request", 10);
  std::atomic<int> last_reply{-1};
  auto reply_sub = node_->create_subscription<std_msgs::msg::String>(
    "/wakes/reply", 10,
    [&last_reply](const std_msgs::msg::String & m) { last_reply = std::stoi(m.data); });
  rclcpp::executors::SingleThreadedExecutor echo_executor;
  echo_executor.add_node(echo_node);
  std::thread echo_spinner([&echo_executor] { echo_executor.spin(); });
  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node_);
  ASSERT_TRUE(rclcpp_test::wait_until(
    [&] { return requests->get_subscription_count() > 0 && replies->get_subscription_count() > 0; },
    10s));
  int completed = 0;
  std_msgs::msg::String m;
  for (int i = 0; i < 300; ++i) {
    m.data = std::to_string(i);
    requests->publish(m);
    const auto give_up = std::chrono::steady_clock::now() + 5s;
    while (last_reply.load() != i && std::chrono::steady_clock::now() < give_up) {
      executor.spin_once(100ms);
    }
    completed += last_reply.load() == i ? 1 : 0;
  }
  // Nothing is ready any more: spin_once returns at its timeout.
  executor.spin_once(10ms);
  executor.remove_node(node_);
  echo_executor.cancel();
  echo_spinner.join();
  EXPECT_EQ(completed, 300);
}

}  // namespace

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Callback-group rules on an 8-thread executor, shown with overlapping
// callbacks: a mutually exclusive group never runs two at once; distinct groups
// and reentrant groups run in parallel.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "fixture.hpp"
#include "std_msgs/msg/string.hpp"
#include "wait_until.hpp"

using namespace std::chrono_literals;

namespace
{

// Counts how many callbacks of one kind are inside at the same moment.
class Overlap
{
public:
  // Raises the count, records the peak, then sleeps so that callbacks running in parallel have
  // time to overlap. The peak is updated before calls_, so a test that has seen n calls also sees
  // their effect on max().
  void enter_and_work(std::chrono::milliseconds work)
  {
    const int now = ++inside_;
    int seen = max_.load();
    // A failed exchange reloads seen, so the peak cannot go down. With now at 3 and seen at 1,
    // another thread storing 2 causes a retry that stores 3, while one storing 4 ends the loop.
    while (now > seen && !max_.compare_exchange_weak(seen, now)) {
    }
    ++calls_;
    std::this_thread::sleep_for(work);
    --inside_;
  }
  int max() const { return max_.load(); }
  int calls() const { return calls_.load(); }

private:
  std::atomic<int> inside_{0};
  std::atomic<int> max_{0};
  std::atomic<int> calls_{0};
};

// What the callbacks touch lives in the fixture, not on a test body's stack:
// executor threads may still be inside a callback when the body returns, and
// the fixture is destroyed only after TearDown has joined them.
class CallbackGroups : public rclcpp_test::SpinningNode
{
protected:
  // Four fast timers whose callbacks take longer than their period.
  void start_busy_timers(const std::vector<rclcpp::CallbackGroup::SharedPtr> & groups)
  {
    // The modulo spreads the timers over the groups: one group is shared by all four, and four
    // groups get one timer each. At 20 ms of work per 2 ms period, several timers are due at once,
    // so whether they overlap depends on the groups.
    for (int i = 0; i < 4; ++i) {
      timers_.push_back(node_->create_wall_timer(
        2ms, [this] { overlap_.enter_and_work(20ms); },
        groups[static_cast<size_t>(i) % groups.size()]));
    }
  }

  Overlap overlap_;
  Overlap same_group_;
  Overlap own_groups_;
  std::atomic<int> fired_{0};
  // Holds the timers for the length of the test, as a timer stops firing once its last owner lets
  // go.
  std::vector<rclcpp::TimerBase::SharedPtr> timers_;
};

// Eight threads for four timers leave room to overlap, so a peak of 1 comes from the group and not
// from a lack of threads. Twenty calls in sequence take at least about 400 ms.
TEST_F(CallbackGroups, MutuallyExclusiveGroupNeverRunsTwoCallbacksAtOnce)
{
  auto group = node_->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive);
  start_busy_timers({group});
  start_spinning(8);
  ASSERT_TRUE(rclcpp_test::wait_until([&] { return overlap_.calls() >= 20; }, 10s));
  EXPECT_EQ(overlap_.max(), 1);
}

TEST_F(CallbackGroups, DefaultGroupIsMutuallyExclusive)
{
  // One null entry makes all four timers use the node's default group.
  start_busy_timers({nullptr});
  start_spinning(8);
  ASSERT_TRUE(rclcpp_test::wait_until([&] { return overlap_.calls() >= 20; }, 10s));
  EXPECT_EQ(overlap_.max(), 1);
}

TEST_F(CallbackGroups, SeparateExclusiveGroupsRunInParallel)
{
  std::vector<rclcpp::CallbackGroup::SharedPtr> groups;
  for (int i = 0; i < 4; ++i) {
    groups.push_back(node_->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive));
  }
  start_busy_timers(groups);
  start_spinning(8);
  // Three of four possible overlaps are enough, which leaves slack for scheduling on a loaded
  // machine.
  ASSERT_TRUE(rclcpp_test::wait_until([&] { return overlap_.max() >= 3; }, 10s))
    << "at most " << overlap_.max() << " callbacks of distinct groups overlapped";
}

// Uses one group for all timers like the exclusive case, so the group type alone accounts for the
// different outcome.
TEST_F(CallbackGroups, ReentrantGroupRunsItsCallbacksInParallel)
{
  auto group = node_->create_callback_group(rclcpp::CallbackGroupType::Reentrant);
  start_busy_timers({group});
  start_spinning(8);
  ASSERT_TRUE(rclcpp_test::wait_until([&] { return overlap_.max() >= 3; }, 10s))
    << "at most " << overlap_.max() << " callbacks of a reentrant group overlapped";
}

// Three subscriptions share one exclusive group and three have a group each, with a separate topic
// and counter for either set. Five messages to three subscriptions make 15 calls per topic. The
// queue depth of 10 holds all five messages while the serialised callbacks, about 300 ms in total,
// catch up.
TEST_F(CallbackGroups, SubscriptionsOfOneExclusiveGroupAreSerialisedAndOthersAreNot)
{
  auto shared = node_->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive);
  std::vector<rclcpp::Subscription<std_msgs::msg::String>::SharedPtr> subscriptions;
  // The node holds its groups weakly, as rclcpp does: keep them alive here.
  std::vector<rclcpp::CallbackGroup::SharedPtr> own_groups_alive;
  for (int i = 0; i < 3; ++i) {
    rclcpp::SubscriptionOptions options;
    options.callback_group = shared;
    subscriptions.push_back(node_->create_subscription<std_msgs::msg::String>(
      "/groups/shared", 10,
      [this](std_msgs::msg::String::SharedPtr) { same_group_.enter_and_work(20ms); }, options));
    rclcpp::SubscriptionOptions own;
    own.callback_group = node_->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive);
    own_groups_alive.push_back(own.callback_group);
    subscriptions.push_back(node_->create_subscription<std_msgs::msg::String>(
      "/groups/own", 10,
      [this](std::unique_ptr<std_msgs::msg::String>) { own_groups_.enter_and_work(20ms); }, own));
  }
  auto to_shared = node_->create_publisher<std_msgs::msg::String>("/groups/shared", 10);
  auto to_own = node_->create_publisher<std_msgs::msg::String>("/groups/own", 10);
  start_spinning(8);
  // Messages published before a subscription is matched would not reach it, and the exact count of
  // 15 would then not be met.
  ASSERT_TRUE(rclcpp_test::wait_until(
    [&] {
      return to_shared->get_subscription_count() == 3 && to_own->get_subscription_count() == 3;
    },
    10s));
  for (int i = 0; i < 5; ++i) {
    std_msgs::msg::String m;
    m.data = "x";
    to_shared->publish(m);
    to_own->publish(m);
  }
  ASSERT_TRUE(rclcpp_test::wait_until(
    [&] { return same_group_.calls() == 15 && own_groups_.calls() == 15; }, 10s))
    << same_group_.calls() << " and " << own_groups_.calls() << " of 15 deliveries";
  EXPECT_EQ(same_group_.max(), 1);
  // Looser than the check above, since how many of the three groups overlap depends on scheduling.
  EXPECT_GE(own_groups_.max(), 2);
}

TEST_F(CallbackGroups, GroupCreatedAfterTheNodeWasAddedIsServed)
{
  // Spinning starts before the group exists, so the executor has to pick up the new group while it
  // runs.
  start_spinning(2);
  auto group = node_->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive, true);
  auto timer = node_->create_wall_timer(
    5ms, [this] { ++fired_; }, group);
  EXPECT_TRUE(rclcpp_test::wait_until([&] { return fired_.load() >= 3; }, 5s));
}

TEST_F(CallbackGroups, GroupNotAddedAutomaticallyIsNotServedWithTheNode)
{
  // The false argument keeps the group from being added together with its node. The 1 ms timer
  // would be due many times in the 100 ms below if the group were served.
  auto group = node_->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive, false);
  auto timer = node_->create_wall_timer(
    1ms, [this] { ++fired_; }, group);
  start_spinning(2);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(fired_.load(), 0);
}

TEST_F(CallbackGroups, EntityInAnotherNodesGroupIsRefused)
{
  auto other = std::make_shared<rclcpp::Node>("other");
  auto foreign = other->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive);
  EXPECT_THROW(
    node_->create_wall_timer(
      1s, [] {}, foreign),
    std::runtime_error);
}

TEST_F(CallbackGroups, NodeCannotBeInTwoExecutors)
{
  // start_spinning() adds the node before it starts the thread, so the second add_node() below
  // comes later however the threads are scheduled.
  start_spinning(1);
  rclcpp::executors::SingleThreadedExecutor second;
  try {
    second.add_node(node_);
    FAIL() << "a node was added to a second executor";
  } catch (const std::runtime_error & e) {
    EXPECT_STREQ(e.what(), "Node '/tester' has already been added to an executor.");
  }
}

TEST_F(CallbackGroups, CanceledTimerStopsAndResetRearmsIt)
{
  auto timer = node_->create_wall_timer(5ms, [this] { ++fired_; });
  start_spinning(2);
  ASSERT_TRUE(rclcpp_test::wait_until([&] { return fired_.load() >= 2; }, 5s));
  timer->cancel();
  EXPECT_TRUE(timer->is_canceled());
  // Gives a callback that was already under way time to finish before the count is read. The 50 ms
  // that follow span ten periods, so a timer still running would change the count.
  std::this_thread::sleep_for(20ms);
  const int after_cancel = fired_.load();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(fired_.load(), after_cancel);
  timer->reset();
  EXPECT_FALSE(timer->is_canceled());
  // Needs at least three further calls: if the count stood at 4 after the cancel, it has to reach
  // 7.
  EXPECT_TRUE(rclcpp_test::wait_until([&] { return fired_.load() > after_cancel + 2; }, 5s));
}

}  // namespace

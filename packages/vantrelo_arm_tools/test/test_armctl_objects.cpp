// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// armctl objects against a subscriber in the test: the lists carry exactly
// the pairs given, at the rate and for the length asked.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "armctl_run.hpp"
#include "process_test_support/child_process.hpp"
#include "rclcpp/rclcpp.hpp"
#include "ros_test_fixture.hpp"
#include "vantrelo_protocol/msg/object_list.hpp"

namespace vantrelo_arm_tools
{
namespace test
{
namespace
{

using namespace std::chrono_literals;
using ObjectList = vantrelo_protocol::msg::ObjectList;

// Runs armctl objects as a child process and counts what reaches a subscription in the test. A
// test calls subscribe() first, which picks the topic and starts the spinning, then starts armctl
// on that topic, and finally compares armctl's printed lines with the copy received() returns. The
// callback fills the shared list on a spinning thread while the test thread waits, so both sides
// go through one mutex.
struct Received
{
  ObjectList list;
  std::chrono::steady_clock::time_point at;
};

class ObjectsTest : public RosTest
{
protected:
  // Has to run before armctl is started, since it also sets the topic_ that the command lines use.
  void subscribe()
  {
    topic_ = "/" + unique_name("objects");
    // Reliable and volatile like the arm's detected-objects subscription; deep
    // enough that the test counts every message sent.
    subscription_ = node_->create_subscription<ObjectList>(
      topic_, rclcpp::QoS(100), [this](const ObjectList::ConstSharedPtr message) {
        std::lock_guard<std::mutex> lock(mutex_);
        // The time is that of arrival in this process, so spans measured from it include delivery
        // delay.
        received_.push_back({*message, std::chrono::steady_clock::now()});
      });
    start_spinning();
  }

  // Hands back a copy, so a test can walk the messages without holding the lock against the
  // callback.
  std::vector<Received> received()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

  std::string topic_;
  rclcpp::Subscription<ObjectList>::SharedPtr subscription_;
  std::mutex mutex_;
  std::vector<Received> received_;
};

TEST_F(ObjectsTest, PublishesTheGivenPairsAtTheRateForTheDuration)
{
  subscribe();
  // The single --object comes first, then the --objects pairs split at the semicolon.
  // --wait-subscribers 1 holds back the first message until the subscription is matched; a
  // volatile topic would lose earlier ones and the count would fall short.
  const ArmctlOutcome outcome = run_armctl(
    {"objects", "--topic", topic_, "--object", "0.6,0.8", "--objects", "2,0;-1.5,3", "--rate", "20",
     "--duration", "2", "--wait-subscribers", "1"},
    60s);
  ASSERT_EQ(outcome.exit_code, 0) << outcome.error_text;
  ASSERT_FALSE(outcome.lines.empty());
  EXPECT_NE(
    std::find(
      outcome.lines.begin(), outcome.lines.end(),
      "publishing ObjectList on " + topic_ + " at 20 Hz: 3 objects: (0.6, 0.8) (2, 0) (-1.5, 3)"),
    outcome.lines.end())
    << outcome.lines.front();
  // Messages at 0, 0.05, ... 1.95 s.
  EXPECT_EQ(outcome.lines.back(), "sent 40 ObjectList messages on " + topic_);

  // armctl may exit before the spinning thread has handed over its last messages.
  std::this_thread::sleep_for(500ms);
  const auto lists = received();
  ASSERT_EQ(lists.size(), 40u);
  for (const auto & message : lists) {
    ASSERT_EQ(message.list.objects.size(), 3u);
    // Exact comparison works because the option text and the literal name the same decimal, which
    // parses to the same double.
    EXPECT_EQ(message.list.objects[0].x, 0.6);
    EXPECT_EQ(message.list.objects[0].y, 0.8);
    EXPECT_EQ(message.list.objects[1].x, 2.0);
    EXPECT_EQ(message.list.objects[1].y, 0.0);
    EXPECT_EQ(message.list.objects[2].x, -1.5);
    EXPECT_EQ(message.list.objects[2].y, 3.0);
  }
  // Spread over the duration rather than sent in one burst.
  const auto span = lists.back().at - lists.front().at;
  // 40 messages have 39 gaps of 0.05 s, ideally 1.95 s; the bounds leave room for a loaded
  // machine.
  EXPECT_GT(span, 1.5s);
  EXPECT_LT(span, 3s);
}

TEST_F(ObjectsTest, CountEndsThePublishingAndNoObjectsMeansEmptyLists)
{
  subscribe();
  // Without --duration the count alone ends the run: five messages at 50 Hz take about 0.08 s.
  const ArmctlOutcome outcome = run_armctl(
    {"objects", "--topic", topic_, "--rate", "50", "--count", "5", "--wait-subscribers", "1"}, 60s);
  ASSERT_EQ(outcome.exit_code, 0) << outcome.error_text;
  EXPECT_NE(
    std::find(
      outcome.lines.begin(), outcome.lines.end(),
      "publishing ObjectList on " + topic_ + " at 50 Hz: no objects (empty list)"),
    outcome.lines.end());
  EXPECT_EQ(outcome.lines.back(), "sent 5 ObjectList messages on " + topic_);

  std::this_thread::sleep_for(500ms);
  const auto lists = received();
  ASSERT_EQ(lists.size(), 5u);
  for (const auto & message : lists) {
    EXPECT_TRUE(message.list.objects.empty());
  }
}

TEST_F(ObjectsTest, SigintEndsPublishingWithExitZero)
{
  subscribe();
  // Neither --count nor --duration is given, so the signal is what ends this run.
  test_support::ChildProcess armctl(ARMCTL_PATH, {"objects", "--topic", topic_, "--object", "1,1"});
  // Waiting for the line makes sure the signal meets a publishing armctl, not one still starting.
  ASSERT_TRUE(armctl.WaitForLineContaining("publishing ObjectList", 30s)) << armctl.Stderr();
  armctl.Signal(SIGINT);
  EXPECT_EQ(armctl.WaitExit(30s), 0) << armctl.Stderr();
  // The number sent depends on when the signal lands, so it is left open here.
  EXPECT_FALSE(armctl.LinesContaining("ObjectList messages on " + topic_).empty());
}

}  // namespace
}  // namespace test
}  // namespace vantrelo_arm_tools

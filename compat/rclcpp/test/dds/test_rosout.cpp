// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// RCLCPP_* lines of another process on /rosout: the Log fields, delivery to a subscriber that
// joins after the line was logged (transient local), and the --log-level threshold.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fixture.hpp"
#include "process_test_support/child_process.hpp"
#include "rcl_interfaces/msg/log.hpp"
#include "rclcpp/rclcpp.hpp"
#include "wait_until.hpp"

using namespace std::chrono_literals;

namespace
{

class Rosout : public rclcpp_test::SpinningNode
{
protected:
  // From now on, collects what the loggers named "peer" send on /rosout.
  void subscribe_to_peer()
  {
    subscription_ = node_->create_subscription<rcl_interfaces::msg::Log>(
      "/rosout", rclcpp::RosoutQoS(), [this](const rcl_interfaces::msg::Log & line) {
        if (line.name == "peer") {
          std::lock_guard<std::mutex> lock(mutex_);
          lines_.push_back(line);
        }
      });
    start_spinning();
  }

  std::vector<rcl_interfaces::msg::Log> peer_lines()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

  // Subscribes once the peer has logged and returns what it logged, until `last` arrives.
  std::vector<rcl_interfaces::msg::Log> lines_of_peer(const std::string & last)
  {
    subscribe_to_peer();
    const bool arrived = rclcpp_test::wait_until(
      [&] {
        std::lock_guard<std::mutex> lock(mutex_);
        return !lines_.empty() && lines_.back().msg == last;
      },
      10s);
    EXPECT_TRUE(arrived) << "no \"" << last << "\" on /rosout";
    return peer_lines();
  }

  rclcpp::Subscription<rcl_interfaces::msg::Log>::SharedPtr subscription_;

private:
  std::mutex mutex_;
  std::vector<rcl_interfaces::msg::Log> lines_;
};

TEST_F(Rosout, LateSubscriberGetsTheLinesWithTheirFields)
{
  test_support::ChildProcess peer(RCLCPP_TEST_PEER, {"log"});
  ASSERT_TRUE(peer.WaitForLineContaining("ready", 10s));

  const auto lines = lines_of_peer("peer warn line");
  ASSERT_EQ(lines.size(), 2u);
  const auto & info = lines[0];
  EXPECT_EQ(info.level, rcl_interfaces::msg::Log::INFO);
  EXPECT_EQ(info.msg, "peer info line");
  EXPECT_NE(info.file.find("peer.cpp"), std::string::npos) << info.file;
  EXPECT_EQ(info.function, "main");
  EXPECT_GT(info.line, 0u);
  EXPECT_GT(info.stamp.sec, 0);
  EXPECT_EQ(lines[1].level, rcl_interfaces::msg::Log::WARN);
  EXPECT_GT(lines[1].line, info.line);
}

TEST_F(Rosout, LogLevelWarnSuppressesInfoLines)
{
  test_support::ChildProcess peer(RCLCPP_TEST_PEER, {"log", "--ros-args", "--log-level", "warn"});
  ASSERT_TRUE(peer.WaitForLineContaining("ready", 10s));

  // Lines arrive in order: the warn line coming first means the info line was never sent.
  const auto lines = lines_of_peer("peer warn line");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, rcl_interfaces::msg::Log::WARN);
}

TEST_F(Rosout, NamedLoggerLevelAppliesToThatLoggerOnly)
{
  test_support::ChildProcess peer(
    RCLCPP_TEST_PEER, {"log", "--ros-args", "--log-level", "peer:=error"});
  ASSERT_TRUE(peer.WaitForLineContaining("ready", 10s));
  test_support::ChildProcess other(
    RCLCPP_TEST_PEER, {"log", "--ros-args", "--disable-rosout-logs"});
  ASSERT_TRUE(other.WaitForLineContaining("ready", 10s));

  subscribe_to_peer();
  // Neither peer has anything to send: wait until the first is matched (with this node's own
  // publisher, two), then long enough for transient-local lines of either to arrive.
  ASSERT_TRUE(
    rclcpp_test::wait_until([&] { return subscription_->get_publisher_count() >= 2; }, 10s));
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(peer_lines().empty());
}

}  // namespace

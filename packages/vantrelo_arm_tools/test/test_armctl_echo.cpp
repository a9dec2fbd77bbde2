// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// armctl echo against publishers in the test: one time-stamped line per
// message on the arm's default topics, the heartbeat hidden on request.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "armctl_run.hpp"
#include "process_test_support/child_process.hpp"
#include "rclcpp/rclcpp.hpp"
#include "ros_test_fixture.hpp"
#include "std_msgs/msg/bool.hpp"
#include "std_msgs/msg/string.hpp"
#include "vantrelo_protocol/fixed_names.hpp"
#include "vantrelo_protocol/msg/exception_handle.hpp"

namespace vantrelo_arm_tools
{
namespace test
{
namespace
{

using namespace std::chrono_literals;
using ExceptionHandle = vantrelo_protocol::msg::ExceptionHandle;
namespace fixed_names = vantrelo_protocol::fixed_names;

// Publishers with the arm's own names and QoS.
class EchoTest : public RosTest
{
protected:
  // Runs the base SetUp first because it creates node_, which the publishers below need. The node
  // is left unspun: publishing needs no executor, and these tests receive nothing.
  void SetUp() override
  {
    RosTest::SetUp();
    // The last argument is a keep-last depth; the rest of the QoS stays at rclcpp's default, which
    // is volatile. A message published before armctl's subscription matches is therefore not
    // delivered later, which is why the tests have to repeat it.
    status_pub_ = node_->create_publisher<std_msgs::msg::Bool>(fixed_names::kHeartbeatTopic, 10);
    stop_pub_ = node_->create_publisher<std_msgs::msg::String>(fixed_names::kStopTopic, 1);
    exception_pub_ = node_->create_publisher<ExceptionHandle>(fixed_names::kExceptionTopic, 1);
  }

  // Publishes through `publish` every 100 ms until armctl prints a line with
  // `text` (the first messages may go out before discovery has matched).
  template <typename PublishT>
  std::optional<std::string> publish_until_printed(
    test_support::ChildProcess & armctl, const std::string & text, PublishT publish)
  {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
      publish();
      // The wait doubles as the publishing period. Several messages may have gone out before the
      // first line shows, so a caller must not count the lines from this phase.
      if (auto line = armctl.WaitForLineContaining(text, 100ms)) {
        return line;
      }
    }
    return std::nullopt;
  }

  void publish_status(bool value)
  {
    std_msgs::msg::Bool message;
    message.data = value;
    status_pub_->publish(message);
  }

  void publish_stop()
  {
    std_msgs::msg::String message;
    message.data = "Stop";
    stop_pub_->publish(message);
  }

  void publish_exception()
  {
    ExceptionHandle message;
    message.errornum = 102501003;
    exception_pub_->publish(message);
  }

  rclcpp::Publisher<std_msgs::msg::Bool>::SharedPtr status_pub_;
  rclcpp::Publisher<std_msgs::msg::String>::SharedPtr stop_pub_;
  rclcpp::Publisher<ExceptionHandle>::SharedPtr exception_pub_;
};

// Matches a stamp such as "[12:34:56.789] " at the start of a line; used with regex_search, so the
// text after it is free.
const std::regex kStamp(R"(^\[\d\d:\d\d:\d\d\.\d\d\d\] )");

TEST_F(EchoTest, PrintsOneStampedLinePerMessageOnTheArmsTopics)
{
  test_support::ChildProcess armctl(ARMCTL_PATH, {"echo", "--duration", "60"});

  // The search text starts with the stamp's closing bracket, so it finds the label right after the
  // stamp and not the same word inside a payload.
  const auto status =
    publish_until_printed(armctl, "] status false", [this] { publish_status(false); });
  ASSERT_TRUE(status) << armctl.Stderr();
  // regex_match must cover the whole line, so anything printed beyond the label and value fails
  // here.
  EXPECT_TRUE(std::regex_match(*status, std::regex(R"(^\[\d\d:\d\d:\d\d\.\d\d\d\] status false$)")))
    << *status;

  const auto stop = publish_until_printed(armctl, "] stop ", [this] { publish_stop(); });
  ASSERT_TRUE(stop) << armctl.Stderr();
  EXPECT_TRUE(std::regex_match(*stop, std::regex(R"(^\[\d\d:\d\d:\d\d\.\d\d\d\] stop Stop$)")))
    << *stop;

  const auto exception =
    publish_until_printed(armctl, "] exception ", [this] { publish_exception(); });
  ASSERT_TRUE(exception) << armctl.Stderr();
  EXPECT_TRUE(std::regex_match(
    *exception, std::regex(R"(^\[\d\d:\d\d:\d\d\.\d\d\d\] exception errornum=102501003$)")))
    << *exception;

  // Matched now: each further message is exactly one more line.
  const std::size_t true_lines = armctl.LinesContaining("] status true").size();
  // Only false has been published so far in this test, so lines with true can come from these
  // three messages alone.
  for (int i = 0; i < 3; ++i) {
    publish_status(true);
    std::this_thread::sleep_for(50ms);
  }
  // A text that does not occur turns this into a fixed one-second window, in which late or
  // duplicated lines can still arrive and break the exact count below.
  armctl.WaitForLineContaining("__never printed__", 1s);
  EXPECT_EQ(armctl.LinesContaining("] status true").size(), true_lines + 3);

  for (const auto & line : armctl.StdoutLines()) {
    EXPECT_TRUE(std::regex_search(line, kStamp)) << line;
  }
  // Ends echo long before its 60 s duration; unlike send-goal, which exits with 130 on a signal,
  // echo is expected to exit with 0.
  armctl.Signal(SIGINT);
  EXPECT_EQ(armctl.WaitExit(30s), 0) << armctl.Stderr();
}

TEST_F(EchoTest, NoStatusHidesTheHeartbeatAndDurationEndsIt)
{
  test_support::ChildProcess armctl(ARMCTL_PATH, {"echo", "--no-status", "--duration", "8"});
  // Each round sends a heartbeat before the stop message, so heartbeats have been published by the
  // time the stop line appears.
  const auto stop = publish_until_printed(armctl, "] stop Stop", [this] {
    publish_status(true);
    publish_stop();
  });
  ASSERT_TRUE(stop) << armctl.Stderr();
  // armctl is known to be receiving now, so these heartbeats test the hiding itself and not a
  // subscription that had yet to match.
  for (int i = 0; i < 5; ++i) {
    publish_status(false);
    std::this_thread::sleep_for(50ms);
  }
  // No signal is sent in this test, so an exit within 30 s has to come from --duration 8.
  EXPECT_EQ(armctl.WaitExit(30s), 0) << armctl.Stderr();
  EXPECT_TRUE(armctl.LinesContaining("] status").empty());
  EXPECT_FALSE(armctl.LinesContaining("] stop Stop").empty());
}

}  // namespace
}  // namespace test
}  // namespace vantrelo_arm_tools

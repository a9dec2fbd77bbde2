// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// use_sim_time as rclcpp's TimeSource follows it: through the events on /parameter_events
// that name the node, so the node needs spinning for a change to take effect.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rcl_interfaces/msg/parameter_event.hpp"
#include "rclcpp/rclcpp.hpp"
#include "rcutils/logging.h"
#include "rosgraph_msgs/msg/clock.hpp"

using namespace std::chrono_literals;

namespace
{

constexpr int64_t kSimNanoseconds = 42'000'000'007;

std::mutex error_lines_mutex;
std::vector<std::string> error_lines;

void record_errors(
  const rcutils_log_location_t *, int severity, const char *, rcutils_time_point_value_t,
  const char * format, va_list * args)
{
  if (severity == RCUTILS_LOG_SEVERITY_ERROR) {
    char text[512];
    va_list copy;
    va_copy(copy, *args);
    std::vsnprintf(text, sizeof(text), format, copy);
    va_end(copy);
    std::lock_guard<std::mutex> lock(error_lines_mutex);
    error_lines.push_back(text);
  }
}

class TimeSource : public ::testing::Test
{
protected:
  void SetUp() override
  {
    context_ = std::make_shared<rclcpp::Context>();
    context_->init(0, nullptr);
    const auto options = rclcpp::NodeOptions().context(context_);
    node_ = std::make_shared<rclcpp::Node>("timed", "/sim", options);
    peer_ = std::make_shared<rclcpp::Node>("peer", options);
    clock_publisher_ = peer_->create_publisher<rosgraph_msgs::msg::Clock>("/clock", 10);
    events_publisher_ = peer_->create_publisher<rcl_interfaces::msg::ParameterEvent>(
      "/parameter_events", rclcpp::ParameterEventsQoS());
    rclcpp::ExecutorOptions executor_options;
    executor_options.context = context_;
    executor_ = std::make_unique<rclcpp::executors::SingleThreadedExecutor>(executor_options);
    executor_->add_node(node_);
    spinner_ = std::thread([this] { executor_->spin(); });
  }

  void TearDown() override
  {
    context_->shutdown("test over");
    if (spinner_.joinable()) {
      spinner_.join();
    }
  }

  // Publishes /clock until the node's time is the simulated one, for up to 5 s.
  bool follows_sim_time()
  {
    rosgraph_msgs::msg::Clock message;
    message.clock.sec = kSimNanoseconds / 1'000'000'000;
    message.clock.nanosec = kSimNanoseconds % 1'000'000'000;
    return eventually([&] {
      clock_publisher_->publish(message);
      return node_->now().nanoseconds() == kSimNanoseconds;
    });
  }

  bool follows_system_time()
  {
    return eventually([&] { return node_->now().nanoseconds() > 1'000'000'000'000'000'000; });
  }

  static bool eventually(const std::function<bool()> & condition)
  {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (condition()) {
        return true;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  void publish_use_sim_time_event(const std::string & node_name, const rclcpp::ParameterValue & v)
  {
    rcl_interfaces::msg::ParameterEvent event;
    event.node = node_name;
    event.changed_parameters.push_back(rclcpp::Parameter("use_sim_time", v).to_parameter_msg());
    events_publisher_->publish(event);
  }

  rclcpp::Context::SharedPtr context_;
  rclcpp::Node::SharedPtr node_;
  rclcpp::Node::SharedPtr peer_;
  rclcpp::Publisher<rosgraph_msgs::msg::Clock>::SharedPtr clock_publisher_;
  rclcpp::Publisher<rcl_interfaces::msg::ParameterEvent>::SharedPtr events_publisher_;
  std::unique_ptr<rclcpp::executors::SingleThreadedExecutor> executor_;
  std::thread spinner_;
};

TEST_F(TimeSource, SettingUseSimTimeSwitchesTheClockBothWays)
{
  ASSERT_TRUE(follows_system_time());
  ASSERT_TRUE(node_->set_parameter(rclcpp::Parameter("use_sim_time", true)).successful);
  EXPECT_TRUE(follows_sim_time());
  ASSERT_TRUE(node_->set_parameter(rclcpp::Parameter("use_sim_time", false)).successful);
  EXPECT_TRUE(follows_system_time());
}

// The switch listens to /parameter_events, so an event naming the node from elsewhere
// switches it as well, as in rclcpp; events naming other nodes or with a value that is not a
// bool do not.
TEST_F(TimeSource, FollowsEventsOnParameterEventsThatNameTheNode)
{
  publish_use_sim_time_event("/other", rclcpp::ParameterValue(true));
  publish_use_sim_time_event("/sim/timed", rclcpp::ParameterValue("yes"));
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(follows_system_time());

  publish_use_sim_time_event("/sim/timed", rclcpp::ParameterValue(true));
  EXPECT_TRUE(follows_sim_time());
  EXPECT_FALSE(node_->get_parameter("use_sim_time").as_bool()) << "the parameter stays as it is";
}

// Anyone on the domain can publish such events: a flood of them gives rclcpp's error line
// once and then a count per interval, as malformed samples do.
TEST_F(TimeSource, ForgedEventsOfAnotherTypeGiveOneErrorLineThenACount)
{
  const auto previous = rcutils_logging_get_output_handler();
  rcutils_logging_set_output_handler(record_errors);
  for (int i = 0; i < 2000; ++i) {
    publish_use_sim_time_event("/sim/timed", rclcpp::ParameterValue("forged"));
  }
  // Events are taken in order: once this one has switched the clock, the forged ones are done.
  publish_use_sim_time_event("/sim/timed", rclcpp::ParameterValue(true));
  EXPECT_TRUE(follows_sim_time());
  context_->shutdown("test over");
  spinner_.join();
  executor_.reset();
  node_.reset();
  rcutils_logging_set_output_handler(previous);

  std::lock_guard<std::mutex> lock(error_lines_mutex);
  std::size_t first_lines = 0;
  std::size_t count_lines = 0;
  for (const auto & line : error_lines) {
    if (line == "use_sim_time parameter cannot be set to anything but a bool") {
      ++first_lines;
    } else if (
      line.find(" more events setting use_sim_time to anything but a bool on topic "
                "'/parameter_events' in the last ") != std::string::npos) {
      ++count_lines;
    } else {
      ADD_FAILURE() << "unexpected error line: " << line;
    }
  }
  EXPECT_EQ(first_lines, 1U);
  EXPECT_GE(count_lines, 1U) << "the events after the first were not counted";
  EXPECT_LE(count_lines, 3U);
}

}  // namespace

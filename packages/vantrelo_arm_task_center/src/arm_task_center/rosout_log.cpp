// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "rosout_log.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <rcl_interfaces/msg/log.hpp>
#include <string>
#include <utility>

#include "common/log_relay.hpp"

namespace vantrelo_arm
{

namespace
{

using Log = rcl_interfaces::msg::Log;

std::uint8_t SeverityOf(spdlog::level::level_enum level)
{
  switch (level) {
    case spdlog::level::trace:
    case spdlog::level::debug:
      return Log::DEBUG;
    case spdlog::level::info:
      return Log::INFO;
    case spdlog::level::warn:
      return Log::WARN;
    case spdlog::level::err:
      return Log::ERROR;
    default:
      return Log::FATAL;
  }
}

builtin_interfaces::msg::Time StampOf(std::chrono::system_clock::time_point at)
{
  const auto ns =
    std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
  builtin_interfaces::msg::Time stamp;
  stamp.sec = static_cast<std::int32_t>(ns / 1000000000);
  stamp.nanosec = static_cast<std::uint32_t>(ns % 1000000000);
  return stamp;
}

}  // namespace

RosoutLog::RosoutLog(rclcpp::Node & node, bool enabled)
{
  if (!enabled) {
    vantrelo_arm_bt::DisconnectLogRelay();
    return;
  }
  auto publisher = node.create_publisher<Log>("/rosout", rclcpp::RosoutQoS());
  rclcpp::Clock::SharedPtr clock = node.get_clock();
  std::string name = node.get_logger().get_name();
  vantrelo_arm_bt::ConnectLogRelay(
    [publisher = std::move(publisher), clock = std::move(clock),
     name = std::move(name)](const vantrelo_arm_bt::RelayedLine & line) {
      Log message;
      // Held lines were written before the node's clock existed; they keep
      // the wall-clock time they were written at.
      message.stamp =
        line.held_since ? StampOf(*line.held_since) : builtin_interfaces::msg::Time(clock->now());
      message.level = SeverityOf(line.level);
      message.name = name;
      message.msg = line.text;
      message.file = line.file;
      message.function = line.function;
      message.line = static_cast<std::uint32_t>(line.line);
      // What this throws (a line logged while the context shuts down) the
      // relay drops.
      publisher->publish(message);
    });
}

RosoutLog::~RosoutLog() { vantrelo_arm_bt::DisconnectLogRelay(); }

}  // namespace vantrelo_arm

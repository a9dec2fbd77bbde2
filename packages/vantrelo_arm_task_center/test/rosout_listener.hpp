// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// What rqt_console would see of the node: a /rosout subscriber of its own
// (rclcpp's rosout QoS, so it also gets what was sent before it joined),
// keeping the lines of one logger name, and how the node's stdout lines map
// onto them.
#ifndef ROSOUT_LISTENER_HPP_
#define ROSOUT_LISTENER_HPP_

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <rcl_interfaces/msg/log.hpp>
#include <rclcpp/rclcpp.hpp>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test_support
{

using Log = rcl_interfaces::msg::Log;

class RosoutListener
{
public:
  explicit RosoutListener(std::string logger_name) : logger_name_(std::move(logger_name))
  {
    node_ = std::make_shared<rclcpp::Node>("rosout_listener");
    subscription_ =
      node_->create_subscription<Log>("/rosout", rclcpp::RosoutQoS(), [this](const Log & message) {
        if (message.name == logger_name_) {
          std::lock_guard<std::mutex> lock(mutex_);
          lines_.push_back(message);
        }
      });
    executor_.add_node(node_);
    spinner_ = std::thread([this] { executor_.spin(); });
  }

  ~RosoutListener()
  {
    executor_.cancel();
    spinner_.join();
  }

  // The lines of the logger that the log facility sent: all but those of
  // rclcpp's own RCLCPP_* calls.
  std::vector<Log> FacilityLines() const
  {
    static const std::regex rclcpp_file(R"(/rclcpp(_action)?/)");
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Log> lines;
    for (const Log & line : lines_) {
      if (!std::regex_search(line.file, rclcpp_file)) {
        lines.push_back(line);
      }
    }
    return lines;
  }

  bool WaitForFacilityLines(std::size_t count, std::chrono::milliseconds timeout) const
  {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (FacilityLines().size() < count) {
      if (std::chrono::steady_clock::now() > deadline) {
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

private:
  std::string logger_name_;
  rclcpp::Node::SharedPtr node_;
  rclcpp::Subscription<Log>::SharedPtr subscription_;
  rclcpp::executors::SingleThreadedExecutor executor_;
  std::thread spinner_;
  mutable std::mutex mutex_;
  std::vector<Log> lines_;
};

// A console line of the log facility as /rosout should carry it: the level
// from its tag, the message without the counter, the tag and colour codes.
struct ExpectedLine
{
  std::uint8_t level;
  std::string text;
};

inline std::optional<ExpectedLine> ExpectedOnRosout(const std::string & console_line)
{
  static const std::regex facility_line(R"(^[ 0-9]{3} \[(DEBUG|INFO|WARN|ERROR)\] (.*)$)");
  static const std::regex colour(R"(\x1b\[[0-9;]*m)");
  std::smatch match;
  if (!std::regex_match(console_line, match, facility_line)) {
    return std::nullopt;
  }
  const std::string tag = match[1];
  const std::uint8_t level = tag == "DEBUG"  ? Log::DEBUG
                             : tag == "INFO" ? Log::INFO
                             : tag == "WARN" ? Log::WARN
                                             : Log::ERROR;
  return ExpectedLine{level, std::regex_replace(std::string(match[2]), colour, "")};
}

}  // namespace test_support

#endif  // ROSOUT_LISTENER_HPP_

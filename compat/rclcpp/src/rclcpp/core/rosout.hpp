// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The /rosout publishers of the live nodes, by logger name: RCLCPP_* lines of a node's logger
// also go out as rcl_interfaces/msg/Log, as rcl's rosout output handler sends them.
#ifndef RCLCPP__CORE__ROSOUT_HPP_
#define RCLCPP__CORE__ROSOUT_HPP_

#include <cstddef>
#include <memory>
#include <string>

#include "rcl_interfaces/msg/log.hpp"
#include "rclcpp/publisher.hpp"

namespace rclcpp::detail
{

using RosoutPublisher = rclcpp::Publisher<rcl_interfaces::msg::Log>;

// False when a live node already publishes for this logger name: as in rcl, its lines keep
// going out through that node's publisher.
bool register_rosout_publisher(
  const std::string & logger_name, const std::shared_ptr<RosoutPublisher> & publisher);

void unregister_rosout_publisher(
  const std::string & logger_name, const std::shared_ptr<RosoutPublisher> & publisher);

void publish_to_rosout(
  const char * logger_name, int severity, const char * file, const char * function, size_t line,
  const std::string & text);

}  // namespace rclcpp::detail

#endif  // RCLCPP__CORE__ROSOUT_HPP_

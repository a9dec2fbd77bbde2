// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The log facility's lines on /rosout, as rcl_interfaces/msg/Log from the
// node's logger name, for tools such as rqt_console and for bags.
#ifndef ARM_TASK_CENTER__ROSOUT_LOG_HPP_
#define ARM_TASK_CENTER__ROSOUT_LOG_HPP_

#include <rclcpp/rclcpp.hpp>

namespace vantrelo_arm
{

// While it lives, every line of the facility also goes out on a /rosout
// publisher of `node` (rclcpp's rosout QoS), those held since the process
// started first. Disabled, it lets the held lines go and sends nothing. It must
// go before the node does; lines written after it has gone stay off /rosout.
class RosoutLog
{
public:
  RosoutLog(rclcpp::Node & node, bool enabled);
  ~RosoutLog();
  RosoutLog(const RosoutLog &) = delete;
  RosoutLog & operator=(const RosoutLog &) = delete;
};

}  // namespace vantrelo_arm

#endif  // ARM_TASK_CENTER__ROSOUT_LOG_HPP_

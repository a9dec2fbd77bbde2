// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "move_to_joints.hpp"

#include <fmt/format.h>

#include <cmath>
#include <common/logger.hpp>
#include <std_msgs/msg/float64_multi_array.hpp>
#include <vector>

#include "status_codes.hpp"

namespace vantrelo_arm::bt::sample_nodes
{

namespace
{

// Checks a joint set, then lets the base class spend the motion's time on it. BeginMotion renders
// the joints as text before the check, so that both the refusal and the later arrival message can
// show them. A refused set never starts the motion, and FinishMotion is not reached.
constexpr int kDefaultDurationMs = 500;

// Four decimals per value, with the separator before each element but the first: {0.5, -1} gives
// "[0.5000, -1.0000]" and an empty set gives "[]".
std::string JointsText(const std::vector<double> & joints)
{
  std::string text = "[";
  for (std::size_t i = 0; i < joints.size(); ++i) {
    text += fmt::format("{}{:.4f}", i == 0 ? "" : ", ", joints[i]);
  }
  return text + "]";
}

}  // namespace

MoveToJoints::MoveToJoints(const std::string & name, const BT::NodeConfig & config)
: SimulatedArmAction(name, config)
{
}

BT::PortsList MoveToJoints::providedPorts()
{
  BT::PortsList ports = MotionPorts(kDefaultDurationMs);
  ports.insert(BT::InputPort<std_msgs::msg::Float64MultiArray>(
    "joints", "target joint values, one per arm joint, in radians"));
  return ports;
}

BT::NodeStatus MoveToJoints::BeginMotion()
{
  const auto joints = RequiredInput<std_msgs::msg::Float64MultiArray>("joints").data;
  target_text_ = JointsText(joints);
  bool finite = true;
  // One NaN or infinity makes the whole set unusable. An empty set leaves finite true and is
  // caught by the size test below.
  for (const double joint : joints) {
    finite = finite && std::isfinite(joint);
  }
  if (joints.size() != kArmJointCount || !finite) {
    LOG_ERROR(
      "[{}] refusing joint set {}: the arm needs {} finite joint values, status_code {}", name(),
      target_text_, kArmJointCount, kInvalidJointSet);
    return ReportFailure(kInvalidJointSet);
  }
  LOG_INFO("[{}] moving to joints {}", name(), target_text_);
  return BT::NodeStatus::RUNNING;
}

BT::NodeStatus MoveToJoints::FinishMotion()
{
  LOG_INFO("[{}] reached joints {}", name(), target_text_);
  return BT::NodeStatus::SUCCESS;
}

}  // namespace vantrelo_arm::bt::sample_nodes

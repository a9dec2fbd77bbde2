// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "grab_trash.hpp"

#include <common/logger.hpp>
#include <vantrelo_protocol/msg/trash_info.hpp>

#include "status_codes.hpp"

namespace vantrelo_arm::bt::sample_nodes
{

namespace
{

// Turns a trash description into one timed grab whose outcome depends on the trash class.
// BeginMotion reads the port and keeps only the class; the base class then lets the motion's time
// pass, and FinishMotion compares the kept class with the two failing ones to choose between
// FAILURE with a status code and SUCCESS.
constexpr int kDefaultDurationMs = 300;

}  // namespace

GrabTrash::GrabTrash(const std::string & name, const BT::NodeConfig & config)
: SimulatedArmAction(name, config)
{
}

BT::PortsList GrabTrash::providedPorts()
{
  BT::PortsList ports = MotionPorts(kDefaultDurationMs);
  ports.insert(BT::InputPort<vantrelo_protocol::msg::TrashInfo>(
    "trash_info", "the trash to grab: its class and grab pose"));
  return ports;
}

BT::NodeStatus GrabTrash::BeginMotion()
{
  const auto trash = RequiredInput<vantrelo_protocol::msg::TrashInfo>("trash_info");
  // Kept for FinishMotion, which does not read the port again, so a change on the blackboard
  // during the motion cannot alter the outcome.
  class_id_ = trash.class_id;
  const auto & position = trash.grab_pose.position;
  LOG_INFO(
    "[{}] grabbing trash of class_id {} at grab pose ({:.3f}, {:.3f}, {:.3f})", name(), class_id_,
    position.x, position.y, position.z);
  return BT::NodeStatus::RUNNING;
}

BT::NodeStatus GrabTrash::FinishMotion()
{
  if (class_id_ == kClassGrabMissed) {
    LOG_WARN(
      "[{}] grab failed: the gripper closed on nothing, status_code {}", name(), kGrabMissed);
    return ReportFailure(kGrabMissed);
  }
  if (class_id_ == kClassGrabOutOfReach) {
    LOG_WARN(
      "[{}] grab failed: the trash is out of reach, status_code {}", name(), kGrabOutOfReach);
    return ReportFailure(kGrabOutOfReach);
  }
  LOG_INFO("[{}] trash of class_id {} grabbed", name(), class_id_);
  return BT::NodeStatus::SUCCESS;
}

}  // namespace vantrelo_arm::bt::sample_nodes

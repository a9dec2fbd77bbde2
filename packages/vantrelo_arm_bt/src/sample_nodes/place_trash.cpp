// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "place_trash.hpp"

#include <common/logger.hpp>
#include <vantrelo_protocol/msg/trash_info.hpp>

#include "status_codes.hpp"

namespace vantrelo_arm::bt::sample_nodes
{

namespace
{

// Simulates the release of held trash as one timed motion. BeginMotion only reads the class and
// lets the motion start; whether the trash lands is decided in FinishMotion, from the class kept
// in class_id_, after the full duration has been spent.
constexpr int kDefaultDurationMs = 200;

}  // namespace

PlaceTrash::PlaceTrash(const std::string & name, const BT::NodeConfig & config)
: SimulatedArmAction(name, config)
{
}

BT::PortsList PlaceTrash::providedPorts()
{
  BT::PortsList ports = MotionPorts(kDefaultDurationMs);
  ports.insert(
    BT::InputPort<vantrelo_protocol::msg::TrashInfo>("trash_info", "the trash being held"));
  return ports;
}

BT::NodeStatus PlaceTrash::BeginMotion()
{
  class_id_ = RequiredInput<vantrelo_protocol::msg::TrashInfo>("trash_info").class_id;
  LOG_INFO("[{}] placing trash of class_id {} into the bin", name(), class_id_);
  return BT::NodeStatus::RUNNING;
}

BT::NodeStatus PlaceTrash::FinishMotion()
{
  // Class 252 ends as FAILURE with 102502004 in the status_code port; the success path below
  // leaves that port unwritten.
  if (class_id_ == kClassPlaceDropped) {
    LOG_WARN(
      "[{}] place failed: the trash fell beside the bin, status_code {}", name(), kPlaceDropped);
    return ReportFailure(kPlaceDropped);
  }
  LOG_INFO("[{}] trash of class_id {} placed", name(), class_id_);
  return BT::NodeStatus::SUCCESS;
}

}  // namespace vantrelo_arm::bt::sample_nodes

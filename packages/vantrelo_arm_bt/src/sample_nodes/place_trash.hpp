// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// PlaceTrash: opens the simulated gripper over the bin and lets the grabbed
// trash ({aim_trash_info}) go. Trash class 252 always falls beside the bin.
#ifndef SAMPLE_NODES__PLACE_TRASH_HPP_
#define SAMPLE_NODES__PLACE_TRASH_HPP_

#include <string>

#include "simulated_arm_action.hpp"

namespace vantrelo_arm::bt::sample_nodes
{

class PlaceTrash : public SimulatedArmAction
{
public:
  PlaceTrash(const std::string & name, const BT::NodeConfig & config);

  // "trash_info" (TrashInfo) and the motion ports.
  static BT::PortsList providedPorts();

private:
  BT::NodeStatus BeginMotion() override;
  BT::NodeStatus FinishMotion() override;

  unsigned class_id_ = 0;
};

}  // namespace vantrelo_arm::bt::sample_nodes

#endif  // SAMPLE_NODES__PLACE_TRASH_HPP_

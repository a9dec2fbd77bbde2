// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// GrabTrash: grabs the target trash ({aim_trash_info}) at its grab pose with the
// simulated gripper. Trash class 250 is always missed and 251 is always out of
// reach, so a goal can ask for either failure.
#ifndef SAMPLE_NODES__GRAB_TRASH_HPP_
#define SAMPLE_NODES__GRAB_TRASH_HPP_

#include <string>

#include "simulated_arm_action.hpp"

namespace vantrelo_arm::bt::sample_nodes
{

class GrabTrash : public SimulatedArmAction
{
public:
  GrabTrash(const std::string & name, const BT::NodeConfig & config);

  // "trash_info" (TrashInfo) and the motion ports.
  static BT::PortsList providedPorts();

private:
  BT::NodeStatus BeginMotion() override;
  BT::NodeStatus FinishMotion() override;

  unsigned class_id_ = 0;
};

}  // namespace vantrelo_arm::bt::sample_nodes

#endif  // SAMPLE_NODES__GRAB_TRASH_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// MoveToJoints: moves the simulated arm to a joint set such as the observe pose
// ({arm_initial_pose}) or the release pose ({refer_release_pose}).
#ifndef SAMPLE_NODES__MOVE_TO_JOINTS_HPP_
#define SAMPLE_NODES__MOVE_TO_JOINTS_HPP_

#include <string>

#include "simulated_arm_action.hpp"

namespace vantrelo_arm::bt::sample_nodes
{

class MoveToJoints : public SimulatedArmAction
{
public:
  MoveToJoints(const std::string & name, const BT::NodeConfig & config);

  // "joints" (Float64MultiArray, one value per arm joint, radians) and the motion ports.
  static BT::PortsList providedPorts();

private:
  BT::NodeStatus BeginMotion() override;
  BT::NodeStatus FinishMotion() override;

  std::string target_text_;
};

}  // namespace vantrelo_arm::bt::sample_nodes

#endif  // SAMPLE_NODES__MOVE_TO_JOINTS_HPP_

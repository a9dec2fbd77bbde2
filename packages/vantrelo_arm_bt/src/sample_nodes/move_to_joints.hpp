// MoveToJoints: moves the simulated arm to a joint set such as the observe pose
// ({arm_initial_pose}) or the release pose ({refer_release_pose}).
#pragma once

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

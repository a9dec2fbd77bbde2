// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "arm_config.hpp"

namespace vantrelo_arm
{

ArmJointPoses ReadArmJointPoses(YAML::Node root)
{
  ArmJointPoses poses;
  for (const auto & joint : root["release_joints"]) {
    poses.release_joints.push_back(joint.as<double>());
  }
  for (const auto & joint : root["observe_joints"]) {
    poses.observe_joints.push_back(joint.as<double>());
  }
  return poses;
}

}  // namespace vantrelo_arm

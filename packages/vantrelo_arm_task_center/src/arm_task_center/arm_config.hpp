// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The arm configuration file: the fixed joint poses the tree moves the arm to.
#ifndef ARM_TASK_CENTER__ARM_CONFIG_HPP_
#define ARM_TASK_CENTER__ARM_CONFIG_HPP_

#include <yaml-cpp/yaml.h>

#include <vector>

namespace vantrelo_arm
{

struct ArmJointPoses
{
  std::vector<double> release_joints;
  std::vector<double> observe_joints;
};

// Reads the poses of a parsed file; a value that is no number raises YAML::Exception.
ArmJointPoses ReadArmJointPoses(YAML::Node root);

}  // namespace vantrelo_arm

#endif  // ARM_TASK_CENTER__ARM_CONFIG_HPP_

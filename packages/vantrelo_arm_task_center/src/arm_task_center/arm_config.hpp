// The arm configuration file: the fixed joint poses the tree moves the arm to.
#pragma once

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

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The arm configuration file the node reads at start-up.
#include "arm_config.hpp"

#include <yaml-cpp/yaml.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
  try {
    vantrelo_arm::ReadArmJointPoses(
      YAML::Load(std::string(reinterpret_cast<const char *>(data), size)));
  } catch (const YAML::Exception &) {
  }
  return 0;
}

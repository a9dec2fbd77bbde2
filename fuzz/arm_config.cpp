// The arm configuration file the node reads at start-up.
#include <yaml-cpp/yaml.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "arm_config.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
  try {
    vantrelo_arm::ReadArmJointPoses(
      YAML::Load(std::string(reinterpret_cast<const char *>(data), size)));
  } catch (const YAML::Exception &) {
  }
  return 0;
}

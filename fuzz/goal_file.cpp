// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// armctl send-goal --file: a goal written by hand in YAML.
#include "goal_file.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

#include "usage_error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
  try {
    vantrelo_arm_tools::goal_from_yaml(
      std::string(reinterpret_cast<const char *>(data), size), "goal.yaml");
  } catch (const vantrelo_arm_tools::UsageError &) {
  }
  return 0;
}

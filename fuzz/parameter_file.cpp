// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A --params-file as the node reads it at start-up.
#include <cstddef>
#include <cstdint>

#include "memory_file.hpp"
#include "rclcpp/arguments/argument_error.hpp"
#include "rclcpp/arguments/parameter_rules.hpp"
#include "rclcpp/arguments/yaml_values.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
  MemoryFile file(data, size);
  rclcpp::detail::ParameterRules rules;
  try {
    rclcpp::detail::load_parameter_file(file.path(), rules);
  } catch (const rclcpp::detail::ArgumentError &) {
  }
  return 0;
}

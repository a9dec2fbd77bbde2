// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The command line of every process: arguments separated by NUL bytes, parsed
// as rclcpp::init does (--ros-args sections, remapping, parameter overrides,
// log levels). Parameter files have their own harness: inputs naming one are
// skipped, so no input opens a path of the machine.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rclcpp/arguments/arguments.hpp"
#include "rclcpp/exceptions/exceptions.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
  std::vector<std::string> args{"fuzz_ros_arguments"};
  std::string current;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\0') {
      args.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  args.push_back(current);
  for (const std::string & arg : args) {
    if (
      arg.find("params-file") != std::string::npos ||
      arg.find("params_file") != std::string::npos) {
      return 0;
    }
  }
  try {
    rclcpp::detail::Arguments parsed = rclcpp::detail::parse_arguments(args, "fuzz");
    rclcpp::detail::throw_if_unknown_ros_arguments(parsed);
  } catch (const rclcpp::exceptions::RCLInvalidROSArgsError &) {
  } catch (const rclcpp::exceptions::UnknownROSArgsError &) {
  }
  std::vector<const char *> argv;
  for (const std::string & arg : args) {
    argv.push_back(arg.c_str());
  }
  try {
    rclcpp::detail::remove_ros_arguments(static_cast<int>(argv.size()), argv.data());
  } catch (const rclcpp::exceptions::RCLInvalidROSArgsError &) {
  }
  return 0;
}

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "rosout_arguments.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace vantrelo_arm
{

namespace
{

// The ROS argument flags that take the next argument as their value.
constexpr std::string_view kFlagsWithValue[] = {
  "-p", "--param",   "-r",          "--remap",           "--params-file",
  "-e", "--enclave", "--log-level", "--log-config-file",
};

// Matches whole arguments only, so a flag with its value attached by "=" does not swallow the
// argument after it.
bool TakesValue(std::string_view flag)
{
  return std::find(std::begin(kFlagsWithValue), std::end(kFlagsWithValue), flag) !=
         std::end(kFlagsWithValue);
}

}  // namespace

// One pass from left to right, in which a later flag overwrites an earlier one.
bool RosoutLogsEnabled(int argc, const char * const * argv)
{
  bool enabled = true;
  bool in_ros_args = false;
  for (int i = 0; i < argc; ++i) {
    // A null entry is read as an empty argument, as a string_view must not be built from a null
    // pointer.
    const std::string_view argument = argv[i] != nullptr ? argv[i] : "";
    if (argument == "--ros-args") {
      in_ros_args = true;
    } else if (!in_ros_args) {
      continue;
    } else if (argument == "--") {
      in_ros_args = false;
    } else if (TakesValue(argument)) {
      // Steps over the value: in "--ros-args -r --disable-rosout-logs" the last argument belongs
      // to -r, and the result stays true.
      ++i;
    } else if (argument == "--enable-rosout-logs") {
      enabled = true;
    } else if (argument == "--disable-rosout-logs") {
      enabled = false;
    }
  }
  return enabled;
}

}  // namespace vantrelo_arm

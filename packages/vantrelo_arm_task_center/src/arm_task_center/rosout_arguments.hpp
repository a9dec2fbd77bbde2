// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Whether the command line leaves the node's lines on /rosout, read as rcl
// reads --enable-rosout-logs / --disable-rosout-logs: the node learns it from
// its own arguments, as rclcpp offers no way to ask.
#ifndef ARM_TASK_CENTER__ROSOUT_ARGUMENTS_HPP_
#define ARM_TASK_CENTER__ROSOUT_ARGUMENTS_HPP_

namespace vantrelo_arm
{

// Only flags inside a --ros-args section (up to "--") count, the last one
// wins, and the value after -p, -r, -e and the like is never read as a flag.
// On when no flag is given.
bool RosoutLogsEnabled(int argc, const char * const * argv);

}  // namespace vantrelo_arm

#endif  // ARM_TASK_CENTER__ROSOUT_ARGUMENTS_HPP_

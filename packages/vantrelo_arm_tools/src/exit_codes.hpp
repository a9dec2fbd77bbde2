// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The exit codes of armctl, shared by every subcommand so that scripts can
// tell a failed outcome from a mistyped command line.
#ifndef EXIT_CODES_HPP_
#define EXIT_CODES_HPP_

namespace vantrelo_arm_tools
{

enum ExitCode : int {
  // The subcommand did what was asked (for send-goal: the task reported success).
  kExitOk = 0,
  // The subcommand ran but the outcome was a failure: goal rejected, task success
  // false, goal not succeeded, no result in time, action server not found, or a
  // runtime error of the ROS client library.
  kExitFailed = 1,
  // The command line or a goal file was wrong; nothing was sent.
  kExitUsage = 2,
  // send-goal was interrupted (SIGINT/SIGTERM) before the result arrived.
  kExitInterrupted = 130,
};

}  // namespace vantrelo_arm_tools

#endif  // EXIT_CODES_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The armctl executable under test (ARMCTL_PATH), run to its end as a child
// process that inherits the environment, ROS_DOMAIN_ID included. Tests that
// talk to a running armctl start it with test_support::ChildProcess directly.
#ifndef ARMCTL_RUN_HPP_
#define ARMCTL_RUN_HPP_

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vantrelo_arm_tools
{
namespace test
{

struct ArmctlOutcome
{
  // The exit code; -signal if a signal ended it; nothing if it was still running.
  std::optional<int> exit_code;
  std::vector<std::string> lines;
  std::string error_text;
};

// Runs armctl with `arguments` to its end (killing it after `timeout`).
ArmctlOutcome run_armctl(
  const std::vector<std::string> & arguments, std::chrono::milliseconds timeout);

}  // namespace test
}  // namespace vantrelo_arm_tools

#endif  // ARMCTL_RUN_HPP_

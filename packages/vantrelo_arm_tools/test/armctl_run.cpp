// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "armctl_run.hpp"

#include "process_test_support/child_process.hpp"

namespace vantrelo_arm_tools
{
namespace test
{

ArmctlOutcome run_armctl(
  const std::vector<std::string> & arguments, std::chrono::milliseconds timeout)
{
  test_support::ChildProcess process(ARMCTL_PATH, arguments);
  ArmctlOutcome outcome;
  outcome.exit_code = process.WaitExit(timeout);
  outcome.lines = process.StdoutLines();
  outcome.error_text = process.Stderr();
  return outcome;
}

}  // namespace test
}  // namespace vantrelo_arm_tools

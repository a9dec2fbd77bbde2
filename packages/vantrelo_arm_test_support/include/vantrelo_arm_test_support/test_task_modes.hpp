// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The task modes the test plug-in's `TaskModeScript` understands: the goal's task mode
// picks the outcome it plays, so one test tree covers every case.
#ifndef VANTRELO_ARM_TEST_SUPPORT__TEST_TASK_MODES_HPP_
#define VANTRELO_ARM_TEST_SUPPORT__TEST_TASK_MODES_HPP_

#include <cstdint>
#include <string>

namespace test_support
{

enum class TestTaskMode : int32_t {
  // Success; the seeded status code stays.
  kSucceeds = 1,
  // Failure with status code 777.
  kFailsWith777 = 2,
  // Success with status code 555.
  kSucceedsWith555 = 3,
  // Failure; the seeded status code stays.
  kFailsKeepingCode = 4,
  // The node throws from its first tick.
  kThrows = 5,
  // Runs 1.5 s, then success with status code 556 (and logs the goal's class id).
  kSlowSucceedsWith556 = 6,
  // Writes text that is no int32 to the status code's entry, then success.
  kWritesTextStatusCode = 7,
  // Runs until halted.
  kRunsUntilHalted = 8,
};

constexpr int32_t ModeNumber(TestTaskMode mode) { return static_cast<int32_t>(mode); }

// The mode as armctl's `--task-mode` takes it.
inline std::string ModeArgument(TestTaskMode mode) { return std::to_string(ModeNumber(mode)); }

}  // namespace test_support

#endif  // VANTRELO_ARM_TEST_SUPPORT__TEST_TASK_MODES_HPP_

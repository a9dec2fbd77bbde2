// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Line-wise output of armctl. Scripts and tests read it while the tool runs, so
// every line is written whole (callbacks on several threads never interleave)
// and flushed at once.
#ifndef CONSOLE_OUTPUT_HPP_
#define CONSOLE_OUTPUT_HPP_

#include <chrono>
#include <string>

namespace vantrelo_arm_tools
{

// Local wall-clock time of day with milliseconds: "12:00:01.234".
std::string time_of_day(std::chrono::system_clock::time_point when);

// Writes `text` and a newline to standard output and flushes.
void print_line(const std::string & text);

// print_line("[<time of day now>] " + text).
void print_stamped_line(const std::string & text);

// Writes "armctl: " + text and a newline to standard error (errors and notes
// that scripts reading standard output should not see).
void print_diagnostic(const std::string & text);

// Seconds with three decimals, for durations in messages: "1.523".
std::string seconds_text(double seconds);

}  // namespace vantrelo_arm_tools

#endif  // CONSOLE_OUTPUT_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// CLI11 checks for armctl's options that say what was wrong in words:
// "--timeout: must be ≥ 0, got '-1'" where CLI11's own range checks print the
// type's limits (308 digits for a double), and a ROS name refused with a caret
// under the wrong character. They run while the command line is parsed, so a
// wrong value ends armctl with exit code 2 before ROS starts.
#ifndef OPTION_CHECKS_HPP_
#define OPTION_CHECKS_HPP_

#include <cstdint>

#include "CLI/CLI.hpp"
#include "ros_name_check.hpp"

namespace vantrelo_arm_tools
{

// A number (fractions allowed) of at least `min`.
CLI::Validator number_at_least(double min);
// A number greater than `min`.
CLI::Validator number_above(double min);
// A number from `min` to `max`.
CLI::Validator number_within(double min, double max);
// A whole number of at least `min` (for counts: "-3" is refused, not wrapped around).
CLI::Validator integer_at_least(std::int64_t min);
// A whole number from `min` to `max`.
CLI::Validator integer_within(std::int64_t min, std::int64_t max);

// A valid ROS name of that kind (see ros_name_problem).
CLI::Validator ros_name(RosNameKind kind);

}  // namespace vantrelo_arm_tools

#endif  // OPTION_CHECKS_HPP_

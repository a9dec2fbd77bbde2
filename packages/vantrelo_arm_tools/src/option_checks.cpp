// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "option_checks.hpp"

#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include "usage_error.hpp"
#include "value_parsing.hpp"

namespace vantrelo_arm_tools
{
namespace
{

// Bounds are small decimals or whole numbers up to 2^32: all digits, no exponent.
std::string number_text(double value)
{
  std::ostringstream out;
  // The default of six digits would print 4294967295 as 4.29497e+09.
  out.precision(12);
  out << value;
  return out.str();
}

// The limits one check enforces. min must be set, because bound_text() reads it whenever max is
// missing; max is inclusive when present.
struct Bound
{
  std::optional<double> min;
  bool min_included{true};
  std::optional<double> max;
  bool whole{false};
};

// "≥ 0", "> 0", "from 0.5 to 60".
std::string bound_text(const Bound & bound)
{
  if (bound.min && bound.max) {
    return "from " + number_text(*bound.min) + " to " + number_text(*bound.max);
  }
  return std::string(bound.min_included ? "≥ " : "> ") + number_text(*bound.min);
}

// Builds the validator behind the number checks. CLI11 takes an empty string from the function as
// acceptance and other text as the error. The lambda copies bound and expected, since it runs long
// after this call has returned.
CLI::Validator bounded(const Bound & bound)
{
  const std::string expected =
    std::string(bound.whole ? "a whole number " : "a number ") + bound_text(bound);
  return CLI::Validator(
    [bound, expected](std::string & text) -> std::string {
      double value = 0.0;
      try {
        // Whole numbers are parsed as 64-bit integers and converted to double just for the
        // comparison, so "2.5" is refused for a count.
        if (bound.whole) {
          value = static_cast<double>(parse_integer(
            text, std::numeric_limits<std::int64_t>::min(),
            std::numeric_limits<std::int64_t>::max(), ""));
        } else {
          value = parse_number(text, "");
        }
      } catch (const UsageError &) {
        return "must be " + expected + ", got '" + text + "'";
      }
      // For number_above(0), the text "0" gives 0 <= 0, so it is low and the answer is "must be >
      // 0, got '0'".
      const bool low = bound.min && (bound.min_included ? value < *bound.min : value <= *bound.min);
      const bool high = bound.max && value > *bound.max;
      if (low || high) {
        return "must be " + bound_text(bound) + ", got '" + text + "'";
      }
      return std::string();
    },
    bound_text(bound));
}

}  // namespace

CLI::Validator number_at_least(double min) { return bounded({min, true, std::nullopt, false}); }

CLI::Validator number_above(double min) { return bounded({min, false, std::nullopt, false}); }

CLI::Validator number_within(double min, double max) { return bounded({min, true, max, false}); }

CLI::Validator integer_at_least(std::int64_t min)
{
  return bounded({static_cast<double>(min), true, std::nullopt, true});
}

CLI::Validator integer_within(std::int64_t min, std::int64_t max)
{
  return bounded({static_cast<double>(min), true, static_cast<double>(max), true});
}

// ros_name_problem() already follows CLI11's convention of empty text for a valid value, so its
// result is passed on as it is.
CLI::Validator ros_name(RosNameKind kind)
{
  return CLI::Validator([kind](std::string & name) { return ros_name_problem(kind, name); }, "");
}

}  // namespace vantrelo_arm_tools

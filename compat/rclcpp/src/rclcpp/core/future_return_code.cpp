// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// FutureReturnCode printing.
#include "rclcpp/future_return_code.hpp"

namespace rclcpp
{

// Turns a FutureReturnCode into its name and number, such as "SUCCESS (0)", and streams the same
// text through operator<<.
std::string to_string(const FutureReturnCode & future_return_code)
{
  switch (future_return_code) {
    case FutureReturnCode::SUCCESS:
      return "SUCCESS (0)";
    case FutureReturnCode::INTERRUPTED:
      return "INTERRUPTED (1)";
    case FutureReturnCode::TIMEOUT:
      return "TIMEOUT (2)";
  }
  // A value cast from outside the enumerators ends up here, so 7 gives "UNKNOWN (7)".
  return "UNKNOWN (" + std::to_string(static_cast<int>(future_return_code)) + ")";
}

std::ostream & operator<<(std::ostream & os, const FutureReturnCode & future_return_code)
{
  return os << to_string(future_return_code);
}

}  // namespace rclcpp

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The text of a name error: the reason, the name quoted, and a caret under the offending char.
#include <string>

#include "rclcpp/exceptions.hpp"

namespace rclcpp
{
namespace exceptions
{

std::string NameValidationError::format_error(
  const char * name_type, const char * name, const char * error_msg, size_t invalid_index)
{
  // The caret column counts the two-space indent and the opening quote.
  return std::string("Invalid ") + name_type + ": " + error_msg + ":\n" + "  '" + name + "'\n" +
         "   " + std::string(invalid_index, ' ') + "^\n";
}

}  // namespace exceptions
}  // namespace rclcpp

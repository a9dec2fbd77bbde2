// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Errors of argument parsing, located like rcl's.
#include "rclcpp/arguments/argument_error.hpp"

#include <string>

namespace rclcpp
{
namespace detail
{

std::string package_relative_path(const char * file)
{
  const std::string path(file);
  const std::string::size_type src = path.rfind("/src/rclcpp/");
  return src == std::string::npos ? path : "." + path.substr(src);
}

ArgumentError::ArgumentError(const std::string & message, const char * file, int line)
: std::runtime_error(message + ", at " + package_relative_path(file) + ":" + std::to_string(line))
{
}

}  // namespace detail
}  // namespace rclcpp

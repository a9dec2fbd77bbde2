// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// An error found while reading ROS arguments, with rcl's "<message>, at <file>:<line>" text.
#ifndef RCLCPP__ARGUMENTS__ARGUMENT_ERROR_HPP_
#define RCLCPP__ARGUMENTS__ARGUMENT_ERROR_HPP_

#include <stdexcept>
#include <string>

namespace rclcpp
{
namespace detail
{

class ArgumentError : public std::runtime_error
{
public:
  ArgumentError(const std::string & message, const char * file, int line);
};

/// The source file as rcl names its own: relative to the package, "./src/...".
std::string package_relative_path(const char * file);

}  // namespace detail
}  // namespace rclcpp

#define RCLCPP_ARGUMENT_ERROR(message) \
  ::rclcpp::detail::ArgumentError((message), __FILE__, __LINE__)

#endif  // RCLCPP__ARGUMENTS__ARGUMENT_ERROR_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// RCLCPP_DEBUG … RCLCPP_FATAL (printf-style) and their _STREAM forms, printed
// by ROS 2's console output ("[INFO] [<sec>.<nsec>] [<logger>]: <text>").
#ifndef RCLCPP__LOGGING_HPP_
#define RCLCPP__LOGGING_HPP_

#include <sstream>
#include <string>
#include <type_traits>

#include "rclcpp/logger.hpp"

namespace rclcpp::detail
{

// Turns the logging macros into calls that first ask whether a severity is enabled and only then
// build and hand over the text. Each public macro fixes a severity and expands into one of two
// shared bodies, one for printf-style formats and one for stream expressions. Both bodies check
// the logger's type at compile time, evaluate the logger expression once and pass on the file,
// function and line of the call site. The message arguments of a suppressed message are not
// evaluated, so they should have no side effects the program depends on.
bool log_enabled(const rclcpp::Logger & logger, int severity);

// The attribute counts parameters from 1: format is the sixth and its arguments start at the
// seventh, so the compiler can check them against each other. Adding or moving a parameter means
// changing both numbers.
void log(
  const rclcpp::Logger & logger, int severity, const char * file, const char * function,
  size_t line, const char * format, ...) __attribute__((format(printf, 6, 7)));

// Takes finished text, so a percent sign in streamed output is not read as a conversion, as it
// would be if the text were passed to log as its format.
void log_string(
  const rclcpp::Logger & logger, int severity, const char * file, const char * function,
  size_t line, const std::string & text);

}  // namespace rclcpp::detail

// The do/while makes the expansion one statement, so it works in an if/else without braces. The
// local reference also keeps a temporary logger alive until the message is out.
#define RCLCPP_LOG_SEVERITY_(severity, logger, ...)                                               \
  do {                                                                                            \
    static_assert(                                                                                \
      std::is_same<                                                                               \
        typename std::remove_cv_t<std::remove_reference_t<decltype(logger)>>,                     \
        ::rclcpp::Logger>::value,                                                                 \
      "First argument to logging macros must be an rclcpp::Logger");                              \
    const ::rclcpp::Logger & rclcpp_logger_ = (logger);                                           \
    if (::rclcpp::detail::log_enabled(rclcpp_logger_, severity)) {                                \
      ::rclcpp::detail::log(rclcpp_logger_, severity, __FILE__, __func__, __LINE__, __VA_ARGS__); \
    }                                                                                             \
  } while (0)

// stream_arg is pasted after the first <<, so a whole chain such as "x=" << 3 can be one argument.
#define RCLCPP_LOG_STREAM_SEVERITY_(severity, logger, stream_arg)                         \
  do {                                                                                    \
    static_assert(                                                                        \
      std::is_same<                                                                       \
        typename std::remove_cv_t<std::remove_reference_t<decltype(logger)>>,             \
        ::rclcpp::Logger>::value,                                                         \
      "First argument to logging macros must be an rclcpp::Logger");                      \
    const ::rclcpp::Logger & rclcpp_logger_ = (logger);                                   \
    if (::rclcpp::detail::log_enabled(rclcpp_logger_, severity)) {                        \
      std::stringstream rclcpp_stream_ss_;                                                \
      rclcpp_stream_ss_ << stream_arg;                                                    \
      ::rclcpp::detail::log_string(                                                       \
        rclcpp_logger_, severity, __FILE__, __func__, __LINE__, rclcpp_stream_ss_.str()); \
    }                                                                                     \
  } while (0)

// The severities repeat the values of Logger::Level, from 10 for Debug to 50 for Fatal, and must
// stay in step with that enum.
#define RCLCPP_DEBUG(logger, ...) RCLCPP_LOG_SEVERITY_(10, logger, __VA_ARGS__)
#define RCLCPP_INFO(logger, ...) RCLCPP_LOG_SEVERITY_(20, logger, __VA_ARGS__)
#define RCLCPP_WARN(logger, ...) RCLCPP_LOG_SEVERITY_(30, logger, __VA_ARGS__)
#define RCLCPP_ERROR(logger, ...) RCLCPP_LOG_SEVERITY_(40, logger, __VA_ARGS__)
#define RCLCPP_FATAL(logger, ...) RCLCPP_LOG_SEVERITY_(50, logger, __VA_ARGS__)

#define RCLCPP_DEBUG_STREAM(logger, stream_arg) RCLCPP_LOG_STREAM_SEVERITY_(10, logger, stream_arg)
#define RCLCPP_INFO_STREAM(logger, stream_arg) RCLCPP_LOG_STREAM_SEVERITY_(20, logger, stream_arg)
#define RCLCPP_WARN_STREAM(logger, stream_arg) RCLCPP_LOG_STREAM_SEVERITY_(30, logger, stream_arg)
#define RCLCPP_ERROR_STREAM(logger, stream_arg) RCLCPP_LOG_STREAM_SEVERITY_(40, logger, stream_arg)
#define RCLCPP_FATAL_STREAM(logger, stream_arg) RCLCPP_LOG_STREAM_SEVERITY_(50, logger, stream_arg)

#endif  // RCLCPP__LOGGING_HPP_

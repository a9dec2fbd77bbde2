// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Logger and the RCLCPP_* macro back end, on rcutils' console logging (the
// output format, stderr default and RCUTILS_* settings of ROS 2) and /rosout.
#include "rcutils/logging.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "rclcpp/core/rosout.hpp"
#include "rclcpp/exceptions.hpp"
#include "rclcpp/logger.hpp"
#include "rclcpp/logging.hpp"
#include "rcutils/error_handling.h"

namespace rclcpp
{

namespace
{

// Sends log text to the rcutils console and to /rosout. log() formats printf-style arguments and
// hands the text to log_string(), which writes to both. Functions that reach rcutils first call
// ensure_logging_initialized(). A Logger without a name is disabled: setting its level or logging
// through it does nothing.
void ensure_logging_initialized()
{
  // A function-local static runs the initializer once, even with several threads arriving
  // together. A failure is stored too, so it is printed once and not retried.
  static const bool initialized = [] {
    if (rcutils_logging_initialize() != RCUTILS_RET_OK) {
      std::fprintf(
        stderr, "rclcpp: could not initialize logging: %s\n", rcutils_get_error_string().str);
      rcutils_reset_error();
      return false;
    }
    return true;
  }();
  (void)initialized;
}

}  // namespace

Logger get_logger(const std::string & name) { return Logger(name); }

Logger::Logger(const std::string & name) : name_(std::make_shared<const std::string>(name)) {}

const char * Logger::get_name() const { return name_ ? name_->c_str() : nullptr; }

// Joins the names with a dot: child "grip" of "arm" is "arm.grip". A nameless logger returns a
// copy of itself.
Logger Logger::get_child(const std::string & suffix)
{
  if (!name_) {
    return *this;
  }
  return Logger(*name_ + "." + suffix);
}

void Logger::set_level(Level level)
{
  if (!name_) {
    return;
  }
  ensure_logging_initialized();
  const rcutils_ret_t ret =
    rcutils_logging_set_logger_level(name_->c_str(), static_cast<int>(level));
  if (ret == RCUTILS_RET_INVALID_ARGUMENT) {
    exceptions::throw_from_rcl_error(RCL_RET_INVALID_ARGUMENT, "Invalid parameter");
  }
  if (ret != RCUTILS_RET_OK) {
    exceptions::throw_from_rcl_error(RCL_RET_ERROR, "Couldn't set logger level");
  }
}

namespace detail
{

bool log_enabled(const rclcpp::Logger & logger, int severity)
{
  const char * name = logger.get_name();
  if (name == nullptr) {
    return false;
  }
  ensure_logging_initialized();
  return rcutils_logging_logger_is_enabled_for(name, severity);
}

void log_string(
  const rclcpp::Logger & logger, int severity, const char * file, const char * function,
  size_t line, const std::string & text)
{
  const char * name = logger.get_name();
  if (name == nullptr) {
    return;
  }
  ensure_logging_initialized();
  const rcutils_log_location_t location{function, file, line};
  // The text goes through "%s" because it may itself contain percent signs.
  rcutils_log(&location, severity, name, "%s", text.c_str());
  publish_to_rosout(name, severity, file, function, line, text);
}

void log(
  const rclcpp::Logger & logger, int severity, const char * file, const char * function,
  size_t line, const char * format, ...)
{
  va_list args;
  va_start(args, format);
  // The measuring pass uses up its va_list, so it works on a copy and leaves args for the real
  // one.
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  // vsnprintf() leaves the terminator out of its count, so 5 characters need a buffer of 6. An
  // empty or failed format gives empty text, which is still passed on.
  if (length > 0) {
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    text.assign(buffer.data(), static_cast<size_t>(length));
  }
  va_end(args);
  log_string(logger, severity, file, function, line, text);
}

}  // namespace detail
}  // namespace rclcpp

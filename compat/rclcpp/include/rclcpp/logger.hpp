// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// rclcpp::Logger: a named logger of ROS 2's console logging; the RCLCPP_* macros
// take one.
#ifndef RCLCPP__LOGGER_HPP_
#define RCLCPP__LOGGER_HPP_

#include <memory>
#include <string>

namespace rclcpp
{

class Logger;

Logger get_logger(const std::string & name);

class Logger
{
public:
  enum class Level {
    Unset = 0,
    Debug = 10,
    Info = 20,
    Warn = 30,
    Error = 40,
    Fatal = 50,
  };

  Logger(const Logger &) = default;
  Logger & operator=(const Logger &) = default;

  // nullptr for a disabled logger.
  const char * get_name() const;
  Logger get_child(const std::string & suffix);
  void set_level(Level level);

private:
  friend Logger rclcpp::get_logger(const std::string & name);
  explicit Logger(const std::string & name);
  std::shared_ptr<const std::string> name_;
};

}  // namespace rclcpp

#endif  // RCLCPP__LOGGER_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The ROS part of a command line (--ros-args ... [--]), parsed as rcl parses it: remap rules,
// parameter overrides from -p and --params-file, log levels, enclave and logging switches.
#ifndef RCLCPP__ARGUMENTS__ARGUMENTS_HPP_
#define RCLCPP__ARGUMENTS__ARGUMENTS_HPP_

#include <optional>
#include <string>
#include <vector>

#include "rclcpp/arguments/parameter_rules.hpp"

namespace rclcpp
{
namespace detail
{

/// What a remap rule renames; topic and service bits may both be set ("from:=to" without a
/// rostopic:// or rosservice:// scheme applies to both).
enum RemapType : unsigned {
  kTopicRemap = 1u,
  kServiceRemap = 2u,
  kNodeNameRemap = 4u,
  kNamespaceRemap = 8u,
};

struct RemapRule
{
  unsigned type = 0;
  /// Empty: the rule applies to every node; else only to the node of this (plain) name.
  std::string node_name;
  /// The name to match (topic and service rules only), as written: may be relative or private.
  std::string match;
  /// The new name, node name or namespace, as written.
  std::string replacement;
};

struct LoggerLevel
{
  std::string logger_name;
  /// An rcutils severity (RCUTILS_LOG_SEVERITY_DEBUG ... _FATAL).
  int severity;
};

struct Arguments
{
  std::vector<RemapRule> remap_rules;
  ParameterRules parameter_overrides;
  std::vector<std::string> parameter_files;
  std::optional<int> default_log_level;
  std::vector<LoggerLevel> logger_levels;
  std::optional<std::string> external_log_config_file;
  std::optional<std::string> enclave;
  bool log_stdout_disabled = false;
  bool log_rosout_disabled = false;
  bool log_ext_lib_disabled = false;
  /// Arguments outside every --ros-args section, in order (argv[0] included), except bare
  /// "from:=to" remap rules, which rcl still honours there (deprecated form).
  std::vector<std::string> unparsed_args;
  /// Flags inside a --ros-args section that are no ROS option.
  std::vector<std::string> unparsed_ros_args;
};

/// Parses a whole command line. A malformed ROS argument (a flag without its value, a rule that
/// does not parse, a parameter file that cannot be read) throws
/// exceptions::RCLInvalidROSArgsError whose what() is "<error_prefix>: <rcl's message>".
/// Unknown flags are only collected; see throw_if_unknown_ros_arguments.
Arguments parse_arguments(const std::vector<std::string> & args, const std::string & error_prefix);

Arguments parse_arguments(int argc, char const * const * argv, const std::string & error_prefix);

/// exceptions::UnknownROSArgsError ("found unknown ROS arguments: '--foo'") if there are any.
void throw_if_unknown_ros_arguments(const Arguments & arguments);

/// The arguments that are not ROS arguments, argv[0] included (rclcpp::remove_ros_arguments).
std::vector<std::string> remove_ros_arguments(int argc, char const * const * argv);

}  // namespace detail
}  // namespace rclcpp

#endif  // RCLCPP__ARGUMENTS__ARGUMENTS_HPP_

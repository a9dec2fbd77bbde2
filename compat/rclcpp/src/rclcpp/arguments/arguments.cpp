// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The --ros-args parser. Flag handling, rule grammar and error texts follow rcl (arguments.c):
// rule names are made of rcl's lexer tokens, (([a-zA-Z](_)?)|_)([0-9a-zA-Z](_)?)*, separated by
// '/' (names) or '.' (parameter names).
#include "rclcpp/arguments/arguments.hpp"

#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "rclcpp/arguments/argument_error.hpp"
#include "rclcpp/arguments/yaml_values.hpp"
#include "rclcpp/exceptions.hpp"
#include "rcutils/allocator.h"
#include "rcutils/error_handling.h"
#include "rcutils/logging.h"
#include "rcutils/logging_macros.h"

namespace rclcpp
{
namespace detail
{

namespace
{

// Where the longest lexer token starting at pos ends (pos itself if none starts there).
size_t token_end(const std::string & text, size_t pos)
{
  // After a letter or digit at most one '_' is taken: for "a__b" at 0 the result is 2, because the
  // second '_' does not fit the loop below. A leading '_' stands alone, so "__ns" at 0 ends at 1.
  const size_t size = text.size();
  size_t i = pos;
  if (i >= size) {
    return pos;
  }
  // The cast is needed because the <cctype> functions are undefined for negative char values,
  // which bytes above 127 can be.
  if (std::isalpha(static_cast<unsigned char>(text[i]))) {
    ++i;
    if (i < size && text[i] == '_') {
      ++i;
    }
  } else if (text[i] == '_') {
    ++i;
  } else {
    return pos;
  }
  while (i < size && std::isalnum(static_cast<unsigned char>(text[i]))) {
    ++i;
    if (i < size && text[i] == '_') {
      ++i;
    }
  }
  return i;
}

// The token has to reach the end of the text: "arm_1" passes, "arm-1" stops at index 3 and fails.
// For an empty text token_end returns 0, which equals the size, hence the separate test.
bool is_token(const std::string & text)
{
  return !text.empty() && token_end(text, 0) == text.size();
}

bool starts_with(const std::string & text, const char * prefix)
{
  // compare() clips the range to the text's length, so a text shorter than the prefix is just
  // unequal.
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The "node:" in front of a rule, if there is one (a token followed by ':' that is not ':=').
size_t node_prefix_end(const std::string & rule)
{
  // The lexer reads these schemes as one lexeme, not as a token and a colon.
  if (starts_with(rule, "rostopic://") || starts_with(rule, "rosservice://")) {
    return 0;
  }
  const size_t end = token_end(rule, 0);
  // "arm:speed:=2" has its token end at 3 and gives 4, the start of what follows the colon;
  // callers drop the colon with substr(0, result - 1). In "speed:=2" the colon belongs to ':=', so
  // the result is 0, meaning no node part.
  if (
    end > 0 && end < rule.size() && rule[end] == ':' &&
    !(end + 1 < rule.size() && rule[end + 1] == '=')) {
    return end + 1;
  }
  return 0;
}

// Gives recognised but unsupported forms their own message and returns for other characters, so
// callers throw their general error right after it. The index must be inside the name. '**' is
// tested first because the test for '*' would match it too.
void check_wildcards_and_backreferences(const std::string & name, size_t at)
{
  if (name.compare(at, 2, "**") == 0) {
    throw RCLCPP_ARGUMENT_ERROR("Wildcard '**' is not implemented");
  }
  if (name[at] == '*') {
    throw RCLCPP_ARGUMENT_ERROR("Wildcard '*' is not implemented");
  }
  if (
    name[at] == '\\' && at + 1 < name.size() &&
    std::isdigit(static_cast<unsigned char>(name[at + 1]))) {
    throw RCLCPP_ARGUMENT_ERROR("Backreferences are not implemented");
  }
}

// A parameter name: segments separated by '.', each a run of tokens and '/'.
void check_parameter_name(const std::string & name)
{
  if (name.empty()) {
    throw RCLCPP_ARGUMENT_ERROR("Expecting a parameter name before ':='");
  }
  size_t i = 0;
  // Starting as true makes a leading '.' an error, just like a doubled one: "a..b" fails at index
  // 2.
  bool segment_empty = true;
  while (i < name.size()) {
    if (name[i] == '.') {
      if (segment_empty) {
        throw RCLCPP_ARGUMENT_ERROR(
          "Parameter name '" + name + "' has an empty part at index " + std::to_string(i));
      }
      segment_empty = true;
      ++i;
      continue;
    }
    // A '/' counts as content of the segment and needs no token around it, so "a//b" is accepted
    // here, unlike in a remap name.
    if (name[i] == '/') {
      segment_empty = false;
      ++i;
      continue;
    }
    // Tokens may follow each other directly: "a__b" is read as "a_" and "_b" and passes, although
    // is_token() rejects it.
    const size_t end = token_end(name, i);
    if (end == i) {
      check_wildcards_and_backreferences(name, i);
      throw RCLCPP_ARGUMENT_ERROR(
        "Parameter name '" + name + "' has an unexpected character at index " + std::to_string(i));
    }
    segment_empty = false;
    i = end;
  }
  if (segment_empty) {
    throw RCLCPP_ARGUMENT_ERROR("Parameter name '" + name + "' ends with '.'");
  }
}

// A topic or service name in a remap rule: optional "~/" or "/", then token ('/' token)*.
void check_remap_name(const std::string & name, const char * side)
{
  // Skipping the prefix does not make the name complete: "/" and "~/" alone still fail below,
  // because a token must follow.
  size_t i = 0;
  if (starts_with(name, "~/")) {
    i = 2;
  } else if (starts_with(name, "/")) {
    i = 1;
  }
  while (true) {
    const size_t end = token_end(name, i);
    if (end == i) {
      // After a trailing '/' the index equals the size ("a/" gives 2), and the helper must not be
      // called with an index past the last character.
      if (i < name.size()) {
        check_wildcards_and_backreferences(name, i);
      }
      throw RCLCPP_ARGUMENT_ERROR(
        std::string("Expecting a name token in the ") + side + " '" + name + "' at index " +
        std::to_string(i));
    }
    i = end;
    if (i == name.size()) {
      return;
    }
    if (name[i] != '/') {
      throw RCLCPP_ARGUMENT_ERROR(
        std::string("Expecting '/' in the ") + side + " '" + name + "' at index " +
        std::to_string(i));
    }
    ++i;
  }
}

// "/" passes without entering the loop, and one trailing slash is accepted: "/a/" leaves the loop
// with i at 3. "//" fails because no token starts at index 1.
bool is_fully_qualified_namespace(const std::string & ns)
{
  if (!starts_with(ns, "/")) {
    return false;
  }
  size_t i = 1;
  while (i < ns.size()) {
    const size_t end = token_end(ns, i);
    if (end == i) {
      return false;
    }
    i = end;
    if (i < ns.size()) {
      if (ns[i] != '/') {
        return false;
      }
      ++i;
    }
  }
  return true;
}

void parse_parameter_rule(const std::string & rule, ParameterRules & rules)
{
  const size_t name_begin = node_prefix_end(rule);
  const std::string node_pattern = name_begin > 0 ? rule.substr(0, name_begin - 1) : "/**";
  const size_t separator = rule.find(":=", name_begin);
  if (separator == std::string::npos) {
    throw RCLCPP_ARGUMENT_ERROR("Expecting ':=' between parameter name and value");
  }
  const std::string name = rule.substr(name_begin, separator - name_begin);
  check_parameter_name(name);
  rules.set(node_pattern, name, parse_yaml_value(rule.substr(separator + 2)));
}

// Takes off the node part, then tries the node name form, the namespace form and finally topics
// and services. The special forms must come first: "__ns" is no valid match name, since its first
// token ends after one underscore, and check_remap_name() would reject it.
RemapRule parse_remap_rule(const std::string & rule)
{
  RemapRule parsed;
  const size_t begin = node_prefix_end(rule);
  if (begin > 0) {
    parsed.node_name = rule.substr(0, begin - 1);
  }
  const std::string body = rule.substr(begin);
  for (const char * node_flag : {"__node:=", "__name:="}) {
    if (starts_with(body, node_flag)) {
      parsed.type = kNodeNameRemap;
      parsed.replacement = body.substr(std::strlen(node_flag));
      if (!is_token(parsed.replacement)) {
        // Outside --ros-args parse_arguments() catches the exception and keeps the argument as
        // unparsed, so this warning is then the only message about it.
        RCUTILS_LOG_WARN_NAMED(
          "rcl", "Node name not remapped to invalid name: '%s'", parsed.replacement.c_str());
        throw RCLCPP_ARGUMENT_ERROR("Expecting a node name after ':='");
      }
      return parsed;
    }
  }
  if (starts_with(body, "__ns:=")) {
    parsed.type = kNamespaceRemap;
    parsed.replacement = body.substr(std::strlen("__ns:="));
    if (!is_fully_qualified_namespace(parsed.replacement)) {
      RCUTILS_LOG_WARN_NAMED(
        "rcl", "Namespace not remapped to a fully qualified name (found: %s)",
        parsed.replacement.c_str());
      throw RCLCPP_ARGUMENT_ERROR("Expecting a fully qualified namespace after ':='");
    }
    return parsed;
  }
  std::string names = body;
  parsed.type = kTopicRemap | kServiceRemap;
  if (starts_with(names, "rostopic://")) {
    parsed.type = kTopicRemap;
    names = names.substr(std::strlen("rostopic://"));
  } else if (starts_with(names, "rosservice://")) {
    parsed.type = kServiceRemap;
    names = names.substr(std::strlen("rosservice://"));
  }
  const size_t separator = names.find(":=");
  if (separator == std::string::npos) {
    throw RCLCPP_ARGUMENT_ERROR("Expecting ':=' between the name to match and its replacement");
  }
  parsed.match = names.substr(0, separator);
  parsed.replacement = names.substr(separator + 2);
  check_remap_name(parsed.match, "match");
  check_remap_name(parsed.replacement, "replacement");
  return parsed;
}

int severity_of(const std::string & level)
{
  int severity = 0;
  if (
    rcutils_logging_severity_level_from_string(
      level.c_str(), rcutils_get_default_allocator(), &severity) != RCUTILS_RET_OK) {
    // The failed conversion leaves an error set in rcutils; it is cleared because the exception
    // now carries the report.
    rcutils_reset_error();
    throw RCLCPP_ARGUMENT_ERROR("Argument does not use a valid severity level");
  }
  return severity;
}

void parse_log_level(const std::string & rule, Arguments & arguments)
{
  // "debug" sets the default level, while "arm:=debug" sets the level of logger "arm" only.
  const size_t separator = rule.find(":=");
  if (separator == std::string::npos) {
    arguments.default_log_level = severity_of(rule);
    return;
  }
  const std::string logger_name = rule.substr(0, separator);
  if (logger_name.empty()) {
    throw RCLCPP_ARGUMENT_ERROR("Argument has an invalid logger item that name is empty");
  }
  // Converted before the list is touched, so an invalid level changes no setting.
  const int severity = severity_of(rule.substr(separator + 2));
  // A logger named again gets the new severity in its old place, so each name occurs once in the
  // list.
  for (LoggerLevel & setting : arguments.logger_levels) {
    if (setting.logger_name == logger_name) {
      setting.severity = severity;
      return;
    }
  }
  arguments.logger_levels.push_back(LoggerLevel{logger_name, severity});
}

// "--enable-<suffix>" / "--disable-<suffix>": sets disabled and returns true; false if no match.
bool parse_disabling_flag(const std::string & arg, const char * suffix, bool & disabled)
{
  if (arg == std::string("--enable-") + suffix) {
    disabled = false;
    return true;
  }
  if (arg == std::string("--disable-") + suffix) {
    disabled = true;
    return true;
  }
  return false;
}

// A malformed ROS argument ends parsing like rcl_parse_arguments failing in rclcpp.
[[noreturn]] void fail(const std::string & error_prefix, const std::string & message, int line)
{
  // The state starts zeroed and each copy leaves out the last byte, so the texts stay
  // null-terminated even when a long message is cut.
  rcl_error_state_t state{};
  std::strncpy(state.message, message.c_str(), sizeof(state.message) - 1);
  std::strncpy(state.file, package_relative_path(__FILE__).c_str(), sizeof(state.file) - 1);
  state.line_number = static_cast<uint64_t>(line);
  // The state is a local that the exception is built from, so there is no error to reset and
  // nullptr is passed. The call throws for this code, which keeps the [[noreturn]] promise.
  exceptions::throw_from_rcl_error(RCL_RET_INVALID_ROS_ARGS, error_prefix, &state, nullptr);
}

}  // namespace

// Walks the arguments with one bit of state, in_ros_args. Outside a section, what does not parse
// as a remap rule is kept as unparsed; inside, a malformed rule is fatal through fail(). For
// {"prog", "--ros-args", "-p", "a:=1", "--", "x"} the result has the override a = 1 and the
// unparsed arguments "prog" and "x".
Arguments parse_arguments(const std::vector<std::string> & args, const std::string & error_prefix)
{
  Arguments arguments;
  bool in_ros_args = false;
  const size_t count = args.size();
  for (size_t i = 0; i < count; ++i) {
    const std::string & arg = args[i];
    if (!in_ros_args) {
      if (arg == "--ros-args") {
        in_ros_args = true;
        continue;
      }
      // rcl still takes a bare "from:=to" outside --ros-args as a remap rule, with a warning.
      try {
        // If the rule does not parse, the exception comes before push_back, so the list is
        // unchanged and the argument goes to unparsed_args instead.
        arguments.remap_rules.push_back(parse_remap_rule(arg));
        RCUTILS_LOG_WARN_NAMED(
          "rcl",
          "Found remap rule '%s'. This syntax is deprecated. Use '--ros-args --remap %s' "
          "instead.",
          arg.c_str(), arg.c_str());
      } catch (const ArgumentError &) {
        arguments.unparsed_args.push_back(arg);
      }
      continue;
    }
    if (arg == "--ros-args") {
      continue;
    }
    if (arg == "--") {
      in_ros_args = false;
      continue;
    }
    const bool has_value = i + 1 < count;
    // The next argument is taken as the value whatever it looks like, even "--" or another flag.
    // Branches that use it advance i once more, so that it is not read again as a flag.
    const std::string value = has_value ? args[i + 1] : "";
    if (arg == "-p" || arg == "--param") {
      if (!has_value) {
        fail(
          error_prefix,
          "Couldn't parse trailing " + arg + " flag. No parameter override rule found.", __LINE__);
      }
      try {
        parse_parameter_rule(value, arguments.parameter_overrides);
      } catch (const ArgumentError & error) {
        fail(
          error_prefix,
          "Couldn't parse parameter override rule: '" + arg + " " + value +
            "'. Error: " + error.what(),
          __LINE__);
      }
      ++i;
    } else if (arg == "-r" || arg == "--remap") {
      if (!has_value) {
        fail(
          error_prefix, "Couldn't parse trailing " + arg + " flag. No remap rule found.", __LINE__);
      }
      try {
        arguments.remap_rules.push_back(parse_remap_rule(value));
      } catch (const ArgumentError & error) {
        fail(
          error_prefix,
          "Couldn't parse remap rule: '" + arg + " " + value + "'. Error: " + error.what(),
          __LINE__);
      }
      ++i;
    } else if (arg == "--params-file") {
      if (!has_value) {
        fail(
          error_prefix, "Couldn't parse trailing " + arg + " flag. No file path provided.",
          __LINE__);
      }
      try {
        // File values go into the same rules as those of -p, so their relative order on the
        // command line matters.
        load_parameter_file(value, arguments.parameter_overrides);
      } catch (const ArgumentError & error) {
        fail(
          error_prefix,
          "Couldn't parse params file: '" + arg + " " + value + "'. Error: " + error.what(),
          __LINE__);
      }
      arguments.parameter_files.push_back(value);
      ++i;
    } else if (arg == "--log-level") {
      if (!has_value) {
        fail(
          error_prefix,
          "Couldn't parse trailing log level flag: '" + arg + "'. No log level provided.",
          __LINE__);
      }
      try {
        parse_log_level(value, arguments);
      } catch (const ArgumentError & error) {
        fail(
          error_prefix,
          "Couldn't parse log level: '" + arg + " " + value + "'. Error: " + error.what(),
          __LINE__);
      }
      ++i;
    } else if (arg == "--log-config-file") {
      if (!has_value) {
        fail(
          error_prefix, "Couldn't parse trailing " + arg + " flag. No file path provided.",
          __LINE__);
      }
      // A repeated flag replaces the earlier value; the same holds for the enclave.
      arguments.external_log_config_file = value;
      ++i;
    } else if (arg == "-e" || arg == "--enclave") {
      if (!has_value) {
        fail(
          error_prefix, "Couldn't parse trailing " + arg + " flag. No enclave path provided.",
          __LINE__);
      }
      arguments.enclave = value;
      ++i;
    } else if (
      !parse_disabling_flag(arg, "stdout-logs", arguments.log_stdout_disabled) &&
      !parse_disabling_flag(arg, "rosout-logs", arguments.log_rosout_disabled) &&
      !parse_disabling_flag(arg, "external-lib-logs", arguments.log_ext_lib_disabled)) {
      // Reached only when all three calls returned false. A call that matches has already stored
      // its switch, and && then skips the remaining ones.
      arguments.unparsed_ros_args.push_back(arg);
    }
  }
  return arguments;
}

// argv must hold argc non-null strings, since each one is copied into a std::string; a terminating
// null entry is not read.
Arguments parse_arguments(int argc, char const * const * argv, const std::string & error_prefix)
{
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) {
    args.emplace_back(argv[i]);
  }
  return parse_arguments(args, error_prefix);
}

void throw_if_unknown_ros_arguments(const Arguments & arguments)
{
  if (!arguments.unparsed_ros_args.empty()) {
    // The exception takes its list as an rvalue, so a copy is made to leave the const arguments
    // intact.
    std::vector<std::string> unknown = arguments.unparsed_ros_args;
    throw exceptions::UnknownROSArgsError(std::move(unknown));
  }
}

// Runs the full parse, so a malformed ROS argument throws here too and parameter files are loaded.
// Bare "from:=to" rules are missing from the result as well, because the parser takes them as
// remap rules.
std::vector<std::string> remove_ros_arguments(int argc, char const * const * argv)
{
  return parse_arguments(argc, argv, "failed to parse arguments").unparsed_args;
}

}  // namespace detail
}  // namespace rclcpp

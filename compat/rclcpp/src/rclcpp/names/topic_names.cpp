// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Topic and service name expansion (rcl) and its exceptions (rclcpp).
#include "rclcpp/names/topic_names.hpp"

#include <stdexcept>
#include <string>

#include "rclcpp/exceptions.hpp"
#include "rclcpp/expand_topic_or_service_name.hpp"
#include "rclcpp/names/name_validation.hpp"

namespace rclcpp
{
namespace detail
{

namespace
{

// "{node}", "{ns}" and "{namespace}" are the only substitutions rcl knows without a map.
bool substitute(
  const std::string & name, const std::string & node_name, const std::string & namespace_,
  std::string & out)
{
  out.clear();
  size_t i = 0;
  while (i < name.size()) {
    if (name[i] != '{') {
      out += name[i++];
      continue;
    }
    // Relies on validate_topic_name having paired the braces. Without a closing one, find would
    // return npos and close + 1 would wrap to 0, restarting the scan. For "{node}/x", close is 5,
    // the key is the four characters from 1, and the scan goes on at 6.
    const size_t close = name.find('}', i);
    const std::string key = name.substr(i + 1, close - i - 1);
    if (key == "node") {
      out += node_name;
    } else if (key == "ns" || key == "namespace") {
      out += namespace_;
    } else {
      return false;
    }
    i = close + 1;
  }
  return true;
}

}  // namespace

rcl_ret_t expand_topic_name(
  const std::string & name, const std::string & node_name, const std::string & namespace_,
  std::string & expanded)
{
  // The order of these checks decides which code is returned when several inputs are bad. It also
  // keeps an empty name from reaching the first-character test below. The output is left untouched
  // on any failure.
  if (validate_topic_name(name)) {
    return RCL_RET_TOPIC_NAME_INVALID;
  }
  if (validate_node_name(node_name)) {
    return RCL_RET_NODE_INVALID_NAME;
  }
  if (validate_namespace(namespace_)) {
    return RCL_RET_NODE_INVALID_NAMESPACE;
  }
  const std::string node_fqn = namespace_ == "/" ? "/" + node_name : namespace_ + "/" + node_name;
  std::string local = name;
  if (local[0] == '~') {
    local = node_fqn + local.substr(1);
  }
  std::string substituted;
  if (!substitute(local, node_name, namespace_, substituted)) {
    return RCL_RET_UNKNOWN_SUBSTITUTION;
  }
  // Tested after substitution, because "{ns}/cmd" already starts with the absolute namespace and
  // must not get it twice. In "/cell", "cmd" becomes "/cell/cmd"; in the root namespace it becomes
  // "/cmd".
  if (substituted[0] != '/') {
    substituted = (namespace_ == "/" ? "/" : namespace_ + "/") + substituted;
  }
  expanded = substituted;
  return RCL_RET_OK;
}

}  // namespace detail

// Turns the return codes of expand_topic_name into exceptions. A code carries neither message nor
// index, so the matching validator is run again on the same input to obtain them.
std::string expand_topic_or_service_name(
  const std::string & name, const std::string & node_name, const std::string & namespace_,
  bool is_service)
{
  std::string expanded;
  const rcl_ret_t ret = detail::expand_topic_name(name, node_name, namespace_, expanded);
  if (ret == RCL_RET_TOPIC_NAME_INVALID || ret == RCL_RET_UNKNOWN_SUBSTITUTION) {
    // An unknown substitution such as "{foo}" is well formed, so the validator finds no problem
    // and the generic error below is thrown.
    const auto problem = detail::validate_topic_name(name);
    if (!problem) {
      // rclcpp's words for a substitution it does not know.
      throw std::runtime_error("topic name unexpectedly valid");
    }
    if (is_service) {
      throw exceptions::InvalidServiceNameError(
        name.c_str(), problem->message, problem->invalid_index);
    }
    throw exceptions::InvalidTopicNameError(name.c_str(), problem->message, problem->invalid_index);
  }
  if (ret == RCL_RET_NODE_INVALID_NAME) {
    // Dereferenced without a test: the same check on the same name has just failed inside
    // expand_topic_name, so a problem is present.
    const auto problem = detail::validate_node_name(node_name);
    throw exceptions::InvalidNodeNameError(
      node_name.c_str(), problem->message, problem->invalid_index);
  }
  if (ret == RCL_RET_NODE_INVALID_NAMESPACE) {
    const auto problem = detail::validate_namespace(namespace_);
    throw exceptions::InvalidNamespaceError(
      namespace_.c_str(), problem->message, problem->invalid_index);
  }
  // Reports the expanded text, since the index counts from its start: "a//b" in the root namespace
  // fails at index 3 of "/a//b".
  if (const auto problem = detail::validate_full_topic_name(expanded)) {
    if (is_service) {
      throw exceptions::InvalidServiceNameError(
        expanded.c_str(), problem->message, problem->invalid_index);
    }
    throw exceptions::InvalidTopicNameError(
      expanded.c_str(), problem->message, problem->invalid_index);
  }
  return expanded;
}

}  // namespace rclcpp

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Expansion of a topic or service name to its fully qualified form ("~" -> the node's own
// namespace, {node} and {ns} substitutions, relative names under the node's namespace).
#ifndef RCLCPP__EXPAND_TOPIC_OR_SERVICE_NAME_HPP_
#define RCLCPP__EXPAND_TOPIC_OR_SERVICE_NAME_HPP_

#include <string>

namespace rclcpp
{

/// Throws exceptions::InvalidTopicNameError or InvalidServiceNameError (the name, or the
/// expanded name, breaks a rule), InvalidNodeNameError or InvalidNamespaceError.
std::string expand_topic_or_service_name(
  const std::string & name, const std::string & node_name, const std::string & namespace_,
  bool is_service = false);

}  // namespace rclcpp

#endif  // RCLCPP__EXPAND_TOPIC_OR_SERVICE_NAME_HPP_

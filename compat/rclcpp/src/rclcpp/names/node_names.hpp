// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A node's final name and namespace after remapping, and the resolution of its topic and
// service names through the remap rules (rcl_node_init, rcl_node_resolve_name).
#ifndef RCLCPP__NAMES__NODE_NAMES_HPP_
#define RCLCPP__NAMES__NODE_NAMES_HPP_

#include <string>

#include "rclcpp/arguments/arguments.hpp"

namespace rclcpp
{
namespace detail
{

struct NodeIdentity
{
  std::string name;
  std::string namespace_;
  std::string fully_qualified_name;
};

/// Validates name and namespace (InvalidNodeNameError, InvalidNamespaceError), makes the
/// namespace absolute ("" -> "/", "ns" -> "/ns"), then applies the first matching __node rule
/// and the first matching __ns rule, the node's own rules before the global ones (global_args
/// is nullptr when the node does not use global arguments).
NodeIdentity resolve_node_identity(
  const std::string & node_name, const std::string & namespace_, const Arguments & local_args,
  const Arguments * global_args);

/// Expands the name, applies the first matching topic or service remap rule (the node's own
/// rules before the global ones) and validates the result. An invalid name throws
/// InvalidTopicNameError or InvalidServiceNameError; a remap to an invalid name throws RCLError
/// "<error_prefix>: <reason>", as rclcpp does when creating the entity.
std::string resolve_topic_or_service_name(
  const std::string & name, bool is_service, const NodeIdentity & node,
  const Arguments & local_args, const Arguments * global_args, const std::string & error_prefix);

}  // namespace detail
}  // namespace rclcpp

#endif  // RCLCPP__NAMES__NODE_NAMES_HPP_

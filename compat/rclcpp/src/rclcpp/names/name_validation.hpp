// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The name rules of rmw (node names, namespaces, fully qualified topic names) and of rcl (topic
// names before expansion), with their error texts and the index of the offending character.
#ifndef RCLCPP__NAMES__NAME_VALIDATION_HPP_
#define RCLCPP__NAMES__NAME_VALIDATION_HPP_

#include <cstddef>
#include <optional>
#include <string>

namespace rclcpp
{
namespace detail
{

struct NameProblem
{
  const char * message;
  size_t invalid_index;
};

/// rmw_validate_node_name.
std::optional<NameProblem> validate_node_name(const std::string & node_name);

/// rmw_validate_namespace: absolute, "/" alone allowed.
std::optional<NameProblem> validate_namespace(const std::string & namespace_);

/// rmw_validate_full_topic_name: the name after expansion.
std::optional<NameProblem> validate_full_topic_name(const std::string & topic_name);

/// rcl_validate_topic_name: the name as written (relative, "~" and "{subst}" allowed).
std::optional<NameProblem> validate_topic_name(const std::string & topic_name);

}  // namespace detail
}  // namespace rclcpp

#endif  // RCLCPP__NAMES__NAME_VALIDATION_HPP_

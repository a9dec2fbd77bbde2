// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// rcl's expansion of topic and service names, with its return codes.
#ifndef RCLCPP__NAMES__TOPIC_NAMES_HPP_
#define RCLCPP__NAMES__TOPIC_NAMES_HPP_

#include <string>

#include "rcl/types.h"

namespace rclcpp
{
namespace detail
{

/// rcl_expand_topic_name: RCL_RET_OK with expanded set, or RCL_RET_TOPIC_NAME_INVALID,
/// RCL_RET_NODE_INVALID_NAME, RCL_RET_NODE_INVALID_NAMESPACE, RCL_RET_UNKNOWN_SUBSTITUTION.
/// The expanded name still has to pass validate_full_topic_name.
rcl_ret_t expand_topic_name(
  const std::string & name, const std::string & node_name, const std::string & namespace_,
  std::string & expanded);

}  // namespace detail
}  // namespace rclcpp

#endif  // RCLCPP__NAMES__TOPIC_NAMES_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// How an action server or client reports a bad action name: as rcl_action does, with its own
// return code inside an rclcpp::exceptions::RCLError, not as a topic or service name error.
#ifndef RCLCPP_ACTION__DETAIL__ACTION_NAME_ERROR_HPP_
#define RCLCPP_ACTION__DETAIL__ACTION_NAME_ERROR_HPP_

#include <string>

namespace rclcpp_action
{
namespace detail
{

/// Throws rclcpp::exceptions::RCLError (RCL_RET_ACTION_NAME_INVALID) carrying `reason`.
[[noreturn]] void throw_action_name_invalid(const std::string & reason);

/// Creates an action's endpoints with `create`, turning a name validation error into the
/// action-name error; an empty name is refused before anything is created.
template <typename CreateT>
void create_action_endpoints(const std::string & action_name, CreateT && create);

}  // namespace detail
}  // namespace rclcpp_action

#include "rclcpp/exceptions.hpp"

namespace rclcpp_action
{
namespace detail
{

template <typename CreateT>
void create_action_endpoints(const std::string & action_name, CreateT && create)
{
  if (action_name.empty()) {
    throw_action_name_invalid("invalid empty action name");
  }
  try {
    create();
  } catch (const rclcpp::exceptions::NameValidationError & error) {
    throw_action_name_invalid(error.error_msg);
  }
}

}  // namespace detail
}  // namespace rclcpp_action

#endif  // RCLCPP_ACTION__DETAIL__ACTION_NAME_ERROR_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "rclcpp_action/detail/action_name_error.hpp"

#include "rcl_action/types.h"
#include "rclcpp/exceptions.hpp"
#include "rcutils/error_handling.h"

namespace rclcpp_action
{
namespace detail
{

void throw_action_name_invalid(const std::string & reason)
{
  RCUTILS_SET_ERROR_MSG(reason.c_str());
  rclcpp::exceptions::throw_from_rcl_error(RCL_RET_ACTION_NAME_INVALID);
}

}  // namespace detail
}  // namespace rclcpp_action

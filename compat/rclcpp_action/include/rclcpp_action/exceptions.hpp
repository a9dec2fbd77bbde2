// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Errors an action client raises for goal handles it cannot act on.
#ifndef RCLCPP_ACTION__EXCEPTIONS_HPP_
#define RCLCPP_ACTION__EXCEPTIONS_HPP_

#include <stdexcept>

namespace rclcpp_action
{
namespace exceptions
{

/// The goal handle does not belong to this client, or the client has already forgotten it.
class UnknownGoalHandleError : public std::invalid_argument
{
public:
  UnknownGoalHandleError() : std::invalid_argument("Goal handle is not known to this client.") {}
};

/// The goal handle can no longer deliver a result (its client is gone).
class UnawareGoalHandleError : public std::runtime_error
{
public:
  UnawareGoalHandleError() : std::runtime_error("Goal handle is not tracking the goal result.") {}
};

}  // namespace exceptions
}  // namespace rclcpp_action

#endif  // RCLCPP_ACTION__EXCEPTIONS_HPP_

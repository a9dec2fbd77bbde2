// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The process-wide context rclcpp::init, ok and shutdown act on by default.
#ifndef RCLCPP__CONTEXTS__DEFAULT_CONTEXT_HPP_
#define RCLCPP__CONTEXTS__DEFAULT_CONTEXT_HPP_

#include "rclcpp/context.hpp"

namespace rclcpp::contexts
{

class DefaultContext : public rclcpp::Context
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS(DefaultContext)
  DefaultContext();
};

DefaultContext::SharedPtr get_global_default_context();

}  // namespace rclcpp::contexts

#endif  // RCLCPP__CONTEXTS__DEFAULT_CONTEXT_HPP_

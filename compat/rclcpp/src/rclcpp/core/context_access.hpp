// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Internal access to a Context's state: its parsed global arguments, its DDS
// participant (created with the first node) and the executors to wake on shutdown.
#ifndef RCLCPP__CORE__CONTEXT_ACCESS_HPP_
#define RCLCPP__CORE__CONTEXT_ACCESS_HPP_

#include <memory>

#include "rclcpp/arguments/arguments.hpp"
#include "rclcpp/context.hpp"
#include "rclcpp/core/wake.hpp"
#include "rclcpp/dds/participant.hpp"

namespace rclcpp::detail
{

struct ContextAccess
{
  // Throws RCLError when the context is not valid.
  static std::shared_ptr<dds::Participant> participant(Context & context);
  static Arguments global_arguments(const Context & context);
  // Throws what rclcpp's executors and nodes throw first for a null, never initialised or
  // shut-down context.
  static void check_usable(const Context * context);
  // Throws as check_usable does.
  static void add_waker(Context * context, const std::weak_ptr<Waker> & waker);
};

}  // namespace rclcpp::detail

#endif  // RCLCPP__CORE__CONTEXT_ACCESS_HPP_

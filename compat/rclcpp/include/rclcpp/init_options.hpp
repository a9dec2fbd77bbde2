// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// rclcpp::InitOptions: how rclcpp::init sets up a context.
#ifndef RCLCPP__INIT_OPTIONS_HPP_
#define RCLCPP__INIT_OPTIONS_HPP_

#include "rcl/allocator.h"

namespace rclcpp
{

class InitOptions
{
public:
  // Whether the signal handlers shut this context down.
  bool shutdown_on_signal = true;

  explicit InitOptions(rcl_allocator_t allocator = rcl_get_default_allocator());

  bool auto_initialize_logging() const;
  InitOptions & auto_initialize_logging(bool initialize_logging);

private:
  rcl_allocator_t allocator_;
  bool initialize_logging_ = true;
};

}  // namespace rclcpp

#endif  // RCLCPP__INIT_OPTIONS_HPP_

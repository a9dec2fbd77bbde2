// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// InitOptions.
#include "rclcpp/init_options.hpp"

namespace rclcpp
{

InitOptions::InitOptions(rcl_allocator_t allocator) : allocator_(allocator) {}

bool InitOptions::auto_initialize_logging() const { return initialize_logging_; }

InitOptions & InitOptions::auto_initialize_logging(bool initialize_logging)
{
  initialize_logging_ = initialize_logging;
  return *this;
}

}  // namespace rclcpp

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// rcl's allocator type and default, as rclcpp::InitOptions takes them: in ROS 2
// they are rcutils' allocator under rcl names.
#ifndef RCL__ALLOCATOR_H_
#define RCL__ALLOCATOR_H_

#include "rcutils/allocator.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef rcutils_allocator_t rcl_allocator_t;

#define rcl_get_default_allocator rcutils_get_default_allocator

#ifdef __cplusplus
}
#endif

#endif  // RCL__ALLOCATOR_H_

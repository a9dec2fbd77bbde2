// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The heap trim after large samples.
#include "rclcpp/core/large_sample_memory.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace rclcpp::detail
{

LargeSampleMemory::~LargeSampleMemory()
{
#if defined(__GLIBC__)
  if (large_) {
    // Releases the free pages of every arena, not only the top of the main heap.
    malloc_trim(0);
  }
#endif
}

}  // namespace rclcpp::detail

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Gives the heap's free memory back to the system after a large sample: glibc
// keeps what a large sample and its decoded message occupied in its arenas, so
// without this every large sample a peer sends would stay in the footprint.
#ifndef RCLCPP__CORE__LARGE_SAMPLE_MEMORY_HPP_
#define RCLCPP__CORE__LARGE_SAMPLE_MEMORY_HPP_

#include <cstddef>

namespace rclcpp::detail
{

// Declared before the sample's bytes (and what is decoded from them), so that it
// goes last: once all of it is freed.
class LargeSampleMemory
{
public:
  // Samples from this size on (serialized, or refused for their size) are large.
  static constexpr size_t kLargeSampleSize = size_t{256} << 10;

  LargeSampleMemory() = default;
  ~LargeSampleMemory();
  LargeSampleMemory(const LargeSampleMemory &) = delete;
  LargeSampleMemory & operator=(const LargeSampleMemory &) = delete;

  void note(size_t sample_size) { large_ = large_ || sample_size >= kLargeSampleSize; }

private:
  bool large_ = false;
};

}  // namespace rclcpp::detail

#endif  // RCLCPP__CORE__LARGE_SAMPLE_MEMORY_HPP_

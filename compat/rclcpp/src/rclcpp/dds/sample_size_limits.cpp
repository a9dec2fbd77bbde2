// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Per-type limits on received samples.
#include "rclcpp/dds/sample_size_limits.hpp"

namespace rclcpp::dds
{

namespace
{

bool starts_with(const std::string & text, const char * prefix)
{
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

size_t received_sample_size_limit(const std::string & dds_type_name)
{
  // Every service of rcl_interfaces is one a node serves for itself (parameters and, from
  // Jazzy, logger levels).
  if (
    starts_with(dds_type_name, "rcl_interfaces::srv::dds_::") ||
    dds_type_name == "rcl_interfaces::msg::dds_::ParameterEvent_") {
    return kParameterSampleSize;
  }
  return kMaxSampleSize;
}

}  // namespace rclcpp::dds

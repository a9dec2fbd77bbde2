// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// How large a serialized sample this process accepts from the network, per type:
// a peer must not be able to make a node hold (and decode) a sample of any size.
#ifndef RCLCPP__DDS__SAMPLE_SIZE_LIMITS_HPP_
#define RCLCPP__DDS__SAMPLE_SIZE_LIMITS_HPP_

#include <cstddef>
#include <string>

namespace rclcpp::dds
{

// The largest sample of any type, encapsulation header included: Cyclone's
// Internal/MaxSampleSize in the default configuration, so that a larger one is
// dropped at its first fragment, before Cyclone assembles it.
constexpr size_t kMaxSampleSize = size_t{4} << 20;

// The parameter services (requests and replies) and /parameter_events: their
// honest samples are a few kB, and a node decodes them whatever they name.
constexpr size_t kParameterSampleSize = size_t{1} << 20;

// The limit for samples of the DDS type `dds_type_name` ("pkg::msg::dds_::T_").
size_t received_sample_size_limit(const std::string & dds_type_name);

}  // namespace rclcpp::dds

#endif  // RCLCPP__DDS__SAMPLE_SIZE_LIMITS_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// SHA-256 (FIPS 180-4), for the type hashes ROS 2 puts in endpoint user data.
#ifndef RCLCPP__DDS__SHA256_HPP_
#define RCLCPP__DDS__SHA256_HPP_

#include <array>
#include <cstdint>
#include <string>

namespace rclcpp::dds
{

std::array<uint8_t, 32> sha256(const std::string & data);

// Lower-case hex, two digits a byte.
std::string to_hex(const std::array<uint8_t, 32> & digest);

}  // namespace rclcpp::dds

#endif  // RCLCPP__DDS__SHA256_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The DDS domain a context joins: ROS_DOMAIN_ID, and the loopback-only default
// configuration unless ROS_LOCALHOST_ONLY=0 or CYCLONEDDS_URI says otherwise;
// both defaults bound the sample size.
#ifndef RCLCPP__DDS__DOMAIN_HPP_
#define RCLCPP__DDS__DOMAIN_HPP_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dds/dds.h"

namespace rclcpp::dds
{

// ROS_DOMAIN_ID, 0 when unset or empty; throws std::runtime_error naming the
// value when it is not a number from 0 to 232.
uint32_t domain_id_from_environment();

// The Cyclone XML configuration for the process's environment: loopback only
// (the default) or Cyclone's defaults (ROS_LOCALHOST_ONLY=0), each with
// Internal/MaxSampleSize at kMaxSampleSize; nothing when CYCLONEDDS_URI is the
// configuration.
std::optional<std::string> domain_configuration();

// Keeps an explicitly configured Cyclone domain alive while participants use it.
class Domain
{
public:
  static std::shared_ptr<Domain> acquire(uint32_t domain_id);
  ~Domain();
  Domain(const Domain &) = delete;
  Domain & operator=(const Domain &) = delete;

  uint32_t id() const { return id_; }

private:
  Domain(uint32_t id, dds_entity_t handle);
  uint32_t id_;
  dds_entity_t handle_;
};

}  // namespace rclcpp::dds

#endif  // RCLCPP__DDS__DOMAIN_HPP_

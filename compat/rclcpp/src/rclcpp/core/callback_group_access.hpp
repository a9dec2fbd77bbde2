// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Internal access to a CallbackGroup: its entities, its wake target and the
// flag its executor keeps while one of its callbacks runs.
#ifndef RCLCPP__CORE__CALLBACK_GROUP_ACCESS_HPP_
#define RCLCPP__CORE__CALLBACK_GROUP_ACCESS_HPP_

#include <memory>
#include <vector>

#include "rclcpp/callback_group.hpp"
#include "rclcpp/core/wake.hpp"

namespace rclcpp::detail
{

struct CallbackGroupAccess
{
  static const std::shared_ptr<WakeTarget> & wake_target(const CallbackGroup & group)
  {
    return group.wake_target_;
  }

  static void add(CallbackGroup & group, const std::shared_ptr<Executable> & executable);
  static void remove(CallbackGroup & group, const Executable & executable);

  // Appends the live entities to `out`, forgetting destroyed ones.
  static void collect(CallbackGroup & group, std::vector<std::shared_ptr<Executable>> & out);

  // Guarded by the serving executor's lock.
  static bool & executing(CallbackGroup & group) { return group.executing_; }
};

}  // namespace rclcpp::detail

#endif  // RCLCPP__CORE__CALLBACK_GROUP_ACCESS_HPP_

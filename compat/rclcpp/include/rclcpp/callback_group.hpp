// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// rclcpp::CallbackGroup: which callbacks may run at the same time. A mutually
// exclusive group runs one callback at a time; a reentrant group any number.
#ifndef RCLCPP__CALLBACK_GROUP_HPP_
#define RCLCPP__CALLBACK_GROUP_HPP_

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "rclcpp/detail/executable.hpp"
#include "rclcpp/macros.hpp"

namespace rclcpp
{

namespace detail
{
struct CallbackGroupAccess;
}

enum class CallbackGroupType { MutuallyExclusive, Reentrant };

class CallbackGroup
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS(CallbackGroup)

  explicit CallbackGroup(
    CallbackGroupType group_type, bool automatically_add_to_executor_with_node = true);
  ~CallbackGroup();
  CallbackGroup(const CallbackGroup &) = delete;
  CallbackGroup & operator=(const CallbackGroup &) = delete;

  CallbackGroupType type() const;
  bool automatically_add_to_executor_with_node() const;
  std::atomic_bool & get_associated_with_executor_atomic();
  std::atomic_bool & can_be_taken_from();

private:
  friend struct detail::CallbackGroupAccess;

  CallbackGroupType type_;
  bool automatically_add_to_executor_with_node_;
  std::atomic_bool associated_with_executor_{false};
  std::atomic_bool can_be_taken_from_{true};
  std::shared_ptr<detail::WakeTarget> wake_target_;
  // Set while one of its callbacks runs, guarded by the lock of the executor serving it.
  bool executing_ = false;
  mutable std::mutex mutex_;
  std::vector<std::weak_ptr<detail::Executable>> executables_;
};

}  // namespace rclcpp

#endif  // RCLCPP__CALLBACK_GROUP_HPP_

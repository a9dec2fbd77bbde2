// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// CallbackGroup and the executable registration in it.
#include "rclcpp/callback_group.hpp"

#include <algorithm>

#include "rclcpp/core/callback_group_access.hpp"
#include "rclcpp/core/wake.hpp"

namespace rclcpp
{

// Keeps a callback group's list of executables and each executable's ready flag, which together
// tell an executor what it may run. An executable is listed through register_in_group, held
// weakly, and collect later turns the list into strong references under the group's mutex.
// Readiness arrives by notify_ready, which sets the flag and then wakes the executor, and
// try_claim consumes it before the callback runs.
CallbackGroup::CallbackGroup(
  CallbackGroupType group_type, bool automatically_add_to_executor_with_node)
: type_(group_type),
  automatically_add_to_executor_with_node_(automatically_add_to_executor_with_node),
  wake_target_(std::make_shared<detail::WakeTarget>())
{
}

CallbackGroup::~CallbackGroup() = default;

CallbackGroupType CallbackGroup::type() const { return type_; }

bool CallbackGroup::automatically_add_to_executor_with_node() const
{
  return automatically_add_to_executor_with_node_;
}

std::atomic_bool & CallbackGroup::get_associated_with_executor_atomic()
{
  return associated_with_executor_;
}

std::atomic_bool & CallbackGroup::can_be_taken_from() { return can_be_taken_from_; }

namespace detail
{

void CallbackGroupAccess::add(CallbackGroup & group, const std::shared_ptr<Executable> & executable)
{
  std::lock_guard<std::mutex> lock(group.mutex_);
  group.executables_.push_back(executable);
}

// Entries that no longer lock go too, so a call made while the executable is being destroyed still
// drops its entry.
void CallbackGroupAccess::remove(CallbackGroup & group, const Executable & executable)
{
  std::lock_guard<std::mutex> lock(group.mutex_);
  auto & list = group.executables_;
  list.erase(
    std::remove_if(
      list.begin(), list.end(),
      [&executable](const std::weak_ptr<Executable> & weak) {
        const auto listed = weak.lock();
        return !listed || listed.get() == &executable;
      }),
    list.end());
}

void CallbackGroupAccess::collect(
  CallbackGroup & group, std::vector<std::shared_ptr<Executable>> & out)
{
  std::lock_guard<std::mutex> lock(group.mutex_);
  auto & list = group.executables_;
  list.erase(
    std::remove_if(
      list.begin(), list.end(),
      [&out](const std::weak_ptr<Executable> & weak) {
        auto executable = weak.lock();
        if (!executable) {
          return true;
        }
        // The strong reference keeps the entity alive after the mutex is released, for as long as
        // the caller holds out.
        out.push_back(std::move(executable));
        return false;
      }),
    list.end());
}

Executable::Executable(const std::shared_ptr<CallbackGroup> & group)
: wake_target_(CallbackGroupAccess::wake_target(*group)),
  group_(group),
  reentrant_(group->type() == CallbackGroupType::Reentrant)
{
}

Executable::~Executable() = default;

bool Executable::is_ready(int64_t) const { return ready_.load(); }

// The exchange lets one caller win a given notification, and a notify_ready during the callback
// sets the flag afresh. Timers override this and use the time argument.
bool Executable::try_claim(int64_t) { return ready_.exchange(false); }

void Executable::notify_ready()
{
  // The flag goes first: a thread woken before it was set could scan, find nothing and sleep
  // again.
  ready_.store(true);
  wake_target_->wake();
}

void Executable::wake_executor() const { wake_target_->wake(); }

void Executable::stay_ready_for_queued_samples()
{
  ready_.store(true);
  // In a reentrant group another thread can take the next sample at once. In a mutually exclusive
  // group the running callback still blocks it, so a wake would be wasted.
  if (reentrant_) {
    wake_executor();
  }
}

void Executable::register_in_group(const std::shared_ptr<Executable> & executable)
{
  // A group that is already gone leaves the executable unlisted, but the wake below still happens.
  if (auto group = executable->group_.lock()) {
    CallbackGroupAccess::add(*group, executable);
  }
  // Data that arrived before the entity was listed, or a new timer, must be
  // seen by an executor that is already waiting.
  executable->wake_target_->wake();
}

}  // namespace detail
}  // namespace rclcpp

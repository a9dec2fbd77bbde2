// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Several entities of one callback group run as one executable that prefers
// them in a fixed order (Executable::serve_in_order).
#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "rclcpp/core/callback_group_access.hpp"
#include "rclcpp/detail/executable.hpp"

namespace rclcpp::detail
{

namespace
{

class OrderedExecutables final : public Executable
{
public:
  OrderedExecutables(
    const std::shared_ptr<CallbackGroup> & group, std::vector<std::shared_ptr<Executable>> parts)
  : Executable(group), parts_(std::move(parts))
  {
  }

  bool is_ready(int64_t now_ns) const override
  {
    return std::any_of(
      parts_.begin(), parts_.end(), [now_ns](const auto & part) { return part->is_ready(now_ns); });
  }

  bool try_claim(int64_t now_ns) override
  {
    for (const auto & part : parts_) {
      if (part->try_claim(now_ns)) {
        // A reentrant group lets another thread claim before this run
        // executes: runs execute their parts in the order they were claimed.
        std::lock_guard<std::mutex> lock(mutex_);
        claimed_.push_back(part.get());
        return true;
      }
    }
    return false;
  }

  void execute() override
  {
    Executable * part = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (claimed_.empty()) {
        return;
      }
      part = claimed_.front();
      claimed_.pop_front();
    }
    part->execute();
  }

private:
  const std::vector<std::shared_ptr<Executable>> parts_;
  std::mutex mutex_;
  std::deque<Executable *> claimed_;
};

}  // namespace

std::shared_ptr<Executable> Executable::serve_in_order(
  std::vector<std::shared_ptr<Executable>> parts)
{
  if (parts.empty() || !parts.front()) {
    throw std::invalid_argument("serve_in_order needs at least one executable");
  }
  const auto group = parts.front()->group_.lock();
  for (const auto & part : parts) {
    if (!part || part->group_.lock() != group) {
      throw std::invalid_argument("serve_in_order: the executables are not of one callback group");
    }
  }
  if (!group) {
    throw std::invalid_argument("serve_in_order: the callback group no longer exists");
  }
  for (const auto & part : parts) {
    CallbackGroupAccess::remove(*group, *part);
  }
  auto whole = std::make_shared<OrderedExecutables>(group, std::move(parts));
  register_in_group(whole);
  return whole;
}

}  // namespace rclcpp::detail

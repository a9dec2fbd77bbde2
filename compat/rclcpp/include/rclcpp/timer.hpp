// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// rclcpp timers: a callback the executor runs periodically on the steady clock
// (wall timers), in the timer's callback group.
#ifndef RCLCPP__TIMER_HPP_
#define RCLCPP__TIMER_HPP_

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "rclcpp/callback_group.hpp"
#include "rclcpp/detail/executable.hpp"
#include "rclcpp/macros.hpp"

namespace rclcpp
{

class TimerBase : private detail::Executable
{
  friend struct detail::ExecutableAccess;

public:
  RCLCPP_SMART_PTR_DEFINITIONS_NOT_COPYABLE(TimerBase)

  ~TimerBase() override;

  void cancel();
  bool is_canceled();
  // Restarts the period from now (and un-cancels).
  void reset();
  bool is_steady();
  std::chrono::nanoseconds time_until_trigger();
  virtual void execute_callback() = 0;

protected:
  TimerBase(std::chrono::nanoseconds period, const rclcpp::CallbackGroup::SharedPtr & group);

private:
  bool is_ready(int64_t now_ns) const override;
  bool try_claim(int64_t now_ns) override;
  int64_t due_ns() const override;
  void execute() final;

  int64_t period_ns_;
  std::atomic<int64_t> next_due_ns_;
  std::atomic<bool> canceled_{false};
};

template <typename FunctorT>
class WallTimer : public TimerBase
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS_NOT_COPYABLE(WallTimer)

  WallTimer(
    std::chrono::nanoseconds period, FunctorT && callback,
    const rclcpp::CallbackGroup::SharedPtr & group)
  : TimerBase(period, group), callback_(std::forward<FunctorT>(callback))
  {
  }

  void execute_callback() override
  {
    if constexpr (std::is_invocable_v<FunctorT &, TimerBase &>) {
      callback_(*this);
    } else {
      callback_();
    }
  }

private:
  FunctorT callback_;
};

}  // namespace rclcpp

#endif  // RCLCPP__TIMER_HPP_

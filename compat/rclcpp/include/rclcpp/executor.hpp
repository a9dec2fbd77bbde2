// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// rclcpp::Executor: runs the callbacks of the nodes added to it on its own
// threads. Idle, it sleeps until DDS data, a timer or a shutdown wakes it.
#ifndef RCLCPP__EXECUTOR_HPP_
#define RCLCPP__EXECUTOR_HPP_

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>

#include "rclcpp/context.hpp"
#include "rclcpp/executor_options.hpp"
#include "rclcpp/future_return_code.hpp"
#include "rclcpp/macros.hpp"
#include "rclcpp/utilities.hpp"

namespace rclcpp
{

class Node;

namespace detail
{
class ExecutorCore;
}

class Executor
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS_NOT_COPYABLE(Executor)

  explicit Executor(const rclcpp::ExecutorOptions & options = rclcpp::ExecutorOptions());
  virtual ~Executor();
  Executor(const Executor &) = delete;
  Executor & operator=(const Executor &) = delete;

  virtual void spin() = 0;

  // Throws std::runtime_error when the node is already in an executor.
  virtual void add_node(std::shared_ptr<rclcpp::Node> node_ptr, bool notify = true);
  virtual void remove_node(std::shared_ptr<rclcpp::Node> node_ptr, bool notify = true);

  // Runs what is ready now, up to max_duration (0: no limit), without waiting.
  virtual void spin_some(std::chrono::nanoseconds max_duration = std::chrono::nanoseconds(0));
  // Waits up to `timeout` (negative: forever) for one callback and runs it.
  virtual void spin_once(std::chrono::nanoseconds timeout = std::chrono::nanoseconds(-1));

  template <typename FutureT, typename TimeRepT = int64_t, typename TimeT = std::milli>
  FutureReturnCode spin_until_future_complete(
    const FutureT & future,
    std::chrono::duration<TimeRepT, TimeT> timeout = std::chrono::duration<TimeRepT, TimeT>(-1))
  {
    using std::chrono::nanoseconds;
    const auto start = std::chrono::steady_clock::now();
    const auto timeout_ns = std::chrono::duration_cast<nanoseconds>(timeout);
    if (future.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      return FutureReturnCode::SUCCESS;
    }
    begin_spin("spin_until_future_complete");
    struct EndSpin
    {
      Executor & executor;
      ~EndSpin() { executor.end_spin(); }
    } end_spin_on_return{*this};
    // The future may be completed by another thread, which cannot wake this
    // one: wait in bounded slices.
    const nanoseconds slice = std::chrono::milliseconds(50);
    while (spinning_allowed()) {
      nanoseconds wait = slice;
      if (timeout_ns >= nanoseconds(0)) {
        const auto left = timeout_ns - (std::chrono::steady_clock::now() - start);
        if (left <= nanoseconds(0)) {
          return FutureReturnCode::TIMEOUT;
        }
        wait = std::min(wait, std::chrono::duration_cast<nanoseconds>(left));
      }
      spin_once_for(wait);
      if (future.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        return FutureReturnCode::SUCCESS;
      }
    }
    return FutureReturnCode::INTERRUPTED;
  }

  // Makes spin() return; threads in a callback finish it first.
  virtual void cancel();

protected:
  // Runs executables on the calling thread until the context shuts down or cancel().
  void run_until_stopped();
  // One callback within `timeout`; false when none ran.
  bool spin_once_for(std::chrono::nanoseconds timeout);
  // The context is valid and cancel() was not called.
  bool spinning_allowed() const;
  // Marks the executor spinning; throws std::runtime_error when it already is.
  void begin_spin(const char * what);
  void end_spin();

  std::shared_ptr<detail::ExecutorCore> core_;
};

}  // namespace rclcpp

#endif  // RCLCPP__EXECUTOR_HPP_

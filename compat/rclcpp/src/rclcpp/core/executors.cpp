// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Executor, SingleThreadedExecutor, MultiThreadedExecutor and the free spin
// functions, on ExecutorCore.
#include "rclcpp/executors.hpp"

#include <stdexcept>
#include <thread>
#include <vector>

#include "rclcpp/core/executor_core.hpp"
#include "rclcpp/core/node_access.hpp"
#include "rclcpp/executor.hpp"
#include "rclcpp/node.hpp"

namespace rclcpp
{

// Wraps the scheduling core in spin loops. A spin call passes begin_spin(), which takes the
// spinning flag and clears an old cancel, then puts an End guard on the stack so that end_spin()
// runs on return or exception. In between, the calls differ in how they use run_one(): once,
// repeatedly up to a time limit, or until stopped. The free functions build a temporary
// single-threaded executor around one node.
Executor::Executor(const rclcpp::ExecutorOptions & options)
: core_(std::make_shared<detail::ExecutorCore>(options.context))
{
}

Executor::~Executor() = default;

void Executor::add_node(std::shared_ptr<rclcpp::Node> node_ptr, bool)
{
  core_->add_node(detail::NodeAccess::core(*node_ptr), node_ptr->get_fully_qualified_name());
}

void Executor::remove_node(std::shared_ptr<rclcpp::Node> node_ptr, bool)
{
  core_->remove_node(detail::NodeAccess::core(*node_ptr));
}

void Executor::begin_spin(const char * what)
{
  // exchange() tests and sets in one step, so of two threads only one gets through. The throw
  // comes before the caller's End guard exists, so a refused call leaves the running spin's flag
  // set.
  if (core_->spinning.exchange(true)) {
    throw std::runtime_error(std::string(what) + "() called while already spinning");
  }
  core_->reset_cancel();
}

void Executor::end_spin() { core_->spinning.store(false); }

void Executor::spin_some(std::chrono::nanoseconds max_duration)
{
  begin_spin("spin_some");
  struct End
  {
    Executor & e;
    ~End() { e.end_spin(); }
  } end{*this};
  const auto start = std::chrono::steady_clock::now();
  // Work that is ready now, not what arrives while it runs.
  while (core_->run_one(std::chrono::steady_clock::now())) {
    // A limit of zero or less means none. It is checked between callbacks: with 10 ms and
    // callbacks of 4 ms, the loop ends after the third, at 12 ms.
    if (
      max_duration > std::chrono::nanoseconds(0) &&
      std::chrono::steady_clock::now() - start >= max_duration) {
      break;
    }
  }
}

void Executor::spin_once(std::chrono::nanoseconds timeout)
{
  begin_spin("spin_once");
  struct End
  {
    Executor & e;
    ~End() { e.end_spin(); }
  } end{*this};
  spin_once_for(timeout);
}

bool Executor::spin_once_for(std::chrono::nanoseconds timeout)
{
  // A negative timeout waits without limit, while zero makes the deadline now, which allows one
  // scan and no sleep.
  if (timeout < std::chrono::nanoseconds(0)) {
    return core_->run_one(std::nullopt);
  }
  return core_->run_one(std::chrono::steady_clock::now() + timeout);
}

bool Executor::spinning_allowed() const { return !core_->stopped(); }

void Executor::run_until_stopped()
{
  while (!core_->stopped()) {
    core_->run_one(std::nullopt);
  }
}

void Executor::cancel() { core_->cancel(); }

namespace executors
{

SingleThreadedExecutor::SingleThreadedExecutor(const rclcpp::ExecutorOptions & options)
: rclcpp::Executor(options)
{
}

SingleThreadedExecutor::~SingleThreadedExecutor() = default;

void SingleThreadedExecutor::spin()
{
  begin_spin("spin");
  struct End
  {
    SingleThreadedExecutor & e;
    ~End() { e.end_spin(); }
  } end{*this};
  run_until_stopped();
}

// hardware_concurrency() may return 0 when the count is unknown, so at least one thread is used.
MultiThreadedExecutor::MultiThreadedExecutor(
  const rclcpp::ExecutorOptions & options, size_t number_of_threads, bool yield_before_execute,
  std::chrono::nanoseconds)
: rclcpp::Executor(options),
  number_of_threads_(
    number_of_threads > 0 ? number_of_threads
                          : std::max<size_t>(std::thread::hardware_concurrency(), 1))
{
  core_->yield_before_execute = yield_before_execute;
}

MultiThreadedExecutor::~MultiThreadedExecutor() = default;

size_t MultiThreadedExecutor::get_number_of_threads() { return number_of_threads_; }

void MultiThreadedExecutor::spin()
{
  begin_spin("spin");
  struct End
  {
    MultiThreadedExecutor & e;
    ~End() { e.end_spin(); }
  } end{*this};
  std::vector<std::thread> threads;
  threads.reserve(number_of_threads_ - 1);
  // The calling thread is one of the workers: for 4 threads, 3 are started here.
  for (size_t i = 1; i < number_of_threads_; ++i) {
    threads.emplace_back([this] { run_until_stopped(); });
  }
  run_until_stopped();
  // Joined before end goes out of scope, so the spinning flag stays set until the workers have
  // left.
  for (auto & thread : threads) {
    thread.join();
  }
}

}  // namespace executors

void spin_some(std::shared_ptr<rclcpp::Node> node_ptr)
{
  executors::SingleThreadedExecutor executor;
  executor.add_node(node_ptr);
  executor.spin_some();
  executor.remove_node(node_ptr);
}

void spin(std::shared_ptr<rclcpp::Node> node_ptr)
{
  // If spin() throws, remove_node() is skipped and the executor's destruction dissociates the
  // node.
  executors::SingleThreadedExecutor executor;
  executor.add_node(node_ptr);
  executor.spin();
  executor.remove_node(node_ptr);
}

}  // namespace rclcpp

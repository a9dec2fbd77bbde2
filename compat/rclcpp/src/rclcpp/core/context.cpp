// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Context: init parses the command line and checks the environment; the DDS
// participant is made with the first node; shutdown wakes every executor and
// every sleep_for on the context.
#include "rclcpp/context.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "rclcpp/arguments/arguments.hpp"
#include "rclcpp/contexts/default_context.hpp"
#include "rclcpp/core/context_access.hpp"
#include "rclcpp/dds/domain.hpp"
#include "rclcpp/dds/security.hpp"
#include "rclcpp/exceptions.hpp"
#include "rcutils/error_handling.h"
#include "rcutils/logging.h"

namespace rclcpp
{

// Holds the state of a context and drives its life cycle: init parses arguments and environment
// and then marks it valid, participant creates the DDS participant on demand, and shutdown
// invalidates it, runs the callbacks, wakes the registered wakers and ends running sleeps. A
// context can be initialised again after a shutdown. One mutex guards the general state and a
// separate one the sleep counter, so a sleeping thread doesn't block the rest. A process-wide list
// of weak pointers lets get_contexts find the contexts that were initialised.
struct Context::Impl
{
  mutable std::mutex mutex;
  // Written under the mutex, but atomic so that is_valid can read it without locking.
  std::atomic<bool> valid{false};
  // Whether the latest init() succeeded; a shutdown leaves it set, as rcl keeps its context.
  bool initialized = false;
  InitOptions init_options;
  std::string shutdown_reason;
  detail::Arguments global_arguments;
  uint32_t domain_id = 0;
  dds::SecurityOptions security;
  std::shared_ptr<dds::Participant> participant;
  std::vector<OnShutdownCallback> on_shutdown_callbacks;
  // Weak, so the context doesn't keep a waker alive; add_waker prunes the expired ones.
  std::vector<std::weak_ptr<detail::Waker>> wakers;

  std::mutex sleep_mutex;
  std::condition_variable sleep_cv;
  // A counter rather than a flag: each sleeper compares it with the value it started from, so
  // nothing has to be reset between interruptions.
  uint64_t sleep_interrupts = 0;
};

namespace
{

std::mutex registry_mutex;
std::vector<std::weak_ptr<Context>> & registry()
{
  static std::vector<std::weak_ptr<Context>> contexts;
  return contexts;
}

}  // namespace

Context::Context() : impl_(std::make_unique<Impl>()) {}

// Does nothing if the context was never initialised or is already shut down, since shutdown then
// returns early.
Context::~Context() { shutdown("context destroyed"); }

void Context::init(int argc, char const * const * argv, const rclcpp::InitOptions & init_options)
{
  std::unique_lock<std::mutex> lock(impl_->mutex);
  if (impl_->valid) {
    throw ContextAlreadyInitialized();
  }
  // Cleared before anything below can throw, so after a failed init check_usable reports a context
  // that was never initialised, even if an earlier init had succeeded.
  impl_->initialized = false;
  detail::Arguments arguments = detail::parse_arguments(argc, argv, "failed to initialize rcl");
  detail::throw_if_unknown_ros_arguments(arguments);
  try {
    impl_->domain_id = dds::domain_id_from_environment();
  } catch (const std::runtime_error & e) {
    throw std::runtime_error(std::string("failed to initialize rcl: ") + e.what());
  }
  if (init_options.auto_initialize_logging()) {
    if (rcutils_logging_initialize() != RCUTILS_RET_OK) {
      exceptions::throw_from_rcl_error(RCL_RET_ERROR, "failed to initialize logging");
    }
    if (arguments.default_log_level) {
      rcutils_logging_set_default_logger_level(*arguments.default_log_level);
    }
    for (const auto & level : arguments.logger_levels) {
      if (
        rcutils_logging_set_logger_level(level.logger_name.c_str(), level.severity) !=
        RCUTILS_RET_OK) {
        exceptions::throw_from_rcl_error(
          RCL_RET_ERROR, "failed to set the log level of logger '" + level.logger_name + "'");
      }
    }
  }
  // Without an enclave argument the root enclave "/" is used, the same default that participant
  // applies later.
  const std::string enclave = arguments.enclave.value_or("/");
  if (!dds::validate_enclave_name(enclave)) {
    exceptions::throw_from_rcl_error(RCL_RET_ERROR, "failed to initialize rcl");
  }
  const auto security = dds::security_options_from_environment(enclave);
  if (!security) {
    exceptions::throw_from_rcl_error(RCL_RET_ERROR, "failed to initialize rcl");
  }
  impl_->security = *security;
  impl_->global_arguments = std::move(arguments);
  impl_->init_options = init_options;
  impl_->shutdown_reason.clear();
  impl_->initialized = true;
  // Set last, once every step that can fail has passed and the state it stands for is stored.
  impl_->valid = true;
  // Released before the registry mutex is taken, so init doesn't hold both at once.
  lock.unlock();

  std::lock_guard<std::mutex> registry_lock(registry_mutex);
  auto & contexts = registry();
  // Removes this context's own entry from an earlier init as well as expired ones, so a context
  // that is initialised twice is listed once.
  contexts.erase(
    std::remove_if(
      contexts.begin(), contexts.end(),
      [this](const std::weak_ptr<Context> & weak) {
        auto context = weak.lock();
        return !context || context.get() == this;
      }),
    contexts.end());
  // Empty when no shared_ptr owns the context, for example one on the stack; such a context works
  // but isn't returned by get_contexts.
  if (auto self = weak_from_this().lock()) {
    contexts.push_back(self);
  }
}

bool Context::is_valid() const { return impl_->valid.load(); }

const rclcpp::InitOptions & Context::get_init_options() const { return impl_->init_options; }

std::string Context::shutdown_reason() const
{
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->shutdown_reason;
}

bool Context::shutdown(const std::string & reason)
{
  std::vector<OnShutdownCallback> callbacks;
  std::vector<std::weak_ptr<detail::Waker>> wakers;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Test and reset happen under one lock, so of two concurrent shutdowns one does the work and
    // the other returns false.
    if (!impl_->valid) {
      return false;
    }
    impl_->valid = false;
    impl_->shutdown_reason = reason;
    // Copied so that the callbacks run without the mutex and may themselves call shutdown_reason
    // or on_shutdown without deadlock. The originals stay registered and run again if the context
    // is initialised and shut down once more.
    callbacks = impl_->on_shutdown_callbacks;
    wakers = impl_->wakers;
    // Entities keep the participant alive as long as they need it.
    impl_->participant.reset();
  }
  for (auto & callback : callbacks) {
    callback();
  }
  // Comes after valid was cleared, so a thread woken here already sees the context as invalid.
  for (auto & weak : wakers) {
    if (auto waker = weak.lock()) {
      waker->wake_all();
    }
  }
  interrupt_all_sleep_for();
  return true;
}

Context::OnShutdownCallback Context::on_shutdown(OnShutdownCallback callback)
{
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->on_shutdown_callbacks.push_back(callback);
  return callback;
}

bool Context::sleep_for(const std::chrono::nanoseconds & nanoseconds)
{
  // As rclcpp: the full time unless a shutdown interrupts it, whether or not
  // the context is initialised; true when it was not interrupted and is valid.
  std::unique_lock<std::mutex> lock(impl_->sleep_mutex);
  // Taken under sleep_mutex, so only interruptions from now on count. The steady clock below keeps
  // the deadline fixed when the wall clock is changed, and the predicate sends spurious wakeups
  // back to waiting.
  const uint64_t interrupts = impl_->sleep_interrupts;
  const auto deadline = std::chrono::steady_clock::now() + nanoseconds;
  impl_->sleep_cv.wait_until(
    lock, deadline, [this, interrupts] { return impl_->sleep_interrupts != interrupts; });
  return is_valid() && impl_->sleep_interrupts == interrupts;
}

void Context::interrupt_all_sleep_for()
{
  {
    // Incremented under the mutex so that a sleeper can't miss it between testing its predicate
    // and blocking.
    std::lock_guard<std::mutex> lock(impl_->sleep_mutex);
    ++impl_->sleep_interrupts;
  }
  impl_->sleep_cv.notify_all();
}

std::vector<Context::SharedPtr> get_contexts()
{
  std::lock_guard<std::mutex> lock(registry_mutex);
  std::vector<Context::SharedPtr> out;
  // Contexts destroyed since their init are skipped; the returned pointers keep the others alive
  // while the caller uses them.
  for (auto & weak : registry()) {
    if (auto context = weak.lock()) {
      out.push_back(context);
    }
  }
  return out;
}

namespace detail
{

namespace
{

// What rclcpp's GuardCondition constructor throws for a context it cannot use:
// rclcpp's executors and nodes make one on their context before anything else.
// Until init() succeeds, rclcpp hands rcl a null rcl context; after shutdown(),
// one that is no longer valid. Same return codes, texts and locations as rcl.
void check_guard_condition_context(const Context * context)
{
  // Separate from the state check because the pointer has to be tested before the context's mutex
  // can be locked through it.
  if (!context) {
    throw std::invalid_argument("context argument unexpectedly nullptr");
  }
}

void check_guard_condition_context(bool valid, bool initialized)
{
  if (valid) {
    return;
  }
  // Zeroed, and each strncpy below stops one byte short of the buffer, so the strings stay
  // null-terminated.
  rcl_error_state_t state{};
  rcl_ret_t ret = RCL_RET_NOT_INIT;
  // After a shutdown the result is RCL_RET_NOT_INIT; without a successful init it is
  // RCL_RET_INVALID_ARGUMENT.
  if (initialized) {
    std::strncpy(
      state.message,
      "the given context is not valid, either rcl_init() was not called or rcl_shutdown() was "
      "called.",
      sizeof(state.message) - 1);
    state.line_number = 67;
  } else {
    ret = RCL_RET_INVALID_ARGUMENT;
    std::strncpy(state.message, "context argument is null", sizeof(state.message) - 1);
    state.line_number = 65;
  }
  std::strncpy(state.file, "./src/rcl/guard_condition.c", sizeof(state.file) - 1);
  exceptions::throw_from_rcl_error(ret, "failed to create guard condition", &state, nullptr);
}

}  // namespace

std::shared_ptr<dds::Participant> ContextAccess::participant(Context & context)
{
  std::lock_guard<std::mutex> lock(context.impl_->mutex);
  if (!context.impl_->valid) {
    RCUTILS_SET_ERROR_MSG(
      "the given context is not valid, either rcl_init() was not called or rcl_shutdown() was "
      "called.");
    exceptions::throw_from_rcl_error(RCL_RET_NOT_INIT, "failed to initialize rcl node");
  }
  // Created while the mutex is held, so two nodes starting together share one participant.
  // Shutdown drops the context's reference, so after a new init the next node gets a fresh
  // participant with the current domain and security settings.
  if (!context.impl_->participant) {
    const std::string enclave = context.impl_->global_arguments.enclave.value_or("/");
    context.impl_->participant = std::make_shared<dds::Participant>(
      context.impl_->domain_id, enclave, context.impl_->security);
  }
  return context.impl_->participant;
}

Arguments ContextAccess::global_arguments(const Context & context)
{
  std::lock_guard<std::mutex> lock(context.impl_->mutex);
  return context.impl_->global_arguments;
}

void ContextAccess::check_usable(const Context * context)
{
  check_guard_condition_context(context);
  std::lock_guard<std::mutex> lock(context->impl_->mutex);
  check_guard_condition_context(context->impl_->valid, context->impl_->initialized);
}

void ContextAccess::add_waker(Context * context, const std::weak_ptr<Waker> & waker)
{
  check_guard_condition_context(context);
  // Under the lock, so that a shutdown either sees the waker or refuses it.
  std::lock_guard<std::mutex> lock(context->impl_->mutex);
  check_guard_condition_context(context->impl_->valid, context->impl_->initialized);
  auto & wakers = context->impl_->wakers;
  wakers.erase(
    std::remove_if(
      wakers.begin(), wakers.end(), [](const std::weak_ptr<Waker> & w) { return w.expired(); }),
    wakers.end());
  wakers.push_back(waker);
}

}  // namespace detail

namespace contexts
{

DefaultContext::DefaultContext() = default;

DefaultContext::SharedPtr get_global_default_context()
{
  // Built on the first call, which the language makes thread-safe. It still needs init before
  // nodes can use it.
  static DefaultContext::SharedPtr default_context = DefaultContext::make_shared();
  return default_context;
}

}  // namespace contexts
}  // namespace rclcpp

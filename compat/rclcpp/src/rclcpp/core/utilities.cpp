// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// init, ok, shutdown and the other free functions, on the default context
// unless one is given.
#include "rclcpp/utilities.hpp"

#include "rclcpp/arguments/arguments.hpp"
#include "rclcpp/contexts/default_context.hpp"

namespace rclcpp
{

namespace
{

// Offers the process-wide functions as thin calls on a Context, with a null pointer standing for
// the global default context. Signal handling is tied to that default context: init installs the
// handlers after initialising it, and shutdown removes them when it is the one being shut down.
Context::SharedPtr or_default(Context::SharedPtr context)
{
  return context ? context : contexts::get_global_default_context();
}

}  // namespace

void init(
  int argc, char const * const * argv, const InitOptions & init_options,
  SignalHandlerOptions signal_handler_options)
{
  contexts::get_global_default_context()->init(argc, argv, init_options);
  // The result is ignored: if handlers are already installed, they keep their earlier options.
  install_signal_handlers(signal_handler_options);
}

std::vector<std::string> init_and_remove_ros_arguments(
  int argc, char const * const * argv, const InitOptions & init_options)
{
  init(argc, argv, init_options);
  return remove_ros_arguments(argc, argv);
}

std::vector<std::string> remove_ros_arguments(int argc, char const * const * argv)
{
  return detail::remove_ros_arguments(argc, argv);
}

bool ok(Context::SharedPtr context) { return or_default(context)->is_valid(); }

bool shutdown(Context::SharedPtr context, const std::string & reason)
{
  auto c = or_default(context);
  const bool was_valid = c->shutdown(reason);
  // Shutting down another context leaves the process-wide handlers in place.
  if (c == contexts::get_global_default_context()) {
    uninstall_signal_handlers();
  }
  return was_valid;
}

void on_shutdown(std::function<void()> callback, Context::SharedPtr context)
{
  or_default(context)->on_shutdown(callback);
}

bool sleep_for(const std::chrono::nanoseconds & nanoseconds, Context::SharedPtr context)
{
  return or_default(context)->sleep_for(nanoseconds);
}

}  // namespace rclcpp

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// SIGINT/SIGTERM handling. The handler itself only writes the signal number to
// a pipe (async-signal-safe) and chains to the handler it replaced; a thread
// reads the pipe, logs, and shuts the contexts down.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "rclcpp/context.hpp"
#include "rclcpp/logging.hpp"
#include "rclcpp/utilities.hpp"

namespace rclcpp
{

namespace
{

// Sets up and tears down the route from a signal to context shutdown. SignalHandlers::install
// opens the pipe, starts the reader thread and only then swaps in on_signal, keeping the previous
// actions in these globals so that chain can still reach them. uninstall goes the other way: it
// restores the actions, sends a zero byte, joins the thread and closes the pipe. The free
// functions at the end forward to the one SignalHandlers instance, whose mutex guards its state.
int signal_pipe[2] = {-1, -1};
struct sigaction old_sigint_action;
struct sigaction old_sigterm_action;

void chain(const struct sigaction & old, int signum, siginfo_t * info, void * context)
{
  // SA_SIGINFO tells which form of handler was stored. SIG_DFL and SIG_IGN are markers, not
  // functions to call, so a previous default action does not run and the signal alone no longer
  // ends the process.
  if (old.sa_flags & SA_SIGINFO) {
    if (old.sa_sigaction != nullptr) {
      old.sa_sigaction(signum, info, context);
    }
  } else if (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN && old.sa_handler != nullptr) {
    old.sa_handler(signum);
  }
}

void on_signal(int signum, siginfo_t * info, void * context)
{
  // The interrupted code may be about to read errno, which write or the chained handler can
  // change.
  const int saved_errno = errno;
  const unsigned char byte = static_cast<unsigned char>(signum);
  ssize_t written;
  do {
    written = ::write(signal_pipe[1], &byte, 1);
  } while (written < 0 && errno == EINTR);
  chain(signum == SIGINT ? old_sigint_action : old_sigterm_action, signum, info, context);
  errno = saved_errno;
}

class SignalHandlers
{
public:
  static SignalHandlers & instance()
  {
    static SignalHandlers handlers;
    return handlers;
  }

  // Destroying a std::thread that is still joinable would terminate the process, so the thread is
  // joined here at the latest.
  ~SignalHandlers() { uninstall(); }

  bool install(SignalHandlerOptions options)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (installed_) {
      return false;
    }
    // No pipe or thread is made and installed_ stays false, so a later install with other options
    // still goes ahead.
    if (options == SignalHandlerOptions::None) {
      options_ = options;
      return true;
    }
    if (::pipe2(signal_pipe, O_CLOEXEC) != 0) {
      throw std::runtime_error(
        std::string("could not create the signal handler pipe: ") + std::strerror(errno));
    }
    // The thread needs the read end of the pipe, so it starts after pipe2 and before the first
    // signal can be routed here.
    thread_ = std::thread([] { handle_signals(); });
    struct sigaction action
    {
    };
    action.sa_sigaction = on_signal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    if (options == SignalHandlerOptions::All || options == SignalHandlerOptions::SigInt) {
      sigaction(SIGINT, &action, &old_sigint_action);
    }
    if (options == SignalHandlerOptions::All || options == SignalHandlerOptions::SigTerm) {
      sigaction(SIGTERM, &action, &old_sigterm_action);
    }
    options_ = options;
    installed_ = true;
    return true;
  }

  bool uninstall()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!installed_) {
      return false;
    }
    // Only the actions that install replaced are put back, and this comes before the pipe is
    // closed.
    if (options_ == SignalHandlerOptions::All || options_ == SignalHandlerOptions::SigInt) {
      sigaction(SIGINT, &old_sigint_action, nullptr);
    }
    if (options_ == SignalHandlerOptions::All || options_ == SignalHandlerOptions::SigTerm) {
      sigaction(SIGTERM, &old_sigterm_action, nullptr);
    }
    // Zero is no signal number, so it can mean stop. Signals queued before it in the pipe are
    // still handled first.
    const unsigned char stop = 0;
    ssize_t written;
    do {
      written = ::write(signal_pipe[1], &stop, 1);
    } while (written < 0 && errno == EINTR);
    thread_.join();
    ::close(signal_pipe[0]);
    ::close(signal_pipe[1]);
    signal_pipe[0] = signal_pipe[1] = -1;
    installed_ = false;
    options_ = SignalHandlerOptions::None;
    return true;
  }

  bool installed() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return installed_;
  }

  SignalHandlerOptions options() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return options_;
  }

private:
  SignalHandlers() = default;

  static void handle_signals()
  {
    for (;;) {
      unsigned char byte = 0;
      const ssize_t n = ::read(signal_pipe[0], &byte, 1);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      // A read of 0 bytes means end of file, which ends the thread just as the stop byte does.
      if (n <= 0 || byte == 0) {
        return;
      }
      RCLCPP_INFO(
        rclcpp::get_logger("rclcpp"), "signal_handler(signum=%d)", static_cast<int>(byte));
      for (const auto & context : rclcpp::get_contexts()) {
        if (context->get_init_options().shutdown_on_signal) {
          context->shutdown("signal handler");
        }
      }
    }
  }

  mutable std::mutex mutex_;
  bool installed_ = false;
  SignalHandlerOptions options_ = SignalHandlerOptions::None;
  std::thread thread_;
};

}  // namespace

bool install_signal_handlers(SignalHandlerOptions signal_handler_options)
{
  return SignalHandlers::instance().install(signal_handler_options);
}

bool signal_handlers_installed() { return SignalHandlers::instance().installed(); }

SignalHandlerOptions get_current_signal_handler_options()
{
  return SignalHandlers::instance().options();
}

bool uninstall_signal_handlers() { return SignalHandlers::instance().uninstall(); }

}  // namespace rclcpp

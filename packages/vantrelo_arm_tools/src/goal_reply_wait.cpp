// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "goal_reply_wait.hpp"

#include <string>
#include <thread>

#include "console_output.hpp"
#include "exit_codes.hpp"

namespace vantrelo_arm_tools
{
namespace
{

using Seconds = std::chrono::duration<double>;

// The readiness of the server is a look at the graph: a few times a second is enough.
constexpr std::chrono::milliseconds kServerLookPeriod{100};

// Turns fractional seconds into whole clock ticks, so 0.25 becomes 250 ms; plain Seconds would not
// add to a SteadyTime without changing its type.
std::chrono::steady_clock::duration steady(double seconds)
{
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(Seconds(seconds));
}

}  // namespace

// The deadline counts from the sending, so successive waits on one object share a single time
// budget. The server counts as seen at that moment, and the first look at the graph is due at
// once.
GoalReplyWait::GoalReplyWait(
  const StopSignalWatch & signals, const rclcpp_action::ClientBase & client, SteadyTime sent_at,
  double timeout_seconds)
: signals_(signals), client_(client), server_last_seen_(sent_at), server_next_look_(sent_at)
{
  if (timeout_seconds > 0.0) {
    deadline_ = sent_at + steady(timeout_seconds);
  }
}

// The order of the checks decides which reason is reported when several hold: a signal wins over a
// departed server, and that over the deadline.
std::optional<ReplyOutcome> GoalReplyWait::stop_reason(SteadyTime now)
{
  if (!rclcpp::ok()) {
    return ReplyOutcome::kRosStopped;
  }
  // SIGTERM stops every wait, while a SIGINT counts only above the number already handled: after
  // take_interrupts() at 1, the second one stops the wait.
  if (signals_.terminated() || signals_.interrupts() > handled_interrupts_) {
    return ReplyOutcome::kSignal;
  }
  if (server_gone(now)) {
    return ReplyOutcome::kServerGone;
  }
  if (deadline_ && now >= *deadline_) {
    return ReplyOutcome::kTimedOut;
  }
  return std::nullopt;
}

bool GoalReplyWait::server_gone(SteadyTime now)
{
  // Between looks the answer is no, even if the last look missed the server.
  if (now < server_next_look_) {
    return false;
  }
  server_next_look_ = now + kServerLookPeriod;
  if (client_.action_server_is_ready()) {
    server_last_seen_ = now;
    return false;
  }
  // Last seen at 1.0 s and missing at each look since, the server counts as gone from 1.5 s on;
  // one successful look restarts the count.
  return now - server_last_seen_ >= kServerGoneAfter;
}

std::optional<int> wait_for_server(
  const rclcpp_action::ClientBase & client, const StopSignalWatch & signals,
  const std::string & action_name, double wait_seconds)
{
  const SteadyTime until = std::chrono::steady_clock::now() + steady(wait_seconds);
  // Readiness is tested before the time limit, so a wait of 0 seconds still succeeds with a server
  // that is already there.
  while (!client.action_server_is_ready()) {
    if (!rclcpp::ok()) {
      return kExitFailed;
    }
    if (signals.interrupts() > 0 || signals.terminated()) {
      print_diagnostic("interrupted while waiting for the action server");
      return kExitInterrupted;
    }
    const SteadyTime now = std::chrono::steady_clock::now();
    if (now >= until) {
      print_diagnostic(
        "action server " + action_name + " not available after " + seconds_text(wait_seconds) +
        " s");
      return kExitFailed;
    }
    // Capped at the time left, so the last sleep does not run past the limit; the check above
    // ensures that this is positive.
    std::this_thread::sleep_for(
      std::min<std::chrono::steady_clock::duration>(kShutdownPollPeriod, until - now));
  }
  return std::nullopt;
}

}  // namespace vantrelo_arm_tools

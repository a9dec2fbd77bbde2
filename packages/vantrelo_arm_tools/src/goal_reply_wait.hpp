// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The waits of one send-goal exchange (goal response, cancel response,
// result) on the main thread while the executor serves the node elsewhere.
// Each ends when its reply comes, at the --timeout deadline, at a stop signal
// not handled yet, or when the action server has left the ROS graph: a node
// that ended or was killed answers nothing, and its goal's result never comes.
#ifndef GOAL_REPLY_WAIT_HPP_
#define GOAL_REPLY_WAIT_HPP_

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <string>

#include "rclcpp/rclcpp.hpp"
#include "rclcpp_action/rclcpp_action.hpp"
#include "shutdown_aware_wait.hpp"
#include "stop_signal_watch.hpp"

namespace vantrelo_arm_tools
{

enum class ReplyOutcome {
  kCame,
  // The wait's own `due` time came first (not a failure).
  kDue,
  kTimedOut,
  // SIGINT (one not handled yet) or SIGTERM.
  kSignal,
  kServerGone,
  // ROS shut down: the executor failed (already printed).
  kRosStopped,
};

class GoalReplyWait
{
public:
  // The server's absence is noticed once it has been missing this long: its
  // endpoints leave the graph one by one, and a moment between two of them
  // is no departure.
  static constexpr std::chrono::milliseconds kServerGoneAfter{500};

  // `timeout_seconds` 0: no deadline.
  GoalReplyWait(
    const StopSignalWatch & signals, const rclcpp_action::ClientBase & client, SteadyTime sent_at,
    double timeout_seconds);

  // Waits for `future`; stops at `due` too, when given.
  template <typename FutureT>
  ReplyOutcome await(const FutureT & future, std::optional<SteadyTime> due = std::nullopt)
  {
    while (true) {
      if (future.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        return ReplyOutcome::kCame;
      }
      const auto now = std::chrono::steady_clock::now();
      if (const auto stopped = stop_reason(now)) {
        return *stopped;
      }
      if (due && now >= *due) {
        return ReplyOutcome::kDue;
      }
      std::chrono::steady_clock::duration slice = kShutdownPollPeriod;
      for (const auto & end : {deadline_, due}) {
        if (end) {
          slice = std::min(slice, *end - now);
        }
      }
      future.wait_for(slice);
    }
  }

  // The SIGINTs taken so far are handled: await reports only a later one.
  void take_interrupts() { handled_interrupts_ = signals_.interrupts(); }

private:
  std::optional<ReplyOutcome> stop_reason(SteadyTime now);
  bool server_gone(SteadyTime now);

  const StopSignalWatch & signals_;
  const rclcpp_action::ClientBase & client_;
  std::optional<SteadyTime> deadline_;
  // None at first: a SIGINT before sending ended armctl already, and one
  // since then is the goal's to handle.
  int handled_interrupts_{0};
  SteadyTime server_last_seen_;
  SteadyTime server_next_look_;
};

// Waits until the action server is ready; nothing when it is, else the exit
// code to leave with (the reason printed).
std::optional<int> wait_for_server(
  const rclcpp_action::ClientBase & client, const StopSignalWatch & signals,
  const std::string & action_name, double wait_seconds);

}  // namespace vantrelo_arm_tools

#endif  // GOAL_REPLY_WAIT_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "send_goal_command.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <sstream>

#include "background_spin.hpp"
#include "console_output.hpp"
#include "exit_codes.hpp"
#include "hex_text.hpp"
#include "rclcpp/rclcpp.hpp"
#include "rclcpp_action/rclcpp_action.hpp"
#include "shutdown_aware_wait.hpp"
#include "tool_node.hpp"
#include "value_parsing.hpp"

namespace vantrelo_arm_tools
{
namespace
{

using ArmTaskDecision = vantrelo_protocol::action::ArmTaskDecision;
using GoalHandle = rclcpp_action::ClientGoalHandle<ArmTaskDecision>;
using Seconds = std::chrono::duration<double>;

std::string pose_text(const geometry_msgs::msg::Pose & pose)
{
  std::ostringstream out;
  out << '(' << pose.position.x << ", " << pose.position.y << ", " << pose.position.z << " | "
      << pose.orientation.x << ", " << pose.orientation.y << ", " << pose.orientation.z << ", "
      << pose.orientation.w << ')';
  return out.str();
}

std::string goal_text(const ArmTaskGoal & goal)
{
  const auto & trash = goal.aim_trash_info;
  std::ostringstream out;
  out << "goal_seq=" << goal.goal_seq << " task_mode=" << goal.task_mode
      << " class_id=" << static_cast<unsigned>(trash.class_id)
      << " location=" << static_cast<unsigned>(trash.location)
      << " mainaxis_type=" << static_cast<unsigned>(trash.mainaxis_type)
      << " is_transparent=" << (trash.is_transparent ? "true" : "false")
      << " map_pose=" << pose_text(trash.map_pose) << " grab_pose=" << pose_text(trash.grab_pose)
      << " obb_pose=" << pose_text(trash.obb_pose) << " obb_size=(" << trash.obb_size.x << ", "
      << trash.obb_size.y << ", " << trash.obb_size.z << ')';
  return out.str();
}

const char * result_code_text(rclcpp_action::ResultCode code)
{
  switch (code) {
    case rclcpp_action::ResultCode::SUCCEEDED:
      return "SUCCEEDED";
    case rclcpp_action::ResultCode::CANCELED:
      return "CANCELED";
    case rclcpp_action::ResultCode::ABORTED:
      return "ABORTED";
    default:
      return "UNKNOWN";
  }
}

double seconds_since(SteadyTime start)
{
  return Seconds(std::chrono::steady_clock::now() - start).count();
}

// The result arrives on an executor thread, possibly after the main thread
// gave up waiting: a shared, set-once promise outlives both.
class ResultSlot
{
public:
  void set(const GoalHandle::WrappedResult & result)
  {
    if (!set_.exchange(true)) {
      promise_.set_value(result);
    }
  }
  std::shared_future<GoalHandle::WrappedResult> future() { return future_; }

private:
  std::atomic<bool> set_{false};
  std::promise<GoalHandle::WrappedResult> promise_;
  std::shared_future<GoalHandle::WrappedResult> future_{promise_.get_future().share()};
};

// The waits of one goal exchange, all bounded by the same --timeout deadline.
class ReplyWait
{
public:
  ReplyWait(const BackgroundSpin & spin, SteadyTime sent_at, double timeout_seconds)
  : spin_(spin), timeout_seconds_(timeout_seconds)
  {
    if (timeout_seconds > 0.0) {
      deadline_ = sent_at + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              Seconds(timeout_seconds));
    }
  }

  // Waits for `future` (named `what` in messages): nothing when it came, else
  // the exit code to leave with.
  template <typename FutureT>
  std::optional<int> await(const FutureT & future, const std::string & what) const
  {
    return outcome_code(wait_for_future(future, deadline_), what);
  }

  // As await, but also stops at `until` (when that comes before the deadline)
  // without that being a failure; `came` tells whether the future came.
  template <typename FutureT>
  std::optional<int> await_until(
    const FutureT & future, SteadyTime until, const std::string & what, bool & came) const
  {
    const bool deadline_first = deadline_ && *deadline_ <= until;
    const WaitOutcome outcome = wait_for_future(future, deadline_first ? *deadline_ : until);
    came = outcome == WaitOutcome::kReady;
    if (outcome == WaitOutcome::kTimedOut && !deadline_first) {
      return std::nullopt;
    }
    return outcome_code(outcome, what);
  }

private:
  std::optional<int> outcome_code(WaitOutcome outcome, const std::string & what) const
  {
    switch (outcome) {
      case WaitOutcome::kReady:
        return std::nullopt;
      case WaitOutcome::kShutdown:
        print_diagnostic("interrupted while waiting for the " + what);
        return spin_.failed() ? kExitFailed : kExitInterrupted;
      case WaitOutcome::kTimedOut:
        break;
    }
    print_diagnostic("no " + what + " within --timeout " + seconds_text(timeout_seconds_) + " s");
    return kExitFailed;
  }

  const BackgroundSpin & spin_;
  double timeout_seconds_;
  std::optional<SteadyTime> deadline_;
};

// Sends one cancel request at `cancel_at` unless the result came first, and
// prints the server's answer; nothing, or the exit code to leave with.
std::optional<int> cancel_when_due(
  const ReplyWait & replies, rclcpp_action::Client<ArmTaskDecision> & client,
  const GoalHandle::SharedPtr & goal_handle,
  const std::shared_future<GoalHandle::WrappedResult> & result_future, SteadyTime cancel_at)
{
  bool result_came = false;
  if (const auto failed = replies.await_until(result_future, cancel_at, "result", result_came)) {
    return failed;
  }
  std::shared_future<action_msgs::srv::CancelGoal::Response::SharedPtr> cancel_future;
  if (!result_came) {
    try {
      cancel_future = client.async_cancel_goal(goal_handle);
    } catch (const rclcpp_action::exceptions::UnknownGoalHandleError &) {
      // The result came in the moment between the wait and the request.
    }
  }
  if (!cancel_future.valid()) {
    print_line("result came before --cancel-after: no cancel request sent");
    return std::nullopt;
  }
  if (const auto failed = replies.await(cancel_future, "cancel response")) {
    return failed;
  }
  const auto response = cancel_future.get();
  const bool accepted =
    response->return_code == action_msgs::srv::CancelGoal::Response::ERROR_NONE &&
    !response->goals_canceling.empty();
  print_line(
    std::string("cancel request: ") + (accepted ? "accepted" : "rejected") +
    " (return_code=" + std::to_string(response->return_code) +
    ", goals_canceling=" + std::to_string(response->goals_canceling.size()) + ")");
  return std::nullopt;
}

}  // namespace

SendGoalCommand::SendGoalCommand(CLI::App & armctl)
: Subcommand(armctl.add_subcommand(
    "send-goal",
    "Send one ArmTaskDecision goal and wait for its result.\n"
    "Exit codes: 0 the task reported success; 1 the goal was rejected, the task reported\n"
    "failure, the goal did not succeed, no result came within --timeout or the action\n"
    "server was not found; 2 a wrong option or goal file; 130 interrupted."))
{
  app_->add_option("--action", action_name_, "Name of the ArmTaskDecision action")
    ->capture_default_str();
  app_->add_option(
    "-f,--file", goal_file_,
    "YAML goal file with the message's field names (task_mode, aim_trash_info: {class_id, "
    "..., map_pose: {position: {x, y, z}, orientation: {x, y, z, w}}}); options given as well "
    "override the file's values");
  goal_seq_option_ = app_->add_option("--goal-seq", goal_seq_, "Goal field goal_seq");
  task_mode_option_ = app_->add_option("--task-mode", task_mode_, "Goal field task_mode");
  class_id_option_ = app_->add_option("--class-id", class_id_, "aim_trash_info.class_id (0..255)")
                       ->check(CLI::Range(0, 255));
  location_option_ = app_->add_option("--location", location_, "aim_trash_info.location (0..255)")
                       ->check(CLI::Range(0, 255));
  mainaxis_type_option_ =
    app_->add_option("--mainaxis-type", mainaxis_type_, "aim_trash_info.mainaxis_type (0..255)")
      ->check(CLI::Range(0, 255));
  transparent_option_ = app_->add_flag(
    "--transparent", transparent_,
    "aim_trash_info.is_transparent (--transparent, or --transparent=false)");
  app_->add_option("--map-pose", map_pose_, "aim_trash_info.map_pose as x,y,z[,qx,qy,qz,qw]");
  app_->add_option("--grab-pose", grab_pose_, "aim_trash_info.grab_pose as x,y,z[,qx,qy,qz,qw]");
  app_->add_option("--obb-pose", obb_pose_, "aim_trash_info.obb_pose as x,y,z[,qx,qy,qz,qw]");
  app_->add_option("--obb-size", obb_size_, "aim_trash_info.obb_size as x,y,z");
  app_
    ->add_option(
      "--wait-server", wait_server_seconds_,
      "Seconds to wait for the action server before giving up")
    ->check(CLI::NonNegativeNumber)
    ->capture_default_str();
  app_
    ->add_option(
      "--timeout", timeout_seconds_,
      "Seconds after sending to give up waiting for the result (0: wait as long as it takes); "
      "the goal itself is left running")
    ->check(CLI::NonNegativeNumber)
    ->capture_default_str();
  cancel_after_option_ =
    app_
      ->add_option(
        "--cancel-after", cancel_after_seconds_,
        "Send a cancel request this many seconds after the goal was accepted, then keep waiting "
        "for the result")
      ->check(CLI::PositiveNumber);
}

void SendGoalCommand::prepare()
{
  goal_ = goal_file_.empty() ? ArmTaskGoal() : load_goal_file(goal_file_);
  auto & trash = goal_.aim_trash_info;
  if (goal_seq_option_->count() > 0) {
    goal_.goal_seq = goal_seq_;
  }
  if (task_mode_option_->count() > 0) {
    goal_.task_mode = task_mode_;
  }
  if (class_id_option_->count() > 0) {
    trash.class_id = static_cast<std::uint8_t>(class_id_);
  }
  if (location_option_->count() > 0) {
    trash.location = static_cast<std::uint8_t>(location_);
  }
  if (mainaxis_type_option_->count() > 0) {
    trash.mainaxis_type = static_cast<std::uint8_t>(mainaxis_type_);
  }
  if (transparent_option_->count() > 0) {
    trash.is_transparent = transparent_;
  }
  if (!map_pose_.empty()) {
    trash.map_pose = parse_pose(map_pose_, "--map-pose");
  }
  if (!grab_pose_.empty()) {
    trash.grab_pose = parse_pose(grab_pose_, "--grab-pose");
  }
  if (!obb_pose_.empty()) {
    trash.obb_pose = parse_pose(obb_pose_, "--obb-pose");
  }
  if (!obb_size_.empty()) {
    trash.obb_size = parse_vector3(obb_size_, "--obb-size");
  }
}

int SendGoalCommand::run()
{
  auto node = make_tool_node("send_goal");
  auto client = rclcpp_action::create_client<ArmTaskDecision>(node, action_name_);
  BackgroundSpin spin(node, 2);

  print_line(
    "waiting for action server " + action_name_ + " (up to " + seconds_text(wait_server_seconds_) +
    " s)");
  if (!client->wait_for_action_server(Seconds(wait_server_seconds_))) {
    if (!rclcpp::ok()) {
      print_diagnostic("interrupted while waiting for the action server");
      return spin.failed() ? kExitFailed : kExitInterrupted;
    }
    print_diagnostic(
      "action server " + action_name_ + " not available after " +
      seconds_text(wait_server_seconds_) + " s");
    return kExitFailed;
  }

  auto result_slot = std::make_shared<ResultSlot>();
  rclcpp_action::Client<ArmTaskDecision>::SendGoalOptions options;
  options.result_callback = [result_slot](const GoalHandle::WrappedResult & result) {
    result_slot->set(result);
  };

  print_line("sending goal: " + goal_text(goal_));
  const SteadyTime sent_at = std::chrono::steady_clock::now();
  const ReplyWait replies(spin, sent_at, timeout_seconds_);
  auto goal_handle_future = client->async_send_goal(goal_, options);
  if (const auto failed = replies.await(goal_handle_future, "goal response")) {
    return *failed;
  }
  const GoalHandle::SharedPtr goal_handle = goal_handle_future.get();
  if (!goal_handle) {
    print_line("goal rejected");
    return kExitFailed;
  }
  const SteadyTime accepted_at = std::chrono::steady_clock::now();
  print_line("goal accepted: id=" + hex_text(goal_handle->get_goal_id()));

  auto result_future = result_slot->future();
  if (cancel_after_option_->count() > 0) {
    const SteadyTime cancel_at =
      accepted_at + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      Seconds(cancel_after_seconds_));
    if (
      const auto failed =
        cancel_when_due(replies, *client, goal_handle, result_future, cancel_at)) {
      return *failed;
    }
  }

  if (const auto failed = replies.await(result_future, "result")) {
    return *failed;
  }
  const GoalHandle::WrappedResult wrapped = result_future.get();
  const std::string taken = "time taken: " + seconds_text(seconds_since(sent_at)) + " s";
  if (!wrapped.result) {
    print_line(
      std::string("result: status=") + result_code_text(wrapped.code) + " (no result message)");
    print_line(taken);
    return kExitFailed;
  }
  print_line(
    std::string("result: status=") + result_code_text(wrapped.code) +
    " success=" + (wrapped.result->success ? "true" : "false") + " status_code=" +
    std::to_string(wrapped.result->status_code) + " message=\"" + wrapped.result->message + "\"");
  print_line(taken);
  const bool task_succeeded =
    wrapped.code == rclcpp_action::ResultCode::SUCCEEDED && wrapped.result->success;
  return task_succeeded ? kExitOk : kExitFailed;
}

}  // namespace vantrelo_arm_tools

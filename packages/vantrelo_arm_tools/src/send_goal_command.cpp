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
#include "goal_reply_wait.hpp"
#include "hex_text.hpp"
#include "option_checks.hpp"
#include "rclcpp/rclcpp.hpp"
#include "rclcpp_action/rclcpp_action.hpp"
#include "stop_signal_watch.hpp"
#include "tool_node.hpp"
#include "usage_error.hpp"
#include "value_parsing.hpp"

namespace vantrelo_arm_tools
{
namespace
{

using ArmTaskDecision = vantrelo_protocol::action::ArmTaskDecision;
using GoalHandle = rclcpp_action::ClientGoalHandle<ArmTaskDecision>;
using Seconds = std::chrono::duration<double>;

// Sends one goal to an action server and follows it to an exit code. prepare() builds the goal;
// run() waits for the server, sends the goal and lets GoalExchange wait first for the acceptance
// and then for the result. Answers arrive through futures while the main thread sits in
// GoalReplyWait::await and acts on the outcome that ends the wait. An empty optional from a step
// means carry on, and a filled one is the exit code to leave with. Once set, interrupted_ makes a
// further signal leave at once and turns the final code into kExitInterrupted.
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
  // The 8-bit fields are widened because a stream prints a uint8_t as a character, not as a
  // number.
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

// The default covers UNKNOWN and any value outside the enum, so the text is never null.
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

// Uses the steady clock, so a change of the system time cannot distort the duration.
double seconds_since(SteadyTime start)
{
  return Seconds(std::chrono::steady_clock::now() - start).count();
}

// The result arrives on an executor thread, possibly after the main thread
// gave up waiting: a shared, set-once promise outlives both.
class ResultSlot
{
public:
  // The first call wins. A second set_value() on the same promise would throw, here on the
  // executor thread.
  void set(const GoalHandle::WrappedResult & result)
  {
    if (!set_.exchange(true)) {
      promise_.set_value(result);
    }
  }
  // Hands out a copy that shares the promise's state, so it can be waited on apart from the slot.
  std::shared_future<GoalHandle::WrappedResult> future() { return future_; }

private:
  std::atomic<bool> set_{false};
  std::promise<GoalHandle::WrappedResult> promise_;
  // Initialised from promise_, which must therefore stay declared above it.
  std::shared_future<GoalHandle::WrappedResult> future_{promise_.get_future().share()};
};

// One goal from sending to its result, and what a stop signal or a lost
// server does to it: the first SIGINT cancels the goal (unless --keep-goal)
// and waits on for the server's answers; a second one, or SIGTERM, leaves at
// once. Once interrupted, armctl ends with 130 whatever follows.
class GoalExchange
{
public:
  // Keeps references to all but the timeout and the flag, so the client, the waits, the signals
  // and the name must outlive this object.
  GoalExchange(
    rclcpp_action::Client<ArmTaskDecision> & client, GoalReplyWait & replies,
    const StopSignalWatch & signals, const std::string & action_name, double timeout_seconds,
    bool keep_goal)
  : client_(client),
    replies_(replies),
    signals_(signals),
    action_name_(action_name),
    timeout_seconds_(timeout_seconds),
    keep_goal_(keep_goal)
  {
  }

  // Callers ask this after each step, since an interrupt changes the exit code even when the step
  // itself went well.
  bool interrupted() const { return interrupted_; }

  // Waits for the goal response; nothing when it came (goal_handle() is then
  // the accepted goal or null), else the exit code to leave with.
  std::optional<int> await_acceptance(
    const std::shared_future<GoalHandle::SharedPtr> & goal_handle_future)
  {
    // Goes round again after the first interrupt alone; all other outcomes return or break.
    while (true) {
      const ReplyOutcome outcome = replies_.await(goal_handle_future);
      if (outcome == ReplyOutcome::kCame) {
        break;
      }
      if (outcome != ReplyOutcome::kSignal || leaves_at_once()) {
        return leave(outcome, "goal response");
      }
      // A goal cannot be cancelled before there is a handle for it, so the wish is noted here and
      // carried out after acceptance. With the flag set the next signal leaves, so the interrupt
      // just handled is taken before waiting again.
      interrupted_ = true;
      replies_.take_interrupts();
      print_line(
        "interrupted: the goal is cancelled as soon as the server accepts it (Ctrl-C again to "
        "leave at once)");
    }
    // Does not block, since kCame means the future is ready. A null handle is a rejected goal.
    goal_handle_ = goal_handle_future.get();
    if (goal_handle_) {
      goal_id_ = hex_text(goal_handle_->get_goal_id());
      print_line("goal accepted: id=" + goal_id_);
      // Carries out the cancel put off above. Unless the wait for its answer fails, the caller
      // goes on to wait for the result.
      if (interrupted_) {
        print_line("cancelling goal " + goal_id_);
        return send_cancel();
      }
    }
    return std::nullopt;
  }

  const GoalHandle::SharedPtr & goal_handle() const { return goal_handle_; }

  // Waits for the result of the accepted goal, sending one cancel request at
  // `cancel_at` (--cancel-after) unless the result came first.
  std::optional<int> await_result(
    const std::shared_future<GoalHandle::WrappedResult> & result_future,
    std::optional<SteadyTime> cancel_at)
  {
    // Each pass waits for the next event: the result, the cancel time or a signal. After a cancel
    // request the loop goes on, because a cancelled goal still delivers a result.
    while (true) {
      const ReplyOutcome outcome = replies_.await(result_future, cancel_at);
      switch (outcome) {
        case ReplyOutcome::kCame:
          if (cancel_at) {
            print_line("result came before --cancel-after: no cancel request sent");
          }
          return std::nullopt;
        case ReplyOutcome::kDue:
          // Cleared before sending, so that the next await has no due time and a later result is
          // not reported as having come before the request.
          cancel_at.reset();
          if (const auto failed = send_cancel("result came before --cancel-after")) {
            return failed;
          }
          break;
        case ReplyOutcome::kSignal:
          if (const auto failed = cancel_on_interrupt()) {
            return failed;
          }
          break;
        // The server left, the timeout ran out or ROS stopped; leave() words each case.
        default:
          return leave(outcome, "result");
      }
    }
  }

private:
  // SIGTERM, a second SIGINT, or any SIGINT with --keep-goal.
  bool leaves_at_once() const { return signals_.terminated() || interrupted_ || keep_goal_; }

  // The first SIGINT during the wait for the result cancels the goal; anything stronger leaves.
  std::optional<int> cancel_on_interrupt()
  {
    // Must be asked before interrupted_ is set, or the first SIGINT would already count as the
    // second.
    if (leaves_at_once()) {
      return leave(ReplyOutcome::kSignal, "result");
    }
    interrupted_ = true;
    replies_.take_interrupts();
    print_line("interrupted: cancelling goal " + goal_id_ + " (Ctrl-C again to leave at once)");
    return send_cancel();
  }

  // Sends a cancel request and prints the server's answer; nothing, or the
  // exit code to leave with.
  std::optional<int> send_cancel(const std::string & result_first = "result came first")
  {
    // Declared outside the try block so that the catch covers the request alone and the future
    // stays usable below it.
    std::shared_future<action_msgs::srv::CancelGoal::Response::SharedPtr> cancel_future;
    try {
      cancel_future = client_.async_cancel_goal(goal_handle_);
    } catch (const rclcpp_action::exceptions::UnknownGoalHandleError &) {
      // The result came in the moment before the request.
      print_line(result_first + ": no cancel request sent");
      // No failure: the caller's next await finds the result.
      return std::nullopt;
    }
    // Waits without a due time, as the request is already on its way.
    while (true) {
      const ReplyOutcome outcome = replies_.await(cancel_future);
      if (outcome == ReplyOutcome::kCame) {
        break;
      }
      if (outcome != ReplyOutcome::kSignal || leaves_at_once()) {
        return leave(outcome, "cancel response");
      }
      // The first SIGINT while a --cancel-after request is on its way: that
      // request is the cancel.
      interrupted_ = true;
      replies_.take_interrupts();
      print_line("interrupted: waiting for the cancel response (Ctrl-C again to leave at once)");
    }
    const auto response = cancel_future.get();
    // Both are needed: a server may answer without an error and yet list no goal as cancelling.
    const bool accepted =
      response->return_code == action_msgs::srv::CancelGoal::Response::ERROR_NONE &&
      !response->goals_canceling.empty();
    print_line(
      std::string("cancel request: ") + (accepted ? "accepted" : "rejected") +
      " (return_code=" + std::to_string(response->return_code) +
      ", goals_canceling=" + std::to_string(response->goals_canceling.size()) + ")");
    // A rejected request is reported but is no reason to stop, since the goal runs on and its
    // result is still wanted.
    return std::nullopt;
  }

  // Says why the wait for `what` ended without it; the exit code.
  int leave(ReplyOutcome outcome, const std::string & what) const
  {
    // goal_id_ is empty until the goal is accepted, so it also tells which stage the exchange had
    // reached.
    const std::string goal = goal_id_.empty() ? "the goal" : "goal " + goal_id_;
    switch (outcome) {
      case ReplyOutcome::kSignal:
        // Before acceptance there is no id to name. With --keep-goal the goal is left on purpose;
        // otherwise this is SIGTERM or a second SIGINT, and the goal's fate is open.
        if (goal_id_.empty()) {
          print_diagnostic("interrupted while waiting for the " + what);
        } else if (keep_goal_ && !interrupted_) {
          print_diagnostic("interrupted: leaving " + goal + " running (--keep-goal)");
        } else {
          print_diagnostic(
            std::string(signals_.terminated() ? "terminated" : "interrupted again") +
            ": leaving without waiting for the " + what + "; " + goal + " may still be running");
        }
        return kExitInterrupted;
      case ReplyOutcome::kServerGone:
        print_diagnostic(
          "action server " + action_name_ + " left the ROS graph while waiting for the " + what +
          " (its node ended or stopped answering): the outcome of " + goal + " is unknown");
        break;
      case ReplyOutcome::kTimedOut:
        print_diagnostic(
          "no " + what + " within --timeout " + seconds_text(timeout_seconds_) + " s");
        break;
      default:
        print_diagnostic("ROS stopped while waiting for the " + what);
        break;
    }
    // An earlier interrupt outweighs a timeout or a lost server: the same timeout gives
    // kExitFailed without one and kExitInterrupted after one.
    return interrupted_ ? kExitInterrupted : kExitFailed;
  }

  rclcpp_action::Client<ArmTaskDecision> & client_;
  GoalReplyWait & replies_;
  const StopSignalWatch & signals_;
  const std::string & action_name_;
  double timeout_seconds_;
  bool keep_goal_;
  // Set on the first SIGINT that does not leave at once, so it stays false with --keep-goal; it is
  // not cleared again.
  bool interrupted_{false};
  // Null until the goal is accepted, and still null after a rejection.
  GoalHandle::SharedPtr goal_handle_;
  std::string goal_id_;
};

}  // namespace

// Keeps the option pointers whose count() later tells a value that was typed from a member's
// default.
SendGoalCommand::SendGoalCommand(CLI::App & armctl)
: Subcommand(armctl.add_subcommand(
    "send-goal",
    "Send one ArmTaskDecision goal and wait for its result.\n"
    "Exit codes: 0 the task reported success; 1 the goal was rejected, the task reported\n"
    "failure, the goal did not succeed, no result came within --timeout or the action\n"
    "server was not found or left the ROS graph; 2 a wrong option or goal file; 130\n"
    "interrupted (SIGINT, SIGTERM)."))
{
  app_->add_option("--action", action_name_, "Name of the ArmTaskDecision action")
    ->check(ros_name(RosNameKind::kAction))
    ->capture_default_str();
  app_->add_option(
    "-f,--file", goal_file_,
    "YAML goal file with the message's field names (task_mode, aim_trash_info: {class_id, "
    "..., map_pose: {position: {x, y, z}, orientation: {x, y, z, w}}}); options given as well "
    "override the file's values");
  // The upper limit is 2^32 - 1, the largest 32-bit unsigned value.
  goal_seq_option_ = app_->add_option("--goal-seq", goal_seq_, "Goal field goal_seq")
                       ->check(integer_within(0, 4294967295));
  task_mode_option_ = app_->add_option("--task-mode", task_mode_, "Goal field task_mode");
  // The range lets prepare() narrow the value to 8 bits without changing it; the next two options
  // rely on the same limits.
  class_id_option_ = app_->add_option("--class-id", class_id_, "aim_trash_info.class_id (0..255)")
                       ->check(integer_within(0, 255));
  location_option_ = app_->add_option("--location", location_, "aim_trash_info.location (0..255)")
                       ->check(integer_within(0, 255));
  mainaxis_type_option_ =
    app_->add_option("--mainaxis-type", mainaxis_type_, "aim_trash_info.mainaxis_type (0..255)")
      ->check(integer_within(0, 255));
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
    ->check(number_at_least(0))
    ->capture_default_str();
  app_
    ->add_option(
      "--timeout", timeout_seconds_,
      "Seconds after sending to give up waiting for the result (0: wait as long as it takes); "
      "the goal itself is left running")
    ->check(number_at_least(0))
    ->capture_default_str();
  // The pointer is kept because a missing option, not a zero, means that no cancel is planned.
  cancel_after_option_ =
    app_
      ->add_option(
        "--cancel-after", cancel_after_seconds_,
        "Send a cancel request this many seconds after the goal was accepted, then keep waiting "
        "for the result")
      ->check(number_above(0));
  app_->add_flag(
    "--keep-goal", keep_goal_,
    "On Ctrl-C leave at once and keep the goal running (by default the first Ctrl-C cancels "
    "the goal and waits for the server's answers, a second one leaves at once)");
}

// Layers the goal: defaults or the file first, then each option that was given on top.
void SendGoalCommand::prepare()
{
  goal_ = goal_file_.empty() ? ArmTaskGoal() : load_goal_file(goal_file_);
  auto & trash = goal_.aim_trash_info;
  // Counting occurrences lets a typed 0 win: --goal-seq 0 replaces a 5 from the file.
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
  // The count also covers --transparent=false, which can thus undo a true from the file.
  if (transparent_option_->count() > 0) {
    trash.is_transparent = transparent_;
  }
  // The pose options are kept as text, and an empty text leaves the file's or the default value in
  // place.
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
  // A goal of task_mode 0 is a real request to the arm, not a default to fall back on.
  if (goal_file_.empty() && task_mode_option_->count() == 0) {
    throw UsageError("send-goal needs --task-mode N or --file GOAL.yaml (which task to run)");
  }
}

// Declaration order matters here: signals, client and replies are used by reference further down
// and must be destroyed after exchange.
int SendGoalCommand::run()
{
  // Created first, so that a signal during the search for the server is noticed too.
  const StopSignalWatch signals;
  auto node = make_tool_node("send_goal");
  auto client = rclcpp_action::create_client<ArmTaskDecision>(node, action_name_);
  // Spins the node apart from this thread, which blocks in the waits below; without that no
  // response would be processed.
  BackgroundSpin spin(node, 2);

  print_line(
    "waiting for action server " + action_name_ + " (up to " + seconds_text(wait_server_seconds_) +
    " s)");
  if (const auto failed = wait_for_server(*client, signals, action_name_, wait_server_seconds_)) {
    return *failed;
  }

  // Shared with the callback, which may still run after this function has returned on a timeout or
  // an interrupt.
  auto result_slot = std::make_shared<ResultSlot>();
  rclcpp_action::Client<ArmTaskDecision>::SendGoalOptions options;
  // Set before sending, because rclcpp_action requests the result by itself on acceptance when a
  // result callback is present.
  options.result_callback = [result_slot](const GoalHandle::WrappedResult & result) {
    result_slot->set(result);
  };

  print_line("sending goal: " + goal_text(goal_));
  // Taken before sending, so both --timeout and the printed time include the wait for acceptance.
  const SteadyTime sent_at = std::chrono::steady_clock::now();
  GoalReplyWait replies(signals, *client, sent_at, timeout_seconds_);
  GoalExchange exchange(*client, replies, signals, action_name_, timeout_seconds_, keep_goal_);
  if (const auto failed = exchange.await_acceptance(client->async_send_goal(goal_, options))) {
    return *failed;
  }
  // A null handle after a successful wait means the server said no.
  if (!exchange.goal_handle()) {
    print_line("goal rejected");
    return exchange.interrupted() ? kExitInterrupted : kExitFailed;
  }
  const SteadyTime accepted_at = std::chrono::steady_clock::now();

  std::optional<SteadyTime> cancel_at;
  // After an interrupt the cancel request has already been sent, so no timed one is planned.
  if (cancel_after_option_->count() > 0 && !exchange.interrupted()) {
    cancel_at = accepted_at + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                Seconds(cancel_after_seconds_));
  }
  auto result_future = result_slot->future();
  if (const auto failed = exchange.await_result(result_future, cancel_at)) {
    return *failed;
  }
  const GoalHandle::WrappedResult wrapped = result_future.get();
  const std::string taken = "time taken: " + seconds_text(seconds_since(sent_at)) + " s";
  const int failed_code = exchange.interrupted() ? kExitInterrupted : kExitFailed;
  // The status can arrive without a message, so the pointer is tested before its fields are read.
  if (!wrapped.result) {
    print_line(
      std::string("result: status=") + result_code_text(wrapped.code) + " (no result message)");
    print_line(taken);
    return failed_code;
  }
  print_line(
    std::string("result: status=") + result_code_text(wrapped.code) +
    " success=" + (wrapped.result->success ? "true" : "false") + " status_code=" +
    std::to_string(wrapped.result->status_code) + " message=\"" + wrapped.result->message + "\"");
  print_line(taken);
  // The result is printed in full first, so an interrupted run still shows how the goal ended.
  if (exchange.interrupted()) {
    return kExitInterrupted;
  }
  // Both must hold: an action can end as SUCCEEDED while the task reports success=false, and that
  // gives kExitFailed.
  const bool task_succeeded =
    wrapped.code == rclcpp_action::ResultCode::SUCCEEDED && wrapped.result->success;
  return task_succeeded ? kExitOk : kExitFailed;
}

}  // namespace vantrelo_arm_tools

#include "vantrelo_arm_tools/send_goal_command.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>
#include <sstream>

#include "rclcpp/rclcpp.hpp"
#include "rclcpp_action/rclcpp_action.hpp"

#include "vantrelo_arm_tools/background_spin.hpp"
#include "vantrelo_arm_tools/console_output.hpp"
#include "vantrelo_arm_tools/exit_codes.hpp"
#include "vantrelo_arm_tools/shutdown_aware_wait.hpp"
#include "vantrelo_arm_tools/tool_node.hpp"
#include "vantrelo_arm_tools/value_parsing.hpp"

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
  out << '(' << pose.position.x << ", " << pose.position.y << ", " << pose.position.z << " | " <<
    pose.orientation.x << ", " << pose.orientation.y << ", " << pose.orientation.z << ", " <<
    pose.orientation.w << ')';
  return out.str();
}

std::string goal_text(const ArmTaskGoal & goal)
{
  const auto & trash = goal.aim_trash_info;
  std::ostringstream out;
  out << "goal_seq=" << goal.goal_seq << " task_mode=" << goal.task_mode <<
    " class_id=" << static_cast<unsigned>(trash.class_id) <<
    " location=" << static_cast<unsigned>(trash.location) <<
    " mainaxis_type=" << static_cast<unsigned>(trash.mainaxis_type) <<
    " is_transparent=" << (trash.is_transparent ? "true" : "false") <<
    " map_pose=" << pose_text(trash.map_pose) << " grab_pose=" << pose_text(trash.grab_pose) <<
    " obb_pose=" << pose_text(trash.obb_pose) << " obb_size=(" << trash.obb_size.x << ", " <<
    trash.obb_size.y << ", " << trash.obb_size.z << ')';
  return out.str();
}

std::string uuid_text(const rclcpp_action::GoalUUID & uuid)
{
  std::string text;
  char byte[3];
  for (const auto value : uuid) {
    std::snprintf(byte, sizeof(byte), "%02x", static_cast<unsigned>(value));
    text += byte;
  }
  return text;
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
  std::shared_future<GoalHandle::WrappedResult> future() {return future_;}

private:
  std::atomic<bool> set_{false};
  std::promise<GoalHandle::WrappedResult> promise_;
  std::shared_future<GoalHandle::WrappedResult> future_{promise_.get_future().share()};
};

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
  mainaxis_type_option_ = app_->add_option(
    "--mainaxis-type", mainaxis_type_, "aim_trash_info.mainaxis_type (0..255)")
    ->check(CLI::Range(0, 255));
  transparent_option_ = app_->add_flag(
    "--transparent", transparent_,
    "aim_trash_info.is_transparent (--transparent, or --transparent=false)");
  app_->add_option("--map-pose", map_pose_, "aim_trash_info.map_pose as x,y,z[,qx,qy,qz,qw]");
  app_->add_option("--grab-pose", grab_pose_, "aim_trash_info.grab_pose as x,y,z[,qx,qy,qz,qw]");
  app_->add_option("--obb-pose", obb_pose_, "aim_trash_info.obb_pose as x,y,z[,qx,qy,qz,qw]");
  app_->add_option("--obb-size", obb_size_, "aim_trash_info.obb_size as x,y,z");
  app_->add_option(
    "--wait-server", wait_server_seconds_,
    "Seconds to wait for the action server before giving up")
  ->check(CLI::NonNegativeNumber)->capture_default_str();
  app_->add_option(
    "--timeout", timeout_seconds_,
    "Seconds after sending to give up waiting for the result (0: wait as long as it takes); "
    "the goal itself is left running")
  ->check(CLI::NonNegativeNumber)->capture_default_str();
  cancel_after_option_ = app_->add_option(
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
    "waiting for action server " + action_name_ + " (up to " +
    seconds_text(wait_server_seconds_) + " s)");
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
  std::optional<SteadyTime> deadline;
  if (timeout_seconds_ > 0.0) {
    deadline = sent_at + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      Seconds(timeout_seconds_));
  }
  const auto interrupted = [&spin](const std::string & what) {
      print_diagnostic("interrupted while waiting for " + what);
      return spin.failed() ? kExitFailed : kExitInterrupted;
    };
  const auto timed_out = [this](const std::string & what) {
      print_diagnostic("no " + what + " within --timeout " + seconds_text(timeout_seconds_) + " s");
      return kExitFailed;
    };

  auto goal_handle_future = client->async_send_goal(goal_, options);
  switch (wait_for_future(goal_handle_future, deadline)) {
    case WaitOutcome::kShutdown:
      return interrupted("the goal response");
    case WaitOutcome::kTimedOut:
      return timed_out("goal response");
    case WaitOutcome::kReady:
      break;
  }
  const GoalHandle::SharedPtr goal_handle = goal_handle_future.get();
  if (!goal_handle) {
    print_line("goal rejected");
    return kExitFailed;
  }
  const SteadyTime accepted_at = std::chrono::steady_clock::now();
  print_line("goal accepted: id=" + uuid_text(goal_handle->get_goal_id()));

  auto result_future = result_slot->future();
  if (cancel_after_option_->count() > 0) {
    SteadyTime cancel_at = accepted_at + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      Seconds(cancel_after_seconds_));
    if (deadline && *deadline < cancel_at) {
      cancel_at = *deadline;
    }
    const WaitOutcome before_cancel = wait_for_future(result_future, cancel_at);
    if (before_cancel == WaitOutcome::kShutdown) {
      return interrupted("the result");
    }
    std::shared_future<action_msgs::srv::CancelGoal::Response::SharedPtr> cancel_future;
    double cancel_sent_after = 0.0;
    if (before_cancel == WaitOutcome::kReady) {
      print_line("result came before --cancel-after: no cancel request sent");
    } else if (!deadline || cancel_at < *deadline) {
      try {
        cancel_sent_after = seconds_since(accepted_at);
        cancel_future = client->async_cancel_goal(goal_handle);
      } catch (const rclcpp_action::exceptions::UnknownGoalHandleError &) {
        // The result came in the moment between the wait and the request.
        print_line("result came before --cancel-after: no cancel request sent");
      }
    }
    if (cancel_future.valid()) {
      switch (wait_for_future(cancel_future, deadline)) {
        case WaitOutcome::kShutdown:
          return interrupted("the cancel response");
        case WaitOutcome::kTimedOut:
          return timed_out("cancel response");
        case WaitOutcome::kReady:
          break;
      }
      const auto cancel_response = cancel_future.get();
      const bool cancel_accepted =
        cancel_response->return_code == action_msgs::srv::CancelGoal::Response::ERROR_NONE &&
        !cancel_response->goals_canceling.empty();
      print_line(
        "cancel request sent " + seconds_text(cancel_sent_after) + " s after acceptance: " +
        (cancel_accepted ? "accepted" : "rejected") + " (return_code=" +
        std::to_string(cancel_response->return_code) + ", goals_canceling=" +
        std::to_string(cancel_response->goals_canceling.size()) + ")");
    }
  }

  switch (wait_for_future(result_future, deadline)) {
    case WaitOutcome::kShutdown:
      return interrupted("the result");
    case WaitOutcome::kTimedOut:
      return timed_out("result");
    case WaitOutcome::kReady:
      break;
  }
  const GoalHandle::WrappedResult wrapped = result_future.get();
  const double taken = seconds_since(sent_at);
  if (!wrapped.result) {
    print_line(std::string("result: status=") + result_code_text(wrapped.code) + " (no result message)");
    print_line("time taken: " + seconds_text(taken) + " s");
    return kExitFailed;
  }
  print_line(
    std::string("result: status=") + result_code_text(wrapped.code) + " success=" +
    (wrapped.result->success ? "true" : "false") + " status_code=" +
    std::to_string(wrapped.result->status_code) + " message=\"" + wrapped.result->message + "\"");
  print_line("time taken: " + seconds_text(taken) + " s");
  const bool task_succeeded =
    wrapped.code == rclcpp_action::ResultCode::SUCCEEDED && wrapped.result->success;
  return task_succeeded ? kExitOk : kExitFailed;
}

}  // namespace vantrelo_arm_tools

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// One task run: seed the blackboard, tick the tree until it finishes, turn its
// outcome into the action result, and ask for exception handling when the
// status code calls for it.
#include <algorithm>
#include <common/logger.hpp>
#include <functional>
#include <optional>

#include "shared_node_entry.hpp"
#include "task_center_diagnostics.hpp"
#include "vantrelo_arm_task_center/arm_task_center.hpp"
#include "vantrelo_protocol/fixed_names.hpp"

namespace vantrelo_arm
{

namespace fixed_names = vantrelo_protocol::fixed_names;

namespace
{

constexpr int32_t kInitialStatusCode = 102500000;
constexpr int32_t kCleanTrashRetryCount = 3;
constexpr std::chrono::milliseconds kTickSleep{10};
// The wait for the exception-handling service logs once a pass and gives up
// once the service has had no server for kServerAbsenceLimit in a row.
constexpr std::chrono::seconds kWaitPass{1};
constexpr std::chrono::milliseconds kServerCheckPeriod{100};
constexpr std::chrono::seconds kServerAbsenceLimit{3};

}  // namespace

void ArmTaskCenter::execute(const std::shared_ptr<GoalHandleArmTaskDecision> goal_handle)
{
  LOG_INFO("Start executing arm task ========================================");
  const auto start = std::chrono::system_clock::now();
  const auto goal = goal_handle->get_goal();
  auto result = std::make_shared<ArmTaskDecision::Result>();
  const BT::Blackboard::Ptr blackboard = std::atomic_load(&blackboard_);
  diagnostics_->TaskStarted(goal->task_mode);
  std::string run_error;
  // The tree's nodes may still use "vantrelo_arm_bt_shared_node" while the
  // tree is halted at shutdown.
  std::optional<SharedNodeEntry::TreeUse> running;
  if (shared_node_entry_) {
    running.emplace(*shared_node_entry_);
  }

  try {
    blackboard->set<int32_t>(fixed_names::kTaskModeKey, goal->task_mode);
    blackboard->set<int32_t>("clean_trash_retry_count", kCleanTrashRetryCount);
    blackboard->set<int32_t>(fixed_names::kStatusCodeKey, kInitialStatusCode);
    blackboard->set<std_msgs::msg::Float64MultiArray>("arm_initial_pose", observe_joints_);
    blackboard->set<std_msgs::msg::Float64MultiArray>("refer_release_pose", release_joints_);
    blackboard->set<std::string>("error_handle_mode", "init_mode");

    task_running_ = true;

    // Tick until the tree is no longer running, as tickWhileRunning does, but
    // halt it when the process shuts down so the run ends with the process.
    BT::NodeStatus status = tree_.tickOnce();
    while (status == BT::NodeStatus::RUNNING) {
      if (!rclcpp::ok()) {
        tree_.haltTree();
        break;
      }
      tree_.sleep(kTickSleep);
      status = tree_.tickOnce();
    }

    if (status == BT::NodeStatus::SUCCESS) {
      result->success = true;
      LOG_INFO(std::string(BOLD_GREEN) + "Arm task succeed to compelte." + RESET);
    } else {
      LOG_ERROR(std::string(BOLD_RED) + "Arm task failed to compelte." + RESET);
    }

    if (!blackboard->get<int32_t>(fixed_names::kStatusCodeKey, result->status_code)) {
      LOG_ERROR("Failed to get 'status_code' from blackboard.");
    }
    LOG_INFO("status_code: {}", result->status_code);

    const auto end = std::chrono::system_clock::now();
    const auto cost_ms = std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count();
    LOG_INFO(
      std::string(BOLD_MAGENTA) + "Arm task excute cost {:.4f} ms" + RESET,
      static_cast<double>(cost_ms));

    if (
      std::find(
        exception_handle_errornum_.begin(), exception_handle_errornum_.end(),
        static_cast<int64_t>(result->status_code)) != exception_handle_errornum_.end()) {
      auto request = std::make_shared<ExceptionHandleSrv::Request>();
      request->status_code = result->status_code;
      // An answer handled just as an earlier wait gave up must not count for this request.
      exception_handle_done_ = false;
      const auto sent = exception_handle_client_->async_send_request(
        request,
        std::bind(&ArmTaskCenter::ReqExceptionHandleCallback, this, std::placeholders::_1));
      WaitForExceptionHandling(sent.request_id);
      exception_handle_done_ = false;
    }
  } catch (const std::exception & e) {
    // The goal still gets its result and the node is freed for the next one;
    // a halted tree starts again at its root.
    LOG_ERROR("Arm task run ended by an error: {}", e.what());
    run_error = e.what();
    try {
      tree_.haltTree();
    } catch (const std::exception & halt_error) {
      LOG_ERROR("Halting the tree failed: {}", halt_error.what());
    }
  }

  diagnostics_->TaskFinished(result->success, result->status_code, run_error);
  running.reset();

  try {
    goal_handle->succeed(result);
  } catch (const std::exception & e) {
    LOG_ERROR("Cannot report the arm task result: {}", e.what());
  }

  task_busy_ = false;
  task_running_ = false;

  LOG_INFO("===================================== Finished executing arm task");
  LOG_INFO("=================================================================");
}

void ArmTaskCenter::WaitForExceptionHandling(int64_t request_id)
{
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> deadline;
  if (exception_handle_timeout_) {
    deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(*exception_handle_timeout_);
  }
  // A late answer must not be taken for the answer to a later request.
  const auto give_up = [this, request_id] {
    exception_handle_client_->remove_pending_request(request_id);
  };

  std::optional<Clock::time_point> server_missing_since;
  while (!exception_handle_done_) {
    LOG_WARN("Waiting ExceptionHandleSrv to complete.");
    // One pass of a second; the server may vanish at any moment of it, so
    // look for it more often than once a pass.
    const auto pass_end = Clock::now() + kWaitPass;
    while (true) {
      if (!rclcpp::ok()) {
        return;
      }
      const auto now = Clock::now();
      if (deadline && now >= *deadline) {
        give_up();
        LOG_ERROR(
          "ExceptionHandleSrv did not answer within {} s, going on without it.",
          exception_handle_timeout_->count());
        return;
      }
      if (exception_handle_client_->service_is_ready()) {
        server_missing_since.reset();
      } else if (!server_missing_since) {
        server_missing_since = now;
      } else if (now - *server_missing_since >= kServerAbsenceLimit && !exception_handle_done_) {
        give_up();
        LOG_ERROR(
          "ExceptionHandleSrv '{}' has had no server for {} s, going on without its answer.",
          exception_handle_client_->get_service_name(), kServerAbsenceLimit.count());
        return;
      }
      if (now >= pass_end) {
        break;
      }
      Clock::time_point wake = std::min(pass_end, now + kServerCheckPeriod);
      if (deadline) {
        wake = std::min(wake, *deadline);
      }
      rclcpp::sleep_for(wake - now);
    }
  }
}

void ArmTaskCenter::ReqExceptionHandleCallback(
  rclcpp::Client<ExceptionHandleSrv>::SharedFuture future)
{
  const auto response = future.get();
  LOG_INFO("exception handle response ret: {}", response->ret);
  if (response->ret) {
    LOG_INFO("ExceptionHandleSrv succeed.");
  } else {
    LOG_ERROR("ExceptionHandleSrv failed.");
  }
  exception_handle_done_ = true;
}

}  // namespace vantrelo_arm

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The arm task center: one ROS 2 node that runs every arm task by ticking a
// behaviour tree, watches detected objects for the arm's safety and reports
// its state.
//
// A map of the node: the operations are grouped under the source file (in
// src/arm_task_center/) that implements them; every data member says who
// writes it and what guards it. The threads named below are: the executor's
// default callback group (mutually exclusive: action callbacks, the status
// timer, the exception-handling client's responses), one callback group per
// detected-objects topic, the detached task thread of the running goal
// (`execute`), and the proximity worker (`UpdateThreadFun`).
//
// The data members keep the declaration order the node's interface fixes (the
// ones after `update_thread_stop_` were added later); do not reorder them.
#ifndef VANTRELO_ARM_TASK_CENTER__ARM_TASK_CENTER_HPP_
#define VANTRELO_ARM_TASK_CENTER__ARM_TASK_CENTER_HPP_

#include <behaviortree_cpp/bt_factory.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <rclcpp/rclcpp.hpp>
#include <rclcpp_action/rclcpp_action.hpp>
#include <std_msgs/msg/bool.hpp>
#include <std_msgs/msg/float64_multi_array.hpp>
#include <std_msgs/msg/string.hpp>
#include <string>
#include <thread>
#include <vantrelo_arm_bt/arm_bt_engine.hpp>
#include <vantrelo_protocol/action/arm_task_decision.hpp>
#include <vantrelo_protocol/msg/exception_handle.hpp>
#include <vantrelo_protocol/msg/object_list.hpp>
#include <vantrelo_protocol/srv/exception_handle_srv.hpp>
#include <vector>

namespace vantrelo_arm
{

class TaskCenterDiagnostics;
class SharedNodeEntry;

class ArmTaskCenter : public rclcpp::Node
{
public:
  using ArmTaskDecision = vantrelo_protocol::action::ArmTaskDecision;
  using GoalHandleArmTaskDecision = rclcpp_action::ServerGoalHandle<ArmTaskDecision>;
  using ObjectList = vantrelo_protocol::msg::ObjectList;
  using ExceptionHandle = vantrelo_protocol::msg::ExceptionHandle;
  using ExceptionHandleSrv = vantrelo_protocol::srv::ExceptionHandleSrv;

  // arm_task_center.cpp: parameters, endpoints, timer and proximity worker;
  // the destructor stops and joins the worker, then releases the tree side.
  ArmTaskCenter();
  ~ArmTaskCenter() override;

  // bt_init.cpp: second construction step: blackboard, engine, tree and arm
  // configuration. Needs the node to be owned by a shared pointer already.
  void init();

private:
  // bt_init.cpp
  bool LoadBehaviorTree();

  // goal_admission.cpp: action callbacks (default callback group).
  rclcpp_action::GoalResponse handle_goal(
    const rclcpp_action::GoalUUID & uuid, std::shared_ptr<const ArmTaskDecision::Goal> goal);
  rclcpp_action::CancelResponse handle_cancel(
    const std::shared_ptr<GoalHandleArmTaskDecision> goal_handle);
  // Starts the detached task thread that runs `execute`.
  void handle_accepted(const std::shared_ptr<GoalHandleArmTaskDecision> goal_handle);

  // task_run.cpp: the task thread.
  void execute(const std::shared_ptr<GoalHandleArmTaskDecision> goal_handle);
  // Holds the task thread until the answer to `request_id` was handled, the
  // optional timeout passed, the service had no server for a while, or ROS 2
  // shut down.
  void WaitForExceptionHandling(int64_t request_id);
  // Response of the exception-handling service (default callback group).
  void ReqExceptionHandleCallback(rclcpp::Client<ExceptionHandleSrv>::SharedFuture future);

  // proximity_monitor.cpp: one topic's callback group each; the worker.
  void ObjectsDetectCallback(const std::shared_ptr<const ObjectList> msg, uint64_t index);
  void UpdateThreadFun();

  // arm_task_center.cpp: the status heartbeat (status timer, default callback group).
  void PublishStatus();

  // parameter_changes.cpp: rclcpp's set-parameters callback (the parameter
  // services' callback group): applies a new proximity threshold and refuses
  // changes to the parameters read only at start-up.
  rcl_interfaces::msg::SetParametersResult SetParametersCallback(
    const std::vector<rclcpp::Parameter> & parameters);

  // Set by handle_goal when it accepts, cleared by execute at the task's end.
  std::atomic_bool task_busy_{false};
  // Constructor only.
  rclcpp_action::Server<ArmTaskDecision>::SharedPtr action_server_;
  // Replaced by init(); ticked and halted by the task thread only (one task at
  // a time: task_busy_).
  BT::Tree tree_;
  // Created by init() while the proximity worker already runs: always read and
  // written through std::atomic_load / std::atomic_store. Never replaced.
  BT::Blackboard::Ptr blackboard_;
  // init() only.
  std::string bt_xml_file_;
  std::unique_ptr<bt::ArmBTEngine> engine_;
  std::vector<std::string> plugin_lib_names_;
  unsigned monitor_port_{0};
  // Filled by init(); read by the task thread.
  std::vector<int64_t> exception_handle_errornum_;
  std_msgs::msg::Float64MultiArray release_joints_;
  std_msgs::msg::Float64MultiArray observe_joints_;
  // Constructor only; used by PublishStatus.
  rclcpp::Publisher<std_msgs::msg::Bool>::SharedPtr status_pub_;
  rclcpp::TimerBase::SharedPtr status_timer_;
  // Set and cleared by the task thread; read by PublishStatus and ObjectsDetectCallback.
  std::atomic_bool task_running_{false};
  // Set by ReqExceptionHandleCallback; tested and cleared by the task thread.
  std::atomic_bool exception_handle_done_{false};
  // Constructor only; requests sent by the task thread.
  rclcpp::Client<ExceptionHandleSrv>::SharedPtr exception_handle_client_;
  // Proximity worker only.
  bool first_exception_report_{true};
  std::chrono::system_clock::time_point last_exception_report_time_{};
  // Constructor only.
  std::vector<rclcpp::CallbackGroup::SharedPtr> object_callback_groups_;
  std::vector<rclcpp::Subscription<ObjectList>::SharedPtr> object_subs_;
  // Guarded by update_mutex_: written by ObjectsDetectCallback and, when the
  // threshold changes, SetParametersCallback; read by the worker.
  std::vector<bool> object_too_close_;
  // Guarded by update_mutex_: set by the constructor and SetParametersCallback,
  // read by ObjectsDetectCallback.
  float env_stop_threshold_{1.2F};
  // Proximity worker only (the tree sees it through the blackboard entry).
  bool env_detect_stop_{false};
  // Constructor only; published by the proximity worker.
  rclcpp::Publisher<ExceptionHandle>::SharedPtr exception_handle_pub_;
  rclcpp::Publisher<std_msgs::msg::String>::SharedPtr arm_stop_pub_;
  // Started last by the constructor, joined by the destructor.
  std::thread update_thread_;
  std::mutex update_mutex_;
  // Guarded by update_mutex_; set only by the destructor.
  bool update_thread_stop_{false};

  // Optional bound on the wait for the exception-handling service
  // (parameter "exception_handle_timeout", seconds); unset: wait without bound.
  // Set by init(); read by the task thread.
  std::optional<std::chrono::duration<double>> exception_handle_timeout_;

  // Per topic: a warning about an object whose distance is not a finite
  // number was logged and the topic has not reported finite distances since.
  // One byte per topic (not packed bits), as different topics' callbacks run
  // at the same time; each entry is touched by its own topic's callbacks only.
  std::vector<char> non_finite_distance_warned_;

  // Guarded by update_mutex_: per topic, the distance its flag was last
  // judged on (+infinity: no object counts; -infinity: an object of unknown
  // distance), so that a new threshold re-judges every flag at once.
  std::vector<float> nearest_object_distance_;
  // Constructor only: the names of the parameters the node was started with,
  // sorted, which SetParametersCallback keeps as they are.
  std::vector<std::string> start_up_parameters_;
  // Constructor only; keeps SetParametersCallback registered with rclcpp.
  OnSetParametersCallbackHandle::SharedPtr set_parameters_callback_handle_;
  // Created by the constructor before the proximity worker starts; reported
  // to by init(), the task thread, the detector callbacks and the worker (it
  // has its own lock), published on a timer of its own.
  std::unique_ptr<TaskCenterDiagnostics> diagnostics_;
  // Created by init() (before the tree is built), also held by the shutdown
  // callback; used by init() and the task thread around their use of the tree.
  std::shared_ptr<SharedNodeEntry> shared_node_entry_;
};

}  // namespace vantrelo_arm

#endif  // VANTRELO_ARM_TASK_CENTER__ARM_TASK_CENTER_HPP_

// The arm task center: one ROS 2 node that runs every arm task by ticking a
// behaviour tree, watches detected objects for the arm's safety and reports
// its state. Members are declared in the order the node relies on.
#pragma once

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

class ArmTaskCenter : public rclcpp::Node
{
public:
  using ArmTaskDecision = vantrelo_protocol::action::ArmTaskDecision;
  using GoalHandleArmTaskDecision = rclcpp_action::ServerGoalHandle<ArmTaskDecision>;
  using ObjectList = vantrelo_protocol::msg::ObjectList;
  using ExceptionHandle = vantrelo_protocol::msg::ExceptionHandle;
  using ExceptionHandleSrv = vantrelo_protocol::srv::ExceptionHandleSrv;

  ArmTaskCenter();
  ~ArmTaskCenter() override;

  // Second construction step: blackboard, engine, tree and arm configuration.
  // Needs the node to be owned by a shared pointer already.
  void init();

private:
  rclcpp_action::GoalResponse handle_goal(
    const rclcpp_action::GoalUUID & uuid, std::shared_ptr<const ArmTaskDecision::Goal> goal);
  rclcpp_action::CancelResponse handle_cancel(
    const std::shared_ptr<GoalHandleArmTaskDecision> goal_handle);
  void handle_accepted(const std::shared_ptr<GoalHandleArmTaskDecision> goal_handle);
  void execute(const std::shared_ptr<GoalHandleArmTaskDecision> goal_handle);

  bool LoadBehaviorTree();
  void ReqExceptionHandleCallback(rclcpp::Client<ExceptionHandleSrv>::SharedFuture future);
  // Holds the task thread until the answer to `request_id` was handled, the
  // optional timeout passed, the service had no server for a while, or ROS 2
  // shut down.
  void WaitForExceptionHandling(int64_t request_id);
  void ObjectsDetectCallback(const std::shared_ptr<const ObjectList> msg, uint64_t index);
  void UpdateThreadFun();

  void PublishStatus();

  std::atomic_bool task_busy_{false};
  rclcpp_action::Server<ArmTaskDecision>::SharedPtr action_server_;
  BT::Tree tree_;
  // Created by init() while the proximity worker already runs: always read and
  // written through std::atomic_load / std::atomic_store.
  BT::Blackboard::Ptr blackboard_;
  std::string bt_xml_file_;
  std::unique_ptr<bt::ArmBTEngine> engine_;
  std::vector<std::string> plugin_lib_names_;
  std::vector<int64_t> exception_handle_errornum_;
  std_msgs::msg::Float64MultiArray release_joints_;
  std_msgs::msg::Float64MultiArray observe_joints_;
  rclcpp::Publisher<std_msgs::msg::Bool>::SharedPtr status_pub_;
  rclcpp::TimerBase::SharedPtr status_timer_;
  std::atomic_bool task_running_{false};
  std::atomic_bool exception_handle_done_{false};
  rclcpp::Client<ExceptionHandleSrv>::SharedPtr exception_handle_client_;
  bool first_exception_report_{true};
  std::chrono::system_clock::time_point last_exception_report_time_{};
  std::vector<rclcpp::CallbackGroup::SharedPtr> object_callback_groups_;
  std::vector<rclcpp::Subscription<ObjectList>::SharedPtr> object_subs_;
  std::vector<bool> object_too_close_;
  float env_stop_threshold_{1.2F};
  bool env_detect_stop_{false};
  rclcpp::Publisher<ExceptionHandle>::SharedPtr exception_handle_pub_;
  rclcpp::Publisher<std_msgs::msg::String>::SharedPtr arm_stop_pub_;
  std::thread update_thread_;
  std::mutex update_mutex_;
  bool update_thread_stop_{false};

  // Optional bound on the wait for the exception-handling service
  // (parameter "exception_handle_timeout", seconds); unset: wait without bound.
  std::optional<std::chrono::duration<double>> exception_handle_timeout_;

  // Per topic: a warning about an object whose distance is not a finite
  // number was logged and the topic has not reported finite distances since.
  // One byte per topic (not packed bits), as different topics' callbacks run
  // at the same time; each entry is touched by its own topic's callbacks only.
  std::vector<char> non_finite_distance_warned_;
};

}  // namespace vantrelo_arm

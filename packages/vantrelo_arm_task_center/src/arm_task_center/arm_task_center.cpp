// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Construction and teardown of the task-center node: parameters, endpoints,
// the status timer and the proximity worker.
#include "vantrelo_arm_task_center/arm_task_center.hpp"

#include <algorithm>
#include <functional>
#include <limits>

#include "parameter_changes.hpp"
#include "task_center_diagnostics.hpp"
#include "vantrelo_protocol/fixed_names.hpp"

namespace vantrelo_arm
{

namespace fixed_names = vantrelo_protocol::fixed_names;

namespace
{

// The node takes every parameter it is started with, as rclcpp's
// automatically_declare_parameters_from_overrides would declare them. Not through that option:
// it declares before rclcpp's own parameters, and Jazzy's rclcpp (before its fix of
// ros2/rclcpp#2892) then refuses to declare start_type_description_service, which every dump
// of a Jazzy node holds, so the node could not start from its own dump.
void DeclareStartUpParameters(rclcpp::Node & node)
{
  rcl_interfaces::msg::ParameterDescriptor descriptor;
  descriptor.dynamic_typing = true;
  for (const auto & [name, value] :
       node.get_node_parameters_interface()->get_parameter_overrides()) {
    if (!node.has_parameter(name)) {
      node.declare_parameter(name, value, descriptor, true);
    }
  }
}

}  // namespace

ArmTaskCenter::ArmTaskCenter() : rclcpp::Node(fixed_names::kNodeName)
{
  using std::placeholders::_1;
  using std::placeholders::_2;
  DeclareStartUpParameters(*this);

  std::string action_name = fixed_names::kActionName;
  this->get_parameter(fixed_names::kActionParameter, action_name);
  action_server_ = rclcpp_action::create_server<ArmTaskDecision>(
    this, action_name, std::bind(&ArmTaskCenter::handle_goal, this, _1, _2),
    std::bind(&ArmTaskCenter::handle_cancel, this, _1),
    std::bind(&ArmTaskCenter::handle_accepted, this, _1));

  status_pub_ = this->create_publisher<std_msgs::msg::Bool>(fixed_names::kHeartbeatTopic, 10);

  status_timer_ = this->create_wall_timer(
    std::chrono::milliseconds(500), std::bind(&ArmTaskCenter::PublishStatus, this));

  std::string exception_handle_service = fixed_names::kExceptionService;
  this->get_parameter(fixed_names::kExceptionServiceParameter, exception_handle_service);
  exception_handle_client_ = this->create_client<ExceptionHandleSrv>(exception_handle_service);

  std::string exception_handle_topic = fixed_names::kExceptionTopic;
  this->get_parameter(fixed_names::kExceptionTopicParameter, exception_handle_topic);
  exception_handle_pub_ = this->create_publisher<ExceptionHandle>(exception_handle_topic, 1);

  std::string arm_stop_topic = fixed_names::kStopTopic;
  this->get_parameter(fixed_names::kStopTopicParameter, arm_stop_topic);
  arm_stop_pub_ = this->create_publisher<std_msgs::msg::String>(arm_stop_topic, 1);

  double env_stop_threshold = 0.0;
  if (this->get_parameter("env_stop_threshold", env_stop_threshold)) {
    // Refused rather than run a monitor that cannot work.
    if (const auto problem = StopThresholdProblem(env_stop_threshold)) {
      throw rclcpp::exceptions::InvalidParameterValueException(*problem);
    }
    env_stop_threshold_ = static_cast<float>(env_stop_threshold);
  } else {
    env_stop_threshold_ = 1.2F;
  }

  const std::vector<std::string> topics =
    this->get_parameter(fixed_names::kObjectTopicsParameter).as_string_array();
  object_callback_groups_.resize(topics.size());
  for (std::size_t i = 0; i < topics.size(); ++i) {
    object_callback_groups_[i] =
      this->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive, true);
    rclcpp::SubscriptionOptions options;
    options.callback_group = object_callback_groups_[i];
    const uint64_t index = i;
    object_subs_.push_back(this->create_subscription<ObjectList>(
      topics[i], 1,
      [this, index](const std::shared_ptr<const ObjectList> msg) {
        ObjectsDetectCallback(msg, index);
      },
      options));
  }

  object_too_close_.resize(topics.size(), false);
  non_finite_distance_warned_.resize(topics.size(), 0);
  nearest_object_distance_.resize(topics.size(), std::numeric_limits<float>::infinity());

  // Nothing can ask for a change before the executor serves the node, which is
  // after init() has read the rest; from then on only the threshold may change.
  start_up_parameters_ = this->list_parameters({}, 0).names;
  std::sort(start_up_parameters_.begin(), start_up_parameters_.end());
  set_parameters_callback_handle_ = this->add_on_set_parameters_callback(
    std::bind(&ArmTaskCenter::SetParametersCallback, this, _1));

  diagnostics_ = std::make_unique<TaskCenterDiagnostics>(
    *this,
    DiagnosticsSources{
      action_name, arm_stop_pub_->get_topic_name(), exception_handle_client_,
      std::vector<rclcpp::SubscriptionBase::SharedPtr>(object_subs_.begin(), object_subs_.end())});

  update_thread_ = std::thread(&ArmTaskCenter::UpdateThreadFun, this);
}

ArmTaskCenter::~ArmTaskCenter()
{
  {
    // The lock is released before the join, as the worker needs this mutex too and could otherwise
    // never finish.
    std::lock_guard<std::mutex> lock(update_mutex_);
    update_thread_stop_ = true;
  }
  if (update_thread_.joinable()) {
    // Members are destroyed after this body, so the worker must have ended by then.
    update_thread_.join();
  }
}

void ArmTaskCenter::PublishStatus()
{
  auto msg = std::make_shared<std_msgs::msg::Bool>();
  msg->data = false;
  msg->data = task_running_.load();
  status_pub_->publish(*msg);
}

}  // namespace vantrelo_arm

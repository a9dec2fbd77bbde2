// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Second start-up step: the blackboard and what it is seeded with, the engine,
// the tree (retried until it builds) and the arm configuration file.
#include <unistd.h>
#include <yaml-cpp/yaml.h>

#include <ament_index_cpp/get_package_share_directory.hpp>
#include <cerrno>
#include <common/logger.hpp>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "arm_config.hpp"
#include "shared_node_entry.hpp"
#include "task_center_diagnostics.hpp"
#include "tree_node_count.hpp"
#include "vantrelo_arm_task_center/arm_task_center.hpp"
#include "vantrelo_protocol/fixed_names.hpp"

namespace vantrelo_arm
{

namespace
{

constexpr const char * kPackageName = "vantrelo_arm_task_center";
// Groot2 monitoring takes the port and the one above it.
constexpr int64_t kHighestMonitorPort = 65534;
constexpr std::size_t kShownValueLength = 64;
constexpr double kLongestTimeoutS = 86400.0;

// Parameters forwarded unchanged to the blackboard for the tree's nodes,
// before and after "objects_detect_topics".
const char * const kForwardedBefore[] = {
  "arm_movejoints_service",      "arm_grab_service",           "arm_release_service",
  "arm_recover_topic",           "arm_voice_broadcast_topic",  "grab_trash_pose_service",
  "arm_ctrl_io_topic",           "arm_gripper_ctrl_topic",     "arm_jointstate_topic",
  "arm_place_service",           "arm_place_aim_pose_service", "arm_place_return_service",
  "arm_transition_pose_service", "exception_handle_topic",
};
const char * const kForwardedAfter[] = {
  "clean_toilet_service", "arm_perception_service", "fix_trajectory_path",
  "aruco_config_path",    "arm_camera_frame_id",
};

// Why a file that did not open cannot be read, in the system's words.
std::string FileReadProblem(const std::string & path)
{
  if (::access(path.c_str(), R_OK) != 0) {
    return std::strerror(errno);
  }
  return "cannot be opened";
}

// "name: [v1 v2 ]" in the stream's default notation, in colour.
std::string JointListText(const char * name, const std::vector<double> & values)
{
  std::ostringstream text;
  text << BOLD_CYAN << name << ": [";
  for (const double value : values) {
    text << value << ' ';
  }
  text << ']' << RESET;
  return text.str();
}

// The monitoring port: the parameter's if given, else the fixed one.
unsigned MonitorPort(const rclcpp::Node & node)
{
  using vantrelo_protocol::fixed_names::kMonitorPortParameter;
  rclcpp::Parameter parameter;
  if (!node.get_parameter(kMonitorPortParameter, parameter)) {
    return vantrelo_protocol::fixed_names::kMonitorPort;
  }
  const bool is_integer = parameter.get_type() == rclcpp::ParameterType::PARAMETER_INTEGER;
  if (is_integer && parameter.as_int() >= 1 && parameter.as_int() <= kHighestMonitorPort) {
    return static_cast<unsigned>(parameter.as_int());
  }
  std::string shown = parameter.value_to_string();
  if (shown.size() > kShownValueLength) {
    shown.resize(kShownValueLength);
    shown += "...";
  }
  throw rclcpp::exceptions::InvalidParameterValueException(fmt::format(
    "parameter '{}' must be an integer from 1 to {} (monitoring also takes the port above it), "
    "got {}{}",
    kMonitorPortParameter, kHighestMonitorPort, shown,
    is_integer ? "" : " (" + parameter.get_type_name() + ")"));
}

}  // namespace

void ArmTaskCenter::init()
{
  std::atomic_store(&blackboard_, BT::Blackboard::create());
  const BT::Blackboard::Ptr blackboard = std::atomic_load(&blackboard_);

  blackboard->set<rclcpp::Node::SharedPtr>(
    vantrelo_protocol::fixed_names::kSharedNodeKey, shared_from_this());
  // The node owns the blackboard, so this entry keeps the node alive for ever:
  // let go of it at shutdown, so the node and its proximity worker are torn
  // down once the process entry (and a task still ending) release the node.
  // Not while the tree is built here, though (shared_node_entry.hpp).
  shared_node_entry_ = std::make_shared<SharedNodeEntry>(blackboard);
  const SharedNodeEntry::TreeUse building(*shared_node_entry_);
  rclcpp::on_shutdown([entry = shared_node_entry_] { entry->ReleaseAtShutdown(); });
  // A shutdown that came before the callback was registered never runs it.
  if (!rclcpp::ok()) {
    shared_node_entry_->ReleaseAtShutdown();
  }

  for (const char * name : kForwardedBefore) {
    blackboard->set<std::string>(name, this->get_parameter(name).as_string());
  }
  blackboard->set<std::vector<std::string>>(
    vantrelo_protocol::fixed_names::kObjectTopicsParameter,
    this->get_parameter(vantrelo_protocol::fixed_names::kObjectTopicsParameter).as_string_array());
  for (const char * name : kForwardedAfter) {
    blackboard->set<std::string>(name, this->get_parameter(name).as_string());
  }

  plugin_lib_names_ = this->get_parameter("plugin_lib_names").as_string_array();
  exception_handle_errornum_ = this->get_parameter("exception_handle_errornum").as_integer_array();

  double exception_handle_timeout = 0.0;
  if (this->get_parameter("exception_handle_timeout", exception_handle_timeout)) {
    // The bound also keeps the deadline within the steady clock's range.
    if (!(exception_handle_timeout > 0.0) || !(exception_handle_timeout <= kLongestTimeoutS)) {
      throw rclcpp::exceptions::InvalidParameterValueException(fmt::format(
        "parameter 'exception_handle_timeout' must be a positive, finite number of seconds, at "
        "most {} (one day), got {}",
        kLongestTimeoutS, exception_handle_timeout));
    }
    exception_handle_timeout_ = std::chrono::duration<double>(exception_handle_timeout);
  }

  monitor_port_ = MonitorPort(*this);

  engine_ = std::make_unique<bt::ArmBTEngine>(plugin_lib_names_);

  bt_xml_file_ = this->get_parameter("arm_behavior_tree").as_string();
  const std::string share_dir = ament_index_cpp::get_package_share_directory(kPackageName);
  bt_xml_file_ = share_dir + "/behavior_trees/" + bt_xml_file_;

  if (!LoadBehaviorTree()) {
    LOG_ERROR("load BehaviorTree failed!");
    return;
  }
  LOG_INFO("load BehaviorTree success!");

  std::string arm_config_path;
  this->get_parameter("arm_config_path", arm_config_path);
  const std::string config_file = share_dir + "/config/" + arm_config_path;
  ArmJointPoses poses = ReadArmJointPoses(YAML::LoadFile(config_file));

  release_joints_.data = std::move(poses.release_joints);
  LOG_INFO("{}", JointListText("release_joints_", release_joints_.data));

  observe_joints_.data = std::move(poses.observe_joints);
  LOG_INFO("{}", JointListText("observe_joints_", observe_joints_.data));
}

bool ArmTaskCenter::LoadBehaviorTree()
{
  std::ifstream xml_file(bt_xml_file_);
  if (!xml_file.good()) {
    xml_file.close();
    diagnostics_->TreeMissing(bt_xml_file_, FileReadProblem(bt_xml_file_));
    return false;
  }

  rclcpp::WallRate rate(std::chrono::milliseconds(100));
  LOG_INFO("bt_xml_file: {}", bt_xml_file_);

  while (true) {
    try {
      // The factory builds whatever the file describes, however large: the
      // file is counted first.
      RefuseTreeBeyondLimits(bt_xml_file_);
      BT::Blackboard::Ptr blackboard = std::atomic_load(&blackboard_);
      tree_ = engine_->CreateTreeFromFile(bt_xml_file_, blackboard);
      break;
    } catch (const std::exception & e) {
      LOG_WARN("Exception when loading BT: {}", e.what());
    }
    // A shutdown request ends start-up instead of retrying for ever.
    if (!rclcpp::ok()) {
      diagnostics_->TreeMissing(bt_xml_file_, "start-up stopped before the tree could be built");
      return false;
    }
    rate.sleep();
    if (!rclcpp::ok()) {
      diagnostics_->TreeMissing(bt_xml_file_, "start-up stopped before the tree could be built");
      return false;
    }
  }
  diagnostics_->TreeLoaded(bt_xml_file_);

  try {
    engine_->AddGrootMonitoring(tree_, monitor_port_);
    diagnostics_->MonitorListening(monitor_port_);
  } catch (const BT::LogicError & e) {
    // Monitoring is optional (its port may be taken): the tree runs
    // unmonitored, and /diagnostics says why.
    diagnostics_->MonitorFailed(monitor_port_, e.what());
  } catch (const std::logic_error & e) {
    diagnostics_->MonitorFailed(monitor_port_, e.what());
  }

  xml_file.close();
  return true;
}

}  // namespace vantrelo_arm

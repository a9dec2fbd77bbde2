// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "vantrelo_arm_test_support/task_center_setup.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <rclcpp/rclcpp.hpp>
#include <sstream>
#include <stdexcept>

namespace test_support
{

namespace fs = std::filesystem;

// Builds a throwaway ament prefix in the temp directory, so that a test can run against its own
// share files for the package. The constructor writes a package marker, a default tree and an arm
// config, and fills params_; WriteTree() and WriteArmConfig() can replace those files later.
// NodeArguments() puts params_ on disk and returns the matching ROS arguments, and
// InitRosAsTheNode() applies them and Environment() to the calling process. The directory goes
// away with the object, so whatever reads from it must be done by then.
const char * const kScriptTreeXml = R"(<root BTCPP_format="4" main_tree_to_execute="Main">
  <BehaviorTree ID="Main">
    <TaskModeScript task_mode="{task_mode}" status_code="{status_code}"/>
  </BehaviorTree>
</root>
)";

namespace
{

void WriteFile(const fs::path & path, const std::string & text)
{
  fs::create_directories(path.parent_path());
  std::ofstream out(path);
  out << text;
  if (!out) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace

TaskCenterSetup::TaskCenterSetup()
{
  std::string pattern = (fs::temp_directory_path() / "arm_task_center_test_XXXXXX").string();
  // mkdtemp() replaces the X's in place, so the pattern has to be a writable string and holds the
  // real directory name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  root_ = pattern;
  prefix_ = root_ + "/prefix";
  share_dir_ = prefix_ + "/share/vantrelo_arm_task_center";
  // ament finds a package by this marker's file name in the resource index; the content does not
  // matter, so it is empty.
  WriteFile(prefix_ + "/share/ament_index/resource_index/packages/vantrelo_arm_task_center", "");
  WriteTree("test_tree.xml", kScriptTreeXml);
  WriteArmConfig("arm.yaml", "release_joints: [0.0, -1.5708, 1.2]\nobserve_joints: [0.5, 1.0]\n");

  // Values are YAML text, not plain strings: "1.2" is read as a number and "[555, 102500000]" as a
  // list. The last two entries name the files written above.
  params_ = {
    {"arm_task_center_action", "/test/arm_task_center"},
    {"exception_handle_service", "/test/exception_handle"},
    {"exception_handle_topic", "/test/exception_report"},
    {"arm_stop_topic", "/test/stop"},
    {"env_stop_threshold", "1.2"},
    {"objects_detect_topics", "[/test/objects_a, /test/objects_b]"},
    {"arm_movejoints_service", "/arm/movejoints"},
    {"arm_grab_service", "/arm/grab"},
    {"arm_release_service", "/arm/release"},
    {"arm_recover_topic", "/arm/recover"},
    {"arm_voice_broadcast_topic", "/voice/broadcast"},
    {"grab_trash_pose_service", "/perception/grab_pose"},
    {"arm_ctrl_io_topic", "/arm/ctrl_io"},
    {"arm_gripper_ctrl_topic", "/arm/gripper"},
    {"arm_jointstate_topic", "/arm/joint_states"},
    {"arm_place_service", "/arm/place"},
    {"arm_place_aim_pose_service", "/arm/place_aim_pose"},
    {"arm_place_return_service", "/arm/place_return"},
    {"arm_transition_pose_service", "/arm/transition_pose"},
    {"clean_toilet_service", "/arm/clean_toilet"},
    {"arm_perception_service", "/perception/arm"},
    {"fix_trajectory_path", "/opt/arm/trajectories"},
    {"aruco_config_path", "/opt/arm/aruco.yaml"},
    {"arm_camera_frame_id", "arm_camera_link"},
    {"plugin_lib_names", std::string("[") + TEST_PLUGIN_PATH + "]"},
    {"exception_handle_errornum", "[555, 102500000]"},
    {"arm_behavior_tree", "test_tree.xml"},
    {"arm_config_path", "arm.yaml"},
  };
}

TaskCenterSetup::~TaskCenterSetup()
{
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void TaskCenterSetup::WriteTree(const std::string & file_name, const std::string & xml)
{
  WriteFile(share_dir_ + "/behavior_trees/" + file_name, xml);
}

void TaskCenterSetup::WriteArmConfig(const std::string & file_name, const std::string & yaml)
{
  WriteFile(share_dir_ + "/config/" + file_name, yaml);
}

std::string TaskCenterSetup::WriteParamsFile() const
{
  std::string text = "/**:\n  ros__parameters:\n";
  for (const auto & [name, value] : params_) {
    text += "    " + name + ": " + value + "\n";
  }
  const std::string path = root_ + "/params.yaml";
  WriteFile(path, text);
  return path;
}

std::map<std::string, std::string> TaskCenterSetup::Environment() const
{
  const char * existing = std::getenv("AMENT_PREFIX_PATH");
  std::string prefix_path = prefix_;
  // Our prefix goes first so that it wins over an installed package of the same name. An empty
  // variable counts as unset, which avoids a trailing ':'.
  if (existing != nullptr && *existing != '\0') {
    prefix_path += std::string(":") + existing;
  }
  return {
    {"AMENT_PREFIX_PATH", prefix_path},
    {"SPDLOG_STDOUT", "true"},
    {"SPDLOG_SYSTEMD", "false"},
    {"SPDLOG_LEVEL", "debug"}};
}

std::vector<std::string> TaskCenterSetup::NodeArguments(
  const std::vector<std::string> & extra) const
{
  std::vector<std::string> args{"--ros-args", "--params-file", WriteParamsFile()};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

void InitRosAsTheNode(const TaskCenterSetup & setup, const std::string & program_name)
{
  for (const auto & [name, value] : setup.Environment()) {
    setenv(name.c_str(), value.c_str(), 1);
  }
  // All strings are collected before any c_str() is taken, because a growing vector may move them
  // and leave the pointers dangling.
  std::vector<std::string> args{program_name};
  for (const auto & arg : setup.NodeArguments()) {
    args.push_back(arg);
  }
  std::vector<const char *> argv;
  for (const auto & arg : args) {
    argv.push_back(arg.c_str());
  }
  // The environment is already set at this point. Without extra arguments argc is 4: the program
  // name, --ros-args, --params-file and the path.
  rclcpp::init(
    static_cast<int>(argv.size()), argv.data(), rclcpp::InitOptions(),
    rclcpp::SignalHandlerOptions::None);
}

std::string InstalledArmctl()
{
  const char * const prefix_path = std::getenv("AMENT_PREFIX_PATH");
  std::stringstream prefixes(prefix_path != nullptr ? prefix_path : "");
  std::string prefix;
  while (std::getline(prefixes, prefix, ':')) {
    const std::string candidate = prefix + "/lib/vantrelo_arm_tools/armctl";
    // Prefixes are tried in order and the first executable wins. An empty element, as in "a::b",
    // is skipped, as it would otherwise point at /lib in the root.
    if (!prefix.empty() && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return "";
}

}  // namespace test_support

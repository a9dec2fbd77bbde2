// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A throw-away installation for one test: a package prefix holding the tree
// file and arm configuration where the node looks them up, and a parameter
// file with every parameter the node reads (each one can be changed or left out).
#ifndef VANTRELO_ARM_TEST_SUPPORT__TASK_CENTER_SETUP_HPP_
#define VANTRELO_ARM_TEST_SUPPORT__TASK_CENTER_SETUP_HPP_

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test_support
{

class TaskCenterSetup
{
public:
  TaskCenterSetup();
  ~TaskCenterSetup();
  TaskCenterSetup(const TaskCenterSetup &) = delete;
  TaskCenterSetup & operator=(const TaskCenterSetup &) = delete;

  // Parameter values as YAML text, keyed by name; a missing key is not written.
  std::map<std::string, std::string> & params() { return params_; }
  void WriteTree(const std::string & file_name, const std::string & xml);
  void WriteArmConfig(const std::string & file_name, const std::string & yaml);

  // Writes the parameter file and returns its path.
  std::string WriteParamsFile() const;
  // Environment that makes the node find this installation first.
  std::map<std::string, std::string> Environment() const;
  // Command line for the node: --ros-args --params-file <file> and `extra`.
  std::vector<std::string> NodeArguments(const std::vector<std::string> & extra = {}) const;

  const std::string & root() const { return root_; }
  const std::string & share_dir() const { return share_dir_; }

private:
  std::string root_;
  std::string prefix_;
  std::string share_dir_;
  std::map<std::string, std::string> params_;
};

// The tree every node test runs: one TaskModeScript bound to the blackboard.
extern const char * const kScriptTreeXml;

// For tests that host the node in their own process: rclcpp initialised as the
// node's program would be on `setup` (its environment and command line, after
// `program_name`), without rclcpp's signal handlers.
void InitRosAsTheNode(const TaskCenterSetup & setup, const std::string & program_name);

// The installed armctl found through AMENT_PREFIX_PATH; empty when there is none.
std::string InstalledArmctl();

}  // namespace test_support

#endif  // VANTRELO_ARM_TEST_SUPPORT__TASK_CENTER_SETUP_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Behaviour-tree node types for the node's tests. `TaskModeScript` logs the
// blackboard it is built on and plays the outcome that the goal's task mode
// selects (test_task_modes.hpp), so one tree covers every case.
// `RaiseSigintOnBuild` / `RaiseSigtermOnBuild` signal the process while the
// tree is built, so start-up goes on with ROS already shut down;
// `ShutdownOnBuild` does the same without a signal, and waits for the whole
// shutdown to be over.
#include <behaviortree_cpp/bt_factory.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <common/logger.hpp>
#include <csignal>
#include <rclcpp/rclcpp.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vantrelo_arm_test_support/test_task_modes.hpp>
#include <vantrelo_protocol/fixed_names.hpp>
#include <vantrelo_protocol/msg/trash_info.hpp>
#include <vector>

namespace
{

using test_support::TestTaskMode;

class TaskModeScript : public BT::StatefulActionNode
{
public:
  TaskModeScript(const std::string & name, const BT::NodeConfig & config)
  : BT::StatefulActionNode(name, config)
  {
    // The tree is built after start-up has seeded the blackboard: show what it holds.
    std::vector<std::string> entries;
    for (const auto & key : config.blackboard->getKeys()) {
      std::string entry(key);
      std::string text;
      if (
        config.blackboard->getEntry(entry)->value.isString() &&
        config.blackboard->get<std::string>(entry, text)) {
        entry += "=" + text;
      }
      entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end());
    std::string joined;
    for (const auto & entry : entries) {
      joined += (joined.empty() ? "" : ",") + entry;
    }
    LOG_INFO("TaskModeScript blackboard: {}", joined);
  }

  static BT::PortsList providedPorts()
  {
    return {BT::InputPort<int>("task_mode"), BT::OutputPort<int>("status_code")};
  }

  BT::NodeStatus onStart() override
  {
    const auto mode = getInput<int>("task_mode");
    if (!mode) {
      throw BT::RuntimeError("TaskModeScript: no task_mode: ", mode.error());
    }
    mode_ = static_cast<TestTaskMode>(mode.value());
    started_ = std::chrono::steady_clock::now();
    switch (mode_) {
      case TestTaskMode::kSucceeds:
        return BT::NodeStatus::SUCCESS;
      case TestTaskMode::kFailsWith777:
        setOutput("status_code", 777);
        return BT::NodeStatus::FAILURE;
      case TestTaskMode::kSucceedsWith555:
        setOutput("status_code", 555);
        return BT::NodeStatus::SUCCESS;
      case TestTaskMode::kFailsKeepingCode:
        return BT::NodeStatus::FAILURE;
      case TestTaskMode::kThrows:
        throw std::runtime_error("simulated fault in TaskModeScript");
      case TestTaskMode::kWritesTextStatusCode:
        config().blackboard->set<std::string>(
          vantrelo_protocol::fixed_names::kStatusCodeKey, "not a number");
        return BT::NodeStatus::SUCCESS;
      default:
        return BT::NodeStatus::RUNNING;
    }
  }

  BT::NodeStatus onRunning() override
  {
    if (
      mode_ == TestTaskMode::kSlowSucceedsWith556 &&
      std::chrono::steady_clock::now() - started_ >= std::chrono::milliseconds(1500)) {
      setOutput("status_code", 556);
      const auto target =
        config().blackboard->get<vantrelo_protocol::msg::TrashInfo>("aim_trash_info");
      LOG_INFO(
        "TaskModeScript finished with aim class_id {}", static_cast<unsigned>(target.class_id));
      return BT::NodeStatus::SUCCESS;
    }
    return BT::NodeStatus::RUNNING;
  }

  // A halt at shutdown may still need the node (to stop the arm, say).
  void onHalted() override
  {
    const bool node_held = config().blackboard->getEntry("vantrelo_arm_bt_shared_node") != nullptr;
    LOG_INFO("TaskModeScript halted {} the node on the blackboard", node_held ? "with" : "without");
  }

private:
  TestTaskMode mode_ = TestTaskMode::kRunsUntilHalted;
  std::chrono::steady_clock::time_point started_;
};

template <int SignalNumber>
class RaiseSignalOnBuild : public BT::SyncActionNode
{
public:
  RaiseSignalOnBuild(const std::string & name, const BT::NodeConfig & config)
  : BT::SyncActionNode(name, config)
  {
    // To the process, as a signal from outside comes (raise() would aim it
    // at this thread alone, which holds it). The node shuts down on another
    // thread: wait for it, so init() surely ends on a shut-down context.
    kill(getpid(), SignalNumber);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (rclcpp::ok() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  static BT::PortsList providedPorts() { return {}; }

  BT::NodeStatus tick() override { return BT::NodeStatus::SUCCESS; }
};

// ROS 2 shut down by another thread while the tree is built, as the node's
// stop-signal watcher does; built once that shutdown (its callbacks too) is over.
class ShutdownOnBuild : public BT::SyncActionNode
{
public:
  ShutdownOnBuild(const std::string & name, const BT::NodeConfig & config)
  : BT::SyncActionNode(name, config)
  {
    std::thread([] { rclcpp::shutdown(nullptr, "ShutdownOnBuild"); }).join();
  }

  static BT::PortsList providedPorts() { return {}; }

  BT::NodeStatus tick() override { return BT::NodeStatus::SUCCESS; }
};

}  // namespace

BT_REGISTER_NODES(factory)
{
  factory.registerNodeType<TaskModeScript>("TaskModeScript");
  factory.registerNodeType<RaiseSignalOnBuild<SIGINT>>("RaiseSigintOnBuild");
  factory.registerNodeType<RaiseSignalOnBuild<SIGTERM>>("RaiseSigtermOnBuild");
  factory.registerNodeType<ShutdownOnBuild>("ShutdownOnBuild");
}

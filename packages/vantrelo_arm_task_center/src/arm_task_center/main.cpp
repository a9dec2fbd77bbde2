// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Process entry of the arm task center: init ROS 2, build and initialise the
// node, serve it on an 8-thread executor until SIGINT, SIGTERM or SIGHUP. A
// signal during start-up is a normal stop as well. The robot starts it through
// the `arm_task_center` program (start_stage.cpp), which holds the stop
// signals while this program's libraries load.
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <rclcpp/rclcpp.hpp>
#include <utility>

#include "rosout_arguments.hpp"
#include "rosout_log.hpp"
#include "standard_streams.hpp"
#include "stop_signals.hpp"
#include "task_threads.hpp"
#include "vantrelo_arm_task_center/arm_task_center.hpp"

namespace
{

// A task still ending at shutdown (its tree is halted) gets this long to
// report before the process exits.
constexpr std::chrono::milliseconds kTaskEndGrace{2000};

int StopNormally(
  std::optional<vantrelo_arm::RosoutLog> & rosout,
  std::shared_ptr<rclcpp::executors::MultiThreadedExecutor> executor,
  std::shared_ptr<vantrelo_arm::ArmTaskCenter> node)
{
  rosout.reset();
  rclcpp::shutdown(nullptr, "user called rclcpp::shutdown()");
  executor.reset();
  node.reset();
  vantrelo_arm::TaskThreads::WaitAllFinished(kTaskEndGrace);
  return 0;
}

}  // namespace

int main(int argc, char ** argv)
{
  // Started through the start stage, the stop signals are held already; from
  // here on they are in any case, until the watcher takes them.
  vantrelo_arm::HoldStopSignals();
  vantrelo_arm::MakeStandardStreamsSafe();

  // Declared before the node and the executor: it outlives them, so a signal
  // during their teardown is taken (and ignored) rather than ending the process.
  std::optional<vantrelo_arm::StopSignalWatcher> stop_signals;
  std::shared_ptr<vantrelo_arm::ArmTaskCenter> node;
  std::shared_ptr<rclcpp::executors::MultiThreadedExecutor> executor;
  // Lines logged so far (the constructor's among them) are held until this
  // connects them to the node's /rosout; it goes before the node.
  std::optional<vantrelo_arm::RosoutLog> rosout;
  bool initialised = false;
  try {
    // SIGINT and SIGTERM (and SIGHUP) shut the default context down through
    // the watcher, not rclcpp's handlers (see stop_signals.cpp).
    rclcpp::init(argc, argv, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::None);
    initialised = true;
    stop_signals.emplace();
    node = std::make_shared<vantrelo_arm::ArmTaskCenter>();
    rosout.emplace(*node, vantrelo_arm::RosoutLogsEnabled(argc, argv));
    node->init();
    // A signal during init() (the tree-load retries end on it) has shut the
    // context down, and rclcpp refuses an executor on it.
    if (!rclcpp::ok()) {
      return StopNormally(rosout, std::move(executor), std::move(node));
    }
    executor = std::make_shared<rclcpp::executors::MultiThreadedExecutor>(
      rclcpp::ExecutorOptions(), 8, true);
    executor->add_node(node);
  } catch (const std::exception & e) {
    // Whatever a signal's shutdown made fail (a node, an executor created
    // just after it) is part of the stop, not a start-up fault.
    if (initialised && !rclcpp::ok()) {
      return StopNormally(rosout, std::move(executor), std::move(node));
    }
    std::fprintf(stderr, "arm_task_center: start-up failed: %s\n", e.what());
    rosout.reset();
    rclcpp::shutdown();
    node.reset();
    return 1;
  }

  executor->spin();
  return StopNormally(rosout, std::move(executor), std::move(node));
}

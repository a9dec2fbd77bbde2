// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// One benchmark session: a throw-away installation with the one-action test
// tree, the task-center node started on it as a child process, and the ROS
// peer that plays the rest of the robot.
#ifndef BENCH_SESSION_HPP_
#define BENCH_SESSION_HPP_

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <vector>

#include "process_test_support/child_process.hpp"
#include "vantrelo_arm_test_support/ros_peer.hpp"
#include "vantrelo_arm_test_support/task_center_setup.hpp"

namespace task_center_bench
{

class BenchSession
{
public:
  BenchSession();
  ~BenchSession();
  BenchSession(const BenchSession &) = delete;
  BenchSession & operator=(const BenchSession &) = delete;

  // Starts the node and returns once it has loaded its tree and its action
  // server is visible; throws std::runtime_error (with the node's stderr) if not.
  void StartNode();
  // SIGINT, then waits for the exit; a non-zero exit is reported on stderr.
  void StopNode();

  pid_t node_pid() const { return node_pid_; }
  test_support::RosPeer & peer() { return peer_; }
  test_support::ChildProcess & node() { return *node_; }

private:
  test_support::TaskCenterSetup setup_;
  test_support::RosPeer peer_;
  std::unique_ptr<test_support::ChildProcess> node_;
  pid_t node_pid_ = -1;
};

// Value of `--name N` on the command line, or `fallback`; throws
// std::invalid_argument for a value that is no positive integer.
int PositiveIntOption(int argc, char ** argv, const char * name, int fallback);
// Value of `--name 1,10,30` as its numbers, or `fallback`; throws
// std::invalid_argument naming the value when one is no positive integer.
std::vector<int> PositiveIntListOption(
  int argc, char ** argv, const char * name, const std::vector<int> & fallback);
// Whether `--name` is on the command line.
bool FlagOption(int argc, char ** argv, const char * name);

}  // namespace task_center_bench

#endif  // BENCH_SESSION_HPP_

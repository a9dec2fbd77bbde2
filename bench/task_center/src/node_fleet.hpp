// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Many task-center nodes in one domain, each under a namespace of its own
// with its own action, stop, status, exception and detector names and its
// own monitor port, and one client process (this one) holding a peer for
// every node. As root the nodes are spread over network namespaces joined
// by a bridge, the client in one more; otherwise all run on loopback.
#ifndef NODE_FLEET_HPP_
#define NODE_FLEET_HPP_

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "process_test_support/child_process.hpp"
#include "vantrelo_arm_test_support/host_network.hpp"
#include "vantrelo_arm_test_support/ros_peer.hpp"
#include "vantrelo_arm_test_support/task_center_setup.hpp"

namespace task_center_bench
{

// Where the nodes run: built once, for the largest fleet of the run, before
// rclcpp is initialised (the client's participant is made in its host).
class FleetHosts
{
public:
  // Network namespaces when `spread` (needs root), else loopback.
  FleetHosts(bool spread, int max_nodes);
  ~FleetHosts();
  FleetHosts(const FleetHosts &) = delete;
  FleetHosts & operator=(const FleetHosts &) = delete;

  bool spread() const { return network_ != nullptr; }
  int host_count() const { return static_cast<int>(node_hosts_.size()); }
  // Starts node `index` of the fleet (the nodes go round the hosts).
  std::unique_ptr<test_support::ChildProcess> Start(
    int index, const std::string & program, const std::vector<std::string> & args,
    std::map<std::string, std::string> env) const;
  // How the nodes are placed, for the table's heading.
  std::string Describe(int nodes) const;

private:
  std::unique_ptr<test_support::HostNetwork> network_;
  std::vector<std::string> node_hosts_;
};

class NodeFleet
{
public:
  // Makes the peers, then starts `count` nodes at once; Started() is the moment
  // the first was started.
  NodeFleet(const FleetHosts & hosts, int count);
  // SIGINT to every node, then waits for each; a failed exit is reported on stderr.
  ~NodeFleet();
  NodeFleet(const NodeFleet &) = delete;
  NodeFleet & operator=(const NodeFleet &) = delete;

  int size() const { return static_cast<int>(members_.size()); }
  std::chrono::steady_clock::time_point Started() const { return started_; }
  test_support::RosPeer & peer(int index) { return *members_.at(index).peer; }
  test_support::ChildProcess & node(int index) { return *members_.at(index).node; }
  pid_t pid(int index) const { return members_.at(index).node->pid(); }

  // Throws std::runtime_error (with the node's stderr) for a node that has
  // not loaded its tree within `timeout`.
  void WaitUntilLoaded(std::chrono::seconds timeout);

private:
  struct Member
  {
    std::unique_ptr<test_support::TaskCenterSetup> setup;
    std::unique_ptr<test_support::RosPeer> peer;
    std::unique_ptr<test_support::ChildProcess> node;
  };
  std::vector<Member> members_;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace task_center_bench

#endif  // NODE_FLEET_HPP_

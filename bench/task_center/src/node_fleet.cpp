// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "node_fleet.hpp"

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

namespace task_center_bench
{

namespace
{

using namespace std::chrono_literals;

// Cyclone's unicast discovery (HostNetwork's configuration) probes participant
// indices 0..9 of every host: at most ten participants a host.
constexpr int kNodesPerHost = 8;
// The node's monitor port when none is given is the same for every node.
constexpr int kFirstMonitorPort = 17400;
constexpr const char * kStatusTopic = "/vantrelo_arm/task_center_status";

std::string Namespace(int index) { return "/tc" + std::to_string(index); }

// The names of node `index`, as its peer uses them.
test_support::PeerNames NamesOf(int index)
{
  const std::string ns = Namespace(index);
  test_support::PeerNames names;
  names.node = "arm_task_center_peer_" + std::to_string(index);
  names.action = ns + "/arm_task_center";
  names.exception_service = ns + "/exception_handle";
  names.exception_topic = ns + "/exception_report";
  names.stop_topic = ns + "/stop";
  names.object_topics = {ns + "/objects_a", ns + "/objects_b"};
  return names;
}

void SetNames(test_support::TaskCenterSetup & setup, int index)
{
  const auto names = NamesOf(index);
  auto & params = setup.params();
  params["arm_task_center_action"] = names.action;
  params["exception_handle_service"] = names.exception_service;
  params["exception_handle_topic"] = names.exception_topic;
  params["arm_stop_topic"] = names.stop_topic;
  params["objects_detect_topics"] =
    "[" + names.object_topics[0] + ", " + names.object_topics[1] + "]";
  params["monitor_port"] = std::to_string(kFirstMonitorPort + index);
}

// On loopback every participant of the fleet is on this host: the stacks'
// own loopback set-ups bound them (compat's unicast discovery to 31
// participants a domain), so both stacks get the same unicast one sized for
// the fleet. rmw_cyclonedds_cpp refuses a configuration of interfaces beside
// ROS_LOCALHOST_ONLY=1, hence 0.
void UseLoopbackFor(int participants)
{
  const std::string config =
    "<CycloneDDS xmlns=\"https://cdds.io/config\"><Domain Id=\"any\"><General><Interfaces>"
    "<NetworkInterface address=\"127.0.0.1\"/></Interfaces><AllowMulticast>false"
    "</AllowMulticast></General><Discovery><ParticipantIndex>auto</ParticipantIndex>"
    "<MaxAutoParticipantIndex>" +
    std::to_string(participants) +
    "</MaxAutoParticipantIndex><Peers><Peer address=\"127.0.0.1\"/></Peers></Discovery>"
    "</Domain></CycloneDDS>";
  setenv("ROS_LOCALHOST_ONLY", "0", 1);
  setenv("CYCLONEDDS_URI", config.c_str(), 1);
}

}  // namespace

FleetHosts::FleetHosts(bool spread, int max_nodes)
{
  if (!spread) {
    // The caller's own Cyclone configuration stands.
    const char * uri = std::getenv("CYCLONEDDS_URI");
    if (uri == nullptr || *uri == '\0') {
      // The nodes, the client and some room for a slow exit of the last fleet's.
      UseLoopbackFor(max_nodes + 10);
    }
    return;
  }
  std::vector<std::string> names{"client"};
  const int host_count = (max_nodes + kNodesPerHost - 1) / kNodesPerHost;
  for (int i = 1; i <= host_count; ++i) {
    node_hosts_.push_back("nodes" + std::to_string(i));
    names.push_back(node_hosts_.back());
  }
  network_ = std::make_unique<test_support::HostNetwork>(names);
  network_->Enter("client");
  for (const auto & [key, value] : network_->DdsEnvironment("client")) {
    setenv(key.c_str(), value.c_str(), 1);
  }
}

FleetHosts::~FleetHosts() = default;

std::unique_ptr<test_support::ChildProcess> FleetHosts::Start(
  int index, const std::string & program, const std::vector<std::string> & args,
  std::map<std::string, std::string> env) const
{
  if (!network_) {
    return std::make_unique<test_support::ChildProcess>(program, args, env);
  }
  const std::string & host = node_hosts_[static_cast<std::size_t>(index) % node_hosts_.size()];
  env.merge(network_->DdsEnvironment(host));
  return network_->Start(host, program, args, env);
}

std::string FleetHosts::Describe(int nodes) const
{
  if (!network_) {
    return "all on loopback";
  }
  const int used = std::min(nodes, host_count());
  return std::to_string(used) + " network namespace" + (used == 1 ? "" : "s") +
         " for the nodes, one for the client, joined by a bridge (" +
         network_->host("client").address + "/24 and up)";
}

NodeFleet::NodeFleet(const FleetHosts & hosts, int count)
{
  for (int i = 0; i < count; ++i) {
    Member member;
    member.setup = std::make_unique<test_support::TaskCenterSetup>();
    SetNames(*member.setup, i);
    member.peer = std::make_unique<test_support::RosPeer>(NamesOf(i));
    members_.push_back(std::move(member));
  }
  started_ = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    Member & member = members_[static_cast<std::size_t>(i)];
    auto env = member.setup->Environment();
    // The node as deployed logs at info; debug lines would measure the log sink.
    env["SPDLOG_LEVEL"] = "info";
    const std::vector<std::string> args = member.setup->NodeArguments(
      {"-r", "__ns:=" + Namespace(i), "-r",
       std::string(kStatusTopic) + ":=" + Namespace(i) + "/task_center_status"});
    member.node = hosts.Start(i, NODE_EXECUTABLE, args, env);
  }
}

NodeFleet::~NodeFleet()
{
  for (auto & member : members_) {
    if (member.node) {
      member.node->Signal(SIGINT);
    }
  }
  for (std::size_t i = 0; i < members_.size(); ++i) {
    auto & node = members_[i].node;
    if (!node) {
      continue;
    }
    const auto status = node->WaitExit(10s);
    if (status != std::optional<int>(0)) {
      std::fprintf(
        stderr, "arm_task_center %s exited with %s; stderr:\n%s\n",
        Namespace(static_cast<int>(i)).c_str(),
        status ? std::to_string(*status).c_str() : "no exit within 10 s", node->Stderr().c_str());
    }
  }
  // The peers go before rclcpp is shut down, the nodes' processes are gone.
  members_.clear();
}

void NodeFleet::WaitUntilLoaded(std::chrono::seconds timeout)
{
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (std::size_t i = 0; i < members_.size(); ++i) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
    auto & node = *members_[i].node;
    if (!node.WaitForLineContaining("load BehaviorTree success!", std::max(left, 0ms))) {
      throw std::runtime_error(
        "arm_task_center " + Namespace(static_cast<int>(i)) + " did not load its tree within " +
        std::to_string(timeout.count()) + " s; stderr:\n" + node.Stderr());
    }
  }
}

}  // namespace task_center_bench

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Goal round trip and stop latency of the task-center node across a bridge:
// the node in one network namespace, the client and detector (this program)
// in another, first on a clean link, then with 20 % of the frames dropped.
// Needs root (network namespaces); prints why and exits 1 otherwise.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <random>
#include <rclcpp/rclcpp.hpp>
#include <string>
#include <thread>
#include <vector>

#include "bench_session.hpp"
#include "figure_table.hpp"
#include "latency_stats.hpp"
#include "vantrelo_arm_test_support/host_network.hpp"
#include "vantrelo_arm_test_support/ros_peer.hpp"
#include "vantrelo_arm_test_support/task_center_setup.hpp"

using namespace std::chrono_literals;
using task_center_bench::Fixed;
using test_support::HostNetwork;

namespace
{

// TaskModeScript: immediate failure with a status code that asks for no
// exception handling; a task that runs until the node halts it.
constexpr int32_t kImmediateFailureMode = 2;
constexpr int32_t kRunUntilHaltedMode = 8;
constexpr int kLossPercent = 20;

std::vector<std::chrono::nanoseconds> GoalRoundTrips(
  test_support::RosPeer & peer, test_support::ChildProcess & node, int goals)
{
  std::vector<std::chrono::nanoseconds> times;
  const std::size_t finished_before = node.LinesContaining("Finished executing arm task").size();
  for (int i = 0; i < goals; ++i) {
    const auto sent = std::chrono::steady_clock::now();
    const auto outcome = peer.SendGoal(kImmediateFailureMode, 1, 30s);
    const auto done = std::chrono::steady_clock::now();
    if (!outcome.accepted || !outcome.result_received) {
      throw std::runtime_error("goal " + std::to_string(i) + " got no result within 30 s");
    }
    times.push_back(done - sent);
    // The next goal is sent once the node is free again.
    if (!node.WaitForCount("Finished executing arm task", finished_before + i + 1, 5s)) {
      throw std::runtime_error("the node did not end run " + std::to_string(i));
    }
  }
  return times;
}

// Clears the detection and waits until no "Stop" has come for 500 ms.
void ClearDetection(test_support::RosPeer & peer)
{
  std::size_t seen = peer.StopMessages().size();
  auto quiet_since = std::chrono::steady_clock::now();
  const auto give_up = quiet_since + 20s;
  while (std::chrono::steady_clock::now() - quiet_since < 500ms) {
    if (std::chrono::steady_clock::now() > give_up) {
      throw std::runtime_error("\"Stop\" went on for 20 s after the detection was cleared");
    }
    peer.PublishObjects(0, {});
    std::this_thread::sleep_for(100ms);
    const std::size_t now_seen = peer.StopMessages().size();
    if (now_seen != seen) {
      seen = now_seen;
      quiet_since = std::chrono::steady_clock::now();
    }
  }
}

// From the first detection at 0.5 m (sent again every 100 ms, as a detector
// does) to the first "Stop"; a random pause spreads it over the monitor's cycle.
std::vector<std::chrono::nanoseconds> StopLatencies(test_support::RosPeer & peer, int trials)
{
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> pause_ms(0, 150);
  std::vector<std::chrono::nanoseconds> latencies;
  for (int trial = 0; trial < trials; ++trial) {
    ClearDetection(peer);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
    peer.ClearRecords();
    const auto published = std::chrono::steady_clock::now();
    auto next_publish = published;
    while (peer.StopMessages().empty()) {
      const auto now = std::chrono::steady_clock::now();
      if (now - published > 5s) {
        throw std::runtime_error("no \"Stop\" within 5 s (trial " + std::to_string(trial) + ")");
      }
      if (now >= next_publish) {
        peer.PublishObjects(0, {{0.3, 0.4}});
        next_publish += 100ms;
      }
      std::this_thread::sleep_for(1ms);
    }
    latencies.push_back(peer.StopMessages().front().at - published);
  }
  ClearDetection(peer);
  return latencies;
}

void AddRow(
  task_center_bench::FigureTable & table, const std::string & figure,
  const std::vector<std::chrono::nanoseconds> & samples)
{
  const auto s = task_center_bench::Summarize(samples);
  table.AddRow(
    {figure, std::to_string(s.count), Fixed(s.min_ms, 2), Fixed(s.median_ms, 2), Fixed(s.p90_ms, 2),
     Fixed(s.p99_ms, 2), Fixed(s.max_ms, 2)});
}

}  // namespace

int main(int argc, char ** argv)
{
  const std::string unavailable = HostNetwork::Unavailable();
  if (!unavailable.empty()) {
    std::fprintf(stderr, "cross_host_latency: cannot build the hosts: %s\n", unavailable.c_str());
    return 1;
  }
  int status = 0;
  try {
    const int goals = task_center_bench::PositiveIntOption(argc, argv, "--goals", 100);
    const int trials = task_center_bench::PositiveIntOption(argc, argv, "--trials", 20);
    HostNetwork network({"node", "client"});
    network.Enter("client");
    for (const auto & [key, value] : network.DdsEnvironment("client")) {
      setenv(key.c_str(), value.c_str(), 1);
    }
    // No ROS signal handlers: the network's own remove the namespaces on SIGINT.
    rclcpp::init(argc, argv, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::None);
    {
      test_support::TaskCenterSetup setup;
      test_support::RosPeer peer;
      auto env = setup.Environment();
      env["SPDLOG_LEVEL"] = "info";
      env.merge(network.DdsEnvironment("node"));
      auto node = network.Start("node", NODE_EXECUTABLE, setup.NodeArguments(), env);
      if (!node->WaitForLineContaining("load BehaviorTree success!", 15s)) {
        throw std::runtime_error("the node did not start: " + node->Stderr());
      }
      if (!peer.WaitForActionServer(30s)) {
        throw std::runtime_error("the node's action server was not discovered across the bridge");
      }
      GoalRoundTrips(peer, *node, 5);
      const auto clean_trips = GoalRoundTrips(peer, *node, goals);
      network.Lose(kLossPercent);
      const auto lossy_trips = GoalRoundTrips(peer, *node, goals);
      network.Restore();

      if (!peer.SendGoalAsync(kRunUntilHaltedMode, 1, 30s)) {
        throw std::runtime_error("the long-running goal was not accepted");
      }
      if (!node->WaitForLineContaining("Start executing arm task", 5s)) {
        throw std::runtime_error("the long-running task did not start");
      }
      const auto clean_stops = StopLatencies(peer, trials);
      network.Lose(kLossPercent);
      const auto lossy_stops = StopLatencies(peer, trials);
      network.Restore();
      node->Signal(SIGINT);
      node->WaitExit(5s);

      std::printf(
        "Across a bridge between two network namespaces (veth, unicast discovery); loss: "
        "nftables numgen drop of %d %% of the frames forwarded, both directions\n",
        kLossPercent);
      task_center_bench::FigureTable table({"figure", "n", "min", "median", "p90", "p99", "max"});
      AddRow(table, "goal round trip, ms, clean link", clean_trips);
      AddRow(table, "goal round trip, ms, 20 % loss", lossy_trips);
      AddRow(table, "stop latency, ms, clean link", clean_stops);
      AddRow(table, "stop latency, ms, 20 % loss", lossy_stops);
      table.Print();
    }
  } catch (const std::exception & e) {
    std::fprintf(stderr, "cross_host_latency: %s\n", e.what());
    status = 1;
  }
  if (rclcpp::ok()) {
    rclcpp::shutdown();
  }
  return status;
}

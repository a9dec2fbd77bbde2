// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Stop latency of the task-center node: from publishing a detection of a near
// object during a running task to the first "Stop" on the stop topic.
#include <chrono>
#include <cstdio>
#include <exception>
#include <random>
#include <rclcpp/rclcpp.hpp>
#include <thread>
#include <vector>

#include "bench_session.hpp"
#include "figure_table.hpp"
#include "latency_stats.hpp"

using namespace std::chrono_literals;
using task_center_bench::Fixed;

namespace
{

// TaskModeScript: runs until the node halts the tree at shutdown.
constexpr int32_t kRunForeverMode = 8;
// Longer than the monitor's cycle plus delivery: no "Stop" for this long
// means the monitor has seen the cleared detection.
constexpr auto kQuietPeriod = 500ms;
constexpr auto kStopTimeout = 3s;

std::size_t StopCount(test_support::RosPeer & peer) { return peer.StopMessages().size(); }

// Clears both detector topics and waits until no "Stop" has arrived for kQuietPeriod.
void ClearDetection(test_support::RosPeer & peer)
{
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  peer.PublishObjects(0, {});
  peer.PublishObjects(1, {});
  std::size_t seen = StopCount(peer);
  auto quiet_since = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - quiet_since < kQuietPeriod) {
    if (std::chrono::steady_clock::now() > give_up) {
      throw std::runtime_error(
        "\"Stop\" messages went on for 10 s after the detection was cleared");
    }
    std::this_thread::sleep_for(10ms);
    const std::size_t now_seen = StopCount(peer);
    if (now_seen != seen) {
      seen = now_seen;
      quiet_since = std::chrono::steady_clock::now();
    }
  }
}

}  // namespace

int main(int argc, char ** argv)
{
  rclcpp::init(argc, argv);
  int status = 0;
  try {
    const int trials = task_center_bench::PositiveIntOption(argc, argv, "--trials", 20);
    task_center_bench::BenchSession session;
    auto & peer = session.peer();
    session.StartNode();
    if (!peer.SendGoalAsync(kRunForeverMode, 1, 5s)) {
      throw std::runtime_error("the long-running goal was not accepted");
    }
    if (!session.node().WaitForLineContaining("Start executing arm task", 5s)) {
      throw std::runtime_error("the long-running task did not start");
    }

    // A random pause before each detection spreads it over the monitor's cycle.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pause_ms(0, 150);
    std::vector<std::chrono::nanoseconds> latencies;
    for (int trial = 0; trial < trials && rclcpp::ok(); ++trial) {
      ClearDetection(peer);
      std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
      peer.ClearRecords();
      const std::size_t topic = static_cast<std::size_t>(trial % 2);
      const auto published = test_support::Clock::now();
      peer.PublishObjects(topic, {{0.3, 0.4}});
      const auto deadline = published + kStopTimeout;
      std::vector<test_support::Stamped> stops;
      while ((stops = peer.StopMessages()).empty()) {
        if (test_support::Clock::now() > deadline) {
          throw std::runtime_error(
            "no \"Stop\" within 3 s of a detection at 0.5 m (trial " + std::to_string(trial) + ")");
        }
        std::this_thread::sleep_for(1ms);
      }
      if (stops.front().text != "Stop") {
        throw std::runtime_error(
          "stop topic carried '" + stops.front().text + "', expected \"Stop\"");
      }
      latencies.push_back(stops.front().at - published);
    }
    ClearDetection(peer);
    session.StopNode();

    const auto s = task_center_bench::Summarize(latencies);
    std::printf(
      "Stop latency, near detection -> first \"Stop\" (task running; %zu trials, both topics)\n",
      s.count);
    task_center_bench::FigureTable table({"figure", "min", "median", "max"});
    table.AddRow(
      {"stop latency, ms", Fixed(s.min_ms, 1), Fixed(s.median_ms, 1), Fixed(s.max_ms, 1)});
    table.Print();
  } catch (const std::exception & e) {
    std::fprintf(stderr, "stop_latency: %s\n", e.what());
    status = 1;
  }
  rclcpp::shutdown();
  return status;
}

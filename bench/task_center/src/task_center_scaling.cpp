// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// How the cost of the task center grows with the graph: N nodes in one
// domain, each under its own namespace, for several N. Per N: the time until
// one client has matched every action server, each node's idle CPU and
// memory while its detectors send at 10 Hz, and the goal round trip when
// every node gets a goal at once.
//   task_center_scaling [--nodes 1,10,30] [--seconds 5] [--rounds 10] [--loopback]
// As root the nodes are spread over network namespaces joined by a bridge
// (--loopback: all on loopback all the same).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <numeric>
#include <rclcpp/rclcpp.hpp>
#include <string>
#include <thread>
#include <vector>

#include "bench_session.hpp"
#include "detector_feeder.hpp"
#include "figure_table.hpp"
#include "fleet_measures.hpp"
#include "latency_stats.hpp"
#include "node_fleet.hpp"

using namespace std::chrono_literals;
using task_center_bench::Fixed;

namespace
{

// Each limit covers a whole fleet, not one node: WaitUntilLoaded turns its timeout into a single
// deadline shared by all nodes. The load limit only starts to run once discovery has been
// measured.
constexpr auto kDiscoveryTimeout = 60s;
constexpr auto kLoadTimeout = 60s;

// The results for one fleet size, which become one column of the table. Both summaries are in
// milliseconds; discovery is converted to seconds only when printed.
struct FleetFigures
{
  int nodes = 0;
  task_center_bench::LatencySummary discovery;
  // The means are built up by adding and the maxima by comparing, so all four figures must start
  // at zero.
  double cpu_mean_percent = 0.0;
  double cpu_max_percent = 0.0;
  double rss_mean_mib = 0.0;
  double rss_max_mib = 0.0;
  task_center_bench::LatencySummary round_trip;
  int failed_goals = 0;
};

// VmRSS counts in units of 1024 bytes, so 51200 gives 50.0 MiB.
double MiB(int64_t kib) { return static_cast<double>(kib) / 1024.0; }

// Runs one fleet from start to exit. The fleet is local, so its destructor has interrupted the
// nodes and waited for them by the time the caller gets the figures. Any step that throws ends the
// measurement without partial figures.
FleetFigures Measure(
  const task_center_bench::FleetHosts & hosts, int nodes, std::chrono::seconds window, int rounds)
{
  FleetFigures figures;
  figures.nodes = nodes;
  task_center_bench::NodeFleet fleet(hosts, nodes);
  // Discovery is timed before waiting for the trees to load; the other order would add the loading
  // wait to the time at which matches are noticed.
  figures.discovery =
    task_center_bench::Summarize(task_center_bench::DiscoveryTimes(fleet, kDiscoveryTimeout));
  fleet.WaitUntilLoaded(kLoadTimeout);

  // Borrowed pointers: the fleet owns the peers and outlives the feeder that uses them.
  std::vector<test_support::RosPeer *> peers;
  for (int i = 0; i < nodes; ++i) {
    peers.push_back(&fleet.peer(i));
  }
  {
    // The feeder lives only in this block, so it exists for the whole idle window and is destroyed
    // before the round trips are timed.
    task_center_bench::FarObjectFeeder feeder(peers);
    const auto usage = task_center_bench::IdleUsage(fleet, window);
    for (const auto & node : usage) {
      // Adding each node's share gives the mean without a second pass: two nodes at 0.4 and 0.8
      // percent add 0.2 and 0.4, giving a mean of 0.6 and a maximum of 0.8.
      figures.cpu_mean_percent += node.cpu_percent / nodes;
      figures.cpu_max_percent = std::max(figures.cpu_max_percent, node.cpu_percent);
      figures.rss_mean_mib += MiB(node.rss_kib) / nodes;
      figures.rss_max_mib = std::max(figures.rss_max_mib, MiB(node.rss_max_kib));
    }
  }
  const auto trips = task_center_bench::AllAtOnceRoundTrips(fleet, rounds);
  // Summarize throws for an empty set, so a fleet without a single timed goal ends the run instead
  // of showing zeros.
  figures.round_trip = task_center_bench::Summarize(trips.times);
  figures.failed_goals = trips.failed;
  return figures;
}

// Called after each fleet, so the figures of earlier sizes are already out if a later fleet fails.
// Ten nodes give names such as scaling_10_nodes_discovery_s.
void PrintFigures(const FleetFigures & f)
{
  const std::string prefix = "scaling_" + std::to_string(f.nodes) + "_nodes_";
  // The slowest node decides when all servers are matched, hence the maximum: 2500 ms is printed
  // as 2.5.
  task_center_bench::PrintFigure(prefix + "discovery_s", f.discovery.max_ms / 1000.0);
  task_center_bench::PrintFigure(prefix + "idle_cpu_mean_percent", f.cpu_mean_percent);
  task_center_bench::PrintFigure(prefix + "idle_cpu_max_percent", f.cpu_max_percent);
  task_center_bench::PrintFigure(prefix + "vmrss_mean_mib", f.rss_mean_mib);
  task_center_bench::PrintFigure(prefix + "vmrss_max_mib", f.rss_max_mib);
  task_center_bench::PrintFigure(prefix + "goal_round_trip_median_ms", f.round_trip.median_ms);
  task_center_bench::PrintFigure(prefix + "goal_round_trip_p99_ms", f.round_trip.p99_ms);
}

void PrintTable(const std::vector<FleetFigures> & all)
{
  std::vector<std::string> header{"figure"};
  for (const auto & f : all) {
    header.push_back("N = " + std::to_string(f.nodes));
  }
  task_center_bench::FigureTable table(header);
  // The cell parameter is generic because every lambda passed in has its own type. Each row gets
  // its name plus one cell per fleet, matching the header's width and order.
  auto row = [&](const std::string & name, auto cell) {
    std::vector<std::string> cells{name};
    for (const auto & f : all) {
      cells.push_back(cell(f));
    }
    table.AddRow(cells);
  };
  row("discovery, every action server matched, s", [](const FleetFigures & f) {
    return Fixed(f.discovery.max_ms / 1000.0, 2);
  });
  row("discovery, median node, s", [](const FleetFigures & f) {
    return Fixed(f.discovery.median_ms / 1000.0, 2);
  });
  row("idle CPU per node, mean, % of a core", [](const FleetFigures & f) {
    return Fixed(f.cpu_mean_percent, 3);
  });
  row("idle CPU per node, max, % of a core", [](const FleetFigures & f) {
    return Fixed(f.cpu_max_percent, 3);
  });
  row("idle CPU of all nodes, % of a core", [](const FleetFigures & f) {
    // Multiplying the mean by the node count restores the sum: 30 nodes at 0.4 percent make 12.00.
    // It can pass 100, since the unit is one core.
    return Fixed(f.cpu_mean_percent * f.nodes, 2);
  });
  row("VmRSS per node, mean, MiB", [](const FleetFigures & f) { return Fixed(f.rss_mean_mib, 1); });
  row("VmRSS per node, max, MiB", [](const FleetFigures & f) { return Fixed(f.rss_max_mib, 1); });
  row("goal round trip, all at once, median, ms", [](const FleetFigures & f) {
    return Fixed(f.round_trip.median_ms, 2);
  });
  row("goal round trip, all at once, p99, ms", [](const FleetFigures & f) {
    return Fixed(f.round_trip.p99_ms, 2);
  });
  row("goal round trip, all at once, max, ms", [](const FleetFigures & f) {
    return Fixed(f.round_trip.max_ms, 2);
  });
  row("goals timed (failed)", [](const FleetFigures & f) {
    return std::to_string(f.round_trip.count) + " (" + std::to_string(f.failed_goals) + ")";
  });
  table.Print();
}

}  // namespace

int main(int argc, char ** argv)
{
  int status = 0;
  // Set only after rclcpp::init returns, so a bad option or a failed host set-up does not lead to
  // a shutdown of something never started.
  bool initialised = false;
  try {
    const auto counts =
      task_center_bench::PositiveIntListOption(argc, argv, "--nodes", {1, 10, 30});
    const std::chrono::seconds window(
      task_center_bench::PositiveIntOption(argc, argv, "--seconds", 5));
    const int rounds = task_center_bench::PositiveIntOption(argc, argv, "--rounds", 10);
    const bool spread = geteuid() == 0 && !task_center_bench::FlagOption(argc, argv, "--loopback");
    const int largest = *std::max_element(counts.begin(), counts.end());
    // Must come before rclcpp::init, because it sets the middleware's environment variables and
    // may move this process into the client's namespace. It is sized once for the largest fleet:
    // 30 nodes at 8 per host need 4 hosts.
    task_center_bench::FleetHosts hosts(spread, largest);
    // As root, no ROS signal handlers: the network's own remove the namespaces.
    rclcpp::init(
      argc, argv, rclcpp::InitOptions(),
      spread ? rclcpp::SignalHandlerOptions::None : rclcpp::SignalHandlerOptions::All);
    initialised = true;

    std::vector<FleetFigures> all;
    for (const int nodes : counts) {
      std::printf("N = %d: %s\n", nodes, hosts.Describe(nodes).c_str());
      // Flushed so that the heading shows before a long measurement even when stdout is a pipe.
      std::fflush(stdout);
      all.push_back(Measure(hosts, nodes, window, rounds));
      PrintFigures(all.back());
      // The nodes' participants are gone before the next fleet takes their names.
      std::this_thread::sleep_for(1s);
    }
    std::printf(
      "\nTask-center nodes in one domain, nproc %ld: discovery from starting the nodes until one "
      "client has matched every action server; idle over %" PRId64
      " s with 2 detector topics a node at "
      "10 Hz (threads' run time, schedstat); goal round trip (immediate failure) with one goal "
      "to every node at once, %d rounds after one warm-up\n",
      sysconf(_SC_NPROCESSORS_ONLN), static_cast<int64_t>(window.count()), rounds);
    PrintTable(all);
  } catch (const std::exception & e) {
    std::fprintf(stderr, "task_center_scaling: %s\n", e.what());
    status = 1;
  }
  // A signal handler may already have shut the context down, in which case ok() is false and a
  // second shutdown is skipped.
  if (initialised && rclcpp::ok()) {
    rclcpp::shutdown();
  }
  return status;
}

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// What a fleet of task-center nodes costs: how long until the client has
// matched every action server, each node's idle CPU and memory, and the goal
// round trip when every node gets a goal at the same moment.
#ifndef FLEET_MEASURES_HPP_
#define FLEET_MEASURES_HPP_

#include <chrono>
#include <cstdint>
#include <vector>

#include "node_fleet.hpp"

namespace task_center_bench
{

// Per node, from the fleet's start to the moment the client matched its
// action server. Throws std::runtime_error naming the nodes still unmatched
// after `timeout`.
std::vector<std::chrono::nanoseconds> DiscoveryTimes(
  NodeFleet & fleet, std::chrono::seconds timeout);

struct NodeIdleUsage
{
  double cpu_percent = 0.0;  // of one core, the threads' run time
  int64_t rss_kib = 0;       // VmRSS at the end of the window
  int64_t rss_max_kib = 0;   // the largest VmRSS sampled, once a second
};

// Every node over `window` after a short settling time, while the detector
// topics carry a far object at 10 Hz (the caller feeds them).
std::vector<NodeIdleUsage> IdleUsage(NodeFleet & fleet, std::chrono::seconds window);

struct RoundTripRounds
{
  std::vector<std::chrono::nanoseconds> times;  // every goal of every round
  int failed = 0;                               // rejected, or not the expected result
};

// `rounds` times: one goal to every node at the same moment (one thread per
// node), each timed from sending to holding its result; the next round waits
// until every node has ended its run. One warm-up round is not counted.
RoundTripRounds AllAtOnceRoundTrips(NodeFleet & fleet, int rounds);

}  // namespace task_center_bench

#endif  // FLEET_MEASURES_HPP_

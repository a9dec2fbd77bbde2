// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "fleet_measures.hpp"

#include <algorithm>
#include <optional>
#include <rclcpp/rclcpp.hpp>
#include <stdexcept>
#include <string>
#include <thread>

#include "process_usage.hpp"

namespace task_center_bench
{

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Measures an already started fleet in three ways: polling for action servers, sampling the
// processes over a window, and sending goals from parallel threads. Each function blocks its
// caller until done. Discovery and idle results are indexed by node, while round-trip times are
// pooled and leave failed goals out. Successive rounds are kept apart by counting the line each
// node logs at the end of a run.
constexpr auto kSettle = 2s;
// TaskModeScript: immediate failure with status code 777, which is not in
// "exception_handle_errornum" (no exception request).
constexpr int32_t kImmediateFailureMode = 2;
constexpr int32_t kImmediateFailureCode = 777;
constexpr auto kGoalTimeout = 10s;
// Time for every sending thread to be waiting before the common moment.
constexpr auto kStartAhead = 20ms;
constexpr const char * kRunEnded = "Finished executing arm task";

}  // namespace

std::vector<std::chrono::nanoseconds> DiscoveryTimes(
  NodeFleet & fleet, std::chrono::seconds timeout)
{
  std::vector<std::optional<std::chrono::nanoseconds>> matched(fleet.size());
  int left = fleet.size();
  const auto give_up = fleet.Started() + timeout;
  while (left > 0) {
    for (int i = 0; i < fleet.size(); ++i) {
      // A matched node is not asked again, so its time is that of the first sighting, later than
      // the real match by up to one sweep plus the 1 ms sleep.
      if (!matched[i] && fleet.peer(i).ActionServerIsReady()) {
        matched[i] = Clock::now() - fleet.Started();
        --left;
      }
    }
    // Leaving before the deadline check means a last match found just after the deadline still
    // counts.
    if (left == 0) {
      break;
    }
    // A ROS shutdown ends the wait with the same exception, even before the timeout.
    if (Clock::now() > give_up || !rclcpp::ok()) {
      std::string missing;
      for (int i = 0; i < fleet.size(); ++i) {
        missing += matched[i] ? "" : " " + std::to_string(i);
      }
      throw std::runtime_error(
        std::to_string(left) + " of " + std::to_string(fleet.size()) +
        " action servers not matched within " + std::to_string(timeout.count()) + " s (nodes" +
        missing + ")");
    }
    std::this_thread::sleep_for(1ms);
  }
  std::vector<std::chrono::nanoseconds> times;
  for (const auto & time : matched) {
    times.push_back(*time);
  }
  return times;
}

std::vector<NodeIdleUsage> IdleUsage(NodeFleet & fleet, std::chrono::seconds window)
{
  std::this_thread::sleep_for(kSettle);
  std::vector<ProcessSample> first;
  std::vector<NodeIdleUsage> usage(fleet.size());
  for (int i = 0; i < fleet.size(); ++i) {
    first.push_back(SampleProcess(fleet.pid(i)));
    usage[i].rss_max_kib = first.back().rss_kib;
  }
  const auto began = Clock::now();
  std::vector<ProcessSample> last = first;
  for (auto s = 1s; s <= window && rclcpp::ok(); s += 1s) {
    // Deadlines count from one start time, so the time spent sampling the fleet does not add up
    // over the window.
    std::this_thread::sleep_until(began + s);
    for (int i = 0; i < fleet.size(); ++i) {
      last[i] = SampleProcess(fleet.pid(i));
      usage[i].rss_max_kib = std::max(usage[i].rss_max_kib, last[i].rss_kib);
    }
  }
  for (int i = 0; i < fleet.size(); ++i) {
    usage[i].cpu_percent = CpuPercent(first[i], last[i]);
    usage[i].rss_kib = last[i].rss_kib;
  }
  return usage;
}

namespace
{

// One goal to every node at the same moment; appends the round trips.
void OneRound(NodeFleet & fleet, RoundTripRounds & into)
{
  // Counted before sending, so lines from earlier runs cannot satisfy the wait below: with 3
  // already logged, it waits for the 4th.
  std::vector<std::size_t> ended_before;
  for (int i = 0; i < fleet.size(); ++i) {
    ended_before.push_back(fleet.node(i).LinesContaining(kRunEnded).size());
  }
  std::vector<std::optional<std::chrono::nanoseconds>> times(fleet.size());
  // Threads write neighbouring elements at the same time. That is a data race with
  // std::vector<bool>, which packs its elements into shared bits, but not with char.
  std::vector<char> accepted(fleet.size(), 0);
  std::vector<std::thread> senders;
  const auto moment = Clock::now() + kStartAhead;
  for (int i = 0; i < fleet.size(); ++i) {
    senders.emplace_back([&fleet, &times, &accepted, i, moment] {
      std::this_thread::sleep_until(moment);
      const auto sent = Clock::now();
      const auto outcome = fleet.peer(i).SendGoal(kImmediateFailureMode, 1, kGoalTimeout);
      accepted[i] = outcome.accepted;
      // Only the expected failure is timed; a rejection, a timeout, a success or another code
      // leaves the entry empty and is counted as failed.
      if (
        outcome.accepted && outcome.result_received && !outcome.success &&
        outcome.status_code == kImmediateFailureCode) {
        times[i] = Clock::now() - sent;
      }
    });
  }
  // Joining every thread first makes their writes visible here without a lock, and no thread is
  // still running if the loop below throws.
  for (auto & sender : senders) {
    sender.join();
  }
  for (int i = 0; i < fleet.size(); ++i) {
    if (times[i]) {
      into.times.push_back(*times[i]);
    } else {
      ++into.failed;
    }
    // A goal sent before the node has ended its run would be rejected as busy.
    if (accepted[i] && !fleet.node(i).WaitForCount(kRunEnded, ended_before[i] + 1, kGoalTimeout)) {
      throw std::runtime_error(
        "node " + std::to_string(i) + " did not end its run within " +
        std::to_string(kGoalTimeout.count()) + " s");
    }
  }
}

}  // namespace

RoundTripRounds AllAtOnceRoundTrips(NodeFleet & fleet, int rounds)
{
  RoundTripRounds warm_up;
  // The warm-up's times and failures are dropped, but a node that does not end its run still
  // throws out of here.
  OneRound(fleet, warm_up);
  RoundTripRounds measured;
  for (int round = 0; round < rounds && rclcpp::ok(); ++round) {
    OneRound(fleet, measured);
  }
  return measured;
}

}  // namespace task_center_bench

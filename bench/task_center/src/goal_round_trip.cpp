// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Goal round trip of the task-center node: from sending a goal to holding its
// result, for a tree of one action that fails at once with a status code that
// asks for no exception handling.
#include <chrono>
#include <cstdio>
#include <exception>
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

// TaskModeScript: immediate failure with status code 777, which is not in
// "exception_handle_errornum".
constexpr int32_t kImmediateFailureMode = 2;
constexpr int32_t kImmediateFailureCode = 777;
constexpr int kWarmUpGoals = 5;
// A goal sent right after the previous result may still find the node busy.
constexpr int kMaxAttemptsPerGoal = 50;

struct RoundTrips
{
  std::vector<std::chrono::nanoseconds> times;
  int rejected = 0;
  int unexpected = 0;
};

RoundTrips Run(test_support::RosPeer & peer, int goals)
{
  RoundTrips trips;
  for (int i = 0; i < goals && rclcpp::ok(); ++i) {
    for (int attempt = 0;; ++attempt) {
      if (attempt == kMaxAttemptsPerGoal) {
        throw std::runtime_error(
          "goal " + std::to_string(i) + " rejected " + std::to_string(kMaxAttemptsPerGoal) +
          " times in a row");
      }
      const auto sent = std::chrono::steady_clock::now();
      const test_support::GoalOutcome outcome = peer.SendGoal(kImmediateFailureMode, 1, 5s);
      const auto done = std::chrono::steady_clock::now();
      if (!outcome.accepted) {
        ++trips.rejected;
        std::this_thread::sleep_for(1ms);
        continue;
      }
      if (!outcome.result_received) {
        throw std::runtime_error("no result for goal " + std::to_string(i) + " within 5 s");
      }
      if (outcome.success || outcome.status_code != kImmediateFailureCode) {
        ++trips.unexpected;
      }
      trips.times.push_back(done - sent);
      break;
    }
  }
  return trips;
}

}  // namespace

int main(int argc, char ** argv)
{
  rclcpp::init(argc, argv);
  int status = 0;
  try {
    const int goals = task_center_bench::PositiveIntOption(argc, argv, "--goals", 100);
    task_center_bench::BenchSession session;
    session.StartNode();
    Run(session.peer(), kWarmUpGoals);
    const RoundTrips trips = Run(session.peer(), goals);
    session.StopNode();

    const auto s = task_center_bench::Summarize(trips.times);
    std::printf(
      "Goal round trip, send -> result (one immediate action; %zu goals after %d warm-up)\n",
      s.count, kWarmUpGoals);
    task_center_bench::FigureTable table({"figure", "min", "median", "p90", "p99", "max"});
    table.AddRow(
      {"round trip, ms", Fixed(s.min_ms, 2), Fixed(s.median_ms, 2), Fixed(s.p90_ms, 2),
       Fixed(s.p99_ms, 2), Fixed(s.max_ms, 2)});
    table.Print();
    std::printf(
      "goals rejected as busy (re-sent): %d; results other than failure/%d: %d\n", trips.rejected,
      kImmediateFailureCode, trips.unexpected);
    task_center_bench::PrintFigure("goal_round_trip_median_ms", s.median_ms);
    task_center_bench::PrintFigure("goal_round_trip_p99_ms", s.p99_ms);
  } catch (const std::exception & e) {
    std::fprintf(stderr, "goal_round_trip: %s\n", e.what());
    status = 1;
  }
  rclcpp::shutdown();
  return status;
}

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Goal round trip between two processes: this program starts a copy of itself as the action
// server, then sends goals one after the other and measures, per goal, the time from sending
// to the goal response (accepted) and to the result. The server finishes every goal from a
// task thread of its own, as the arm task center does.
//
//   action_round_trip [goals=200]
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "process_test_support/child_process.hpp"
#include "rclcpp/rclcpp.hpp"
#include "rclcpp_action/rclcpp_action.hpp"
#include "rclcpp_action_bench/action/ping.hpp"

namespace
{

using Ping = rclcpp_action_bench::action::Ping;
using Clock = std::chrono::steady_clock;

// Server and client must use the same name, or wait_for_action_server runs into its timeout.
constexpr const char * kActionName = "/bench/action_round_trip";
// Sent ahead of the measured goals and left out of the figures, so first-use costs do not count.
constexpr int kWarmUpGoals = 10;

int serve(int argc, char ** argv)
{
  rclcpp::init(argc, argv);
  auto node = std::make_shared<rclcpp::Node>("action_round_trip_server");
  // The three callbacks accept every goal, accept every cancel request and start the execution of
  // an accepted goal.
  auto server = rclcpp_action::create_server<Ping>(
    node, kActionName,
    [](const rclcpp_action::GoalUUID &, std::shared_ptr<const Ping::Goal>) {
      return rclcpp_action::GoalResponse::ACCEPT_AND_EXECUTE;
    },
    [](std::shared_ptr<rclcpp_action::ServerGoalHandle<Ping>>) {
      return rclcpp_action::CancelResponse::ACCEPT;
    },
    [](std::shared_ptr<rclcpp_action::ServerGoalHandle<Ping>> goal_handle) {
      // The thread holds its own reference to the goal handle, which therefore outlives the
      // callback, and the executor thread is free again at once. Being detached, it is never
      // joined; it ends after succeed() has delivered the result.
      std::thread([goal_handle]() {
        auto result = std::make_shared<Ping::Result>();
        result->sequence = goal_handle->get_goal()->sequence;
        result->payload = goal_handle->get_goal()->payload;
        goal_handle->succeed(result);
      }).detach();
    });
  rclcpp::executors::MultiThreadedExecutor executor(rclcpp::ExecutorOptions(), 8);
  executor.add_node(node);
  executor.spin();
  rclcpp::shutdown();
  return 0;
}

struct Percentiles
{
  double median_us;
  double p99_us;
  double max_us;
};

// Sorts its own copy and rounds the index down. With 200 samples the median is element 99 (0.5 *
// 199 = 99.5), the p99 element 197 and the maximum element 199. The list must not be empty; main()
// ensures this by rejecting goal counts below 1.
Percentiles percentiles(std::vector<double> samples)
{
  std::sort(samples.begin(), samples.end());
  const auto at = [&samples](double fraction) {
    const size_t index = static_cast<size_t>(fraction * static_cast<double>(samples.size() - 1));
    return samples[index];
  };
  return {at(0.5), at(0.99), samples.back()};
}

void stop_server(test_support::ChildProcess & server)
{
  server.Signal(SIGTERM);
  // An empty result means no exit within 5 s, whereas exit code 0 still counts as an exit. The
  // wait after SIGKILL collects the killed process.
  if (!server.WaitExit(std::chrono::seconds(5))) {
    server.Signal(SIGKILL);
    server.WaitExit(std::chrono::seconds(5));
  }
}

int measure(int argc, char ** argv, int goals)
{
  // /proc/self/exe names the running binary whatever argv[0] or the working directory is. The
  // --serve argument makes main() take the server path.
  test_support::ChildProcess server("/proc/self/exe", {"--serve"});
  rclcpp::init(argc, argv);
  auto node = std::make_shared<rclcpp::Node>("action_round_trip_client");
  auto client = rclcpp_action::create_client<Ping>(node, kActionName);
  rclcpp::executors::MultiThreadedExecutor executor(rclcpp::ExecutorOptions(), 4);
  executor.add_node(node);
  // Responses and results are handled on the executor's threads, because the main thread blocks on
  // the futures below.
  std::thread spinner([&executor]() { executor.spin(); });

  int status = 0;
  if (!client->wait_for_action_server(std::chrono::seconds(20))) {
    std::fprintf(stderr, "the action server did not appear within 20 s\n");
    // Only recorded, not returned: the loop and the report are skipped, but the clean-up at the
    // end must still join the spinner and stop the server.
    status = 1;
  }

  std::vector<double> accepted_us;
  std::vector<double> result_us;
  for (int i = 0; status == 0 && i < kWarmUpGoals + goals; ++i) {
    // A promise can be set only once, so each goal gets a new pair. The callbacks share ownership,
    // so one that runs after the loop has given up still finds a valid promise.
    auto accepted_at = std::make_shared<std::promise<Clock::time_point>>();
    auto result_at = std::make_shared<std::promise<Clock::time_point>>();
    rclcpp_action::Client<Ping>::SendGoalOptions options;
    options.goal_response_callback = [accepted_at](auto) { accepted_at->set_value(Clock::now()); };
    options.result_callback = [result_at](const auto &) { result_at->set_value(Clock::now()); };
    Ping::Goal goal;
    goal.sequence = static_cast<uint64_t>(i);
    goal.payload = "round trip " + std::to_string(i);

    // Taken before async_send_goal, so the cost of sending is part of both times.
    const auto sent_at = Clock::now();
    auto goal_future = client->async_send_goal(goal, options);
    auto accepted_future = accepted_at->get_future();
    auto result_future = result_at->get_future();
    // The result is awaited first. If that times out, || skips goal_future.get(), which could
    // otherwise block without limit; a null goal handle means the server rejected the goal.
    if (
      result_future.wait_for(std::chrono::seconds(10)) != std::future_status::ready ||
      !goal_future.get()) {
      std::fprintf(stderr, "goal %d got no result within 10 s\n", i);
      status = 1;
      break;
    }
    if (i < kWarmUpGoals) {
      continue;
    }
    // Both times count from the same send, so the result time includes the acceptance time. The
    // callbacks took the time stamps, so the main thread's wake-up delay does not enter the
    // figures.
    const auto micros = [sent_at](Clock::time_point at) {
      return std::chrono::duration<double, std::micro>(at - sent_at).count();
    };
    accepted_us.push_back(micros(accepted_future.get()));
    result_us.push_back(micros(result_future.get()));
  }

  if (status == 0) {
    const Percentiles accepted = percentiles(accepted_us);
    const Percentiles result = percentiles(result_us);
    std::printf(
      "action goal round trip, two processes, %d goals (after %d warm-up goals)\n", goals,
      kWarmUpGoals);
    std::printf(
      "  send -> accepted: median %8.1f us   p99 %8.1f us   max %8.1f us\n", accepted.median_us,
      accepted.p99_us, accepted.max_us);
    std::printf(
      "  send -> result:   median %8.1f us   p99 %8.1f us   max %8.1f us\n", result.median_us,
      result.p99_us, result.max_us);
    // For scripts (bench/compare): `figure <name> <value>`.
    std::printf(
      "figure action_accepted_median_us %.6g\nfigure action_result_median_us %.6g\n"
      "figure action_result_p99_us %.6g\n",
      accepted.median_us, result.median_us, result.p99_us);
  }

  // The order matters: cancel() makes spin() return, join() then ensures that no callback is
  // running, and only after that are the client, the node and the context released. The server is
  // stopped last, when nothing here talks to it any more.
  executor.cancel();
  spinner.join();
  client.reset();
  node.reset();
  rclcpp::shutdown();
  stop_server(server);
  return status;
}

}  // namespace

int main(int argc, char ** argv)
{
  if (argc > 1 && std::strcmp(argv[1], "--serve") == 0) {
    return serve(argc, argv);
  }
  int goals = 200;
  if (argc > 1) {
    // Text that is not a number becomes 0 and is refused along with negative counts.
    goals = std::atoi(argv[1]);
    if (goals < 1) {
      std::fprintf(stderr, "usage: %s [goals>0], got '%s'\n", argv[0], argv[1]);
      return 2;
    }
  }
  return measure(argc, argv, goals);
}

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The node and its peers on different hosts: the node in one network
// namespace, armctl, a detector and the test's own client in another, joined
// by a bridge that can lose packets, be cut, or lose the node's host.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <rclcpp/rclcpp.hpp>
#include <string>
#include <thread>
#include <vector>

#include "process_test_support/child_process.hpp"
#include "vantrelo_arm_test_support/host_network.hpp"
#include "vantrelo_arm_test_support/ros_peer.hpp"
#include "vantrelo_arm_test_support/task_center_setup.hpp"

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::HostNetwork;

namespace
{

// TaskModeScript outcomes the tests use.
constexpr auto kImmediateFailureMode = test_support::TestTaskMode::kFailsWith777;
constexpr int32_t kImmediateFailureCode = 777;
constexpr auto kSlowSuccessMode = test_support::TestTaskMode::kSlowSucceedsWith556;
constexpr auto kRunUntilHaltedMode = test_support::TestTaskMode::kRunsUntilHalted;

constexpr const char * kNodeHost = "node";
constexpr const char * kClientHost = "client";

// Built by main before ROS starts; the test process runs in the client host.
std::unique_ptr<HostNetwork> network;
// Why this machine cannot have the hosts (the tests skip), or why building them failed.
// Set by main before any test runs and read only by the tests.
std::string network_unavailable;  // NOLINT(runtime/string)
std::string network_error;        // NOLINT(runtime/string)

class AcrossHosts : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!network_unavailable.empty()) {
      GTEST_SKIP() << "no hosts to run on: " << network_unavailable;
    }
    ASSERT_TRUE(network) << "building the hosts failed: " << network_error;
    network->Restore();
    armctl_ = test_support::InstalledArmctl();
    ASSERT_FALSE(armctl_.empty())
      << "armctl not found below AMENT_PREFIX_PATH (build vantrelo_arm_tools, source setup.bash)";
    peer_ = std::make_unique<test_support::RosPeer>();
    auto env = setup_.Environment();
    env.merge(network->DdsEnvironment(kNodeHost));
    node_ = network->Start(kNodeHost, NODE_EXECUTABLE, setup_.NodeArguments(), env);
    ASSERT_TRUE(node_->WaitForLineContaining("load BehaviorTree success!", 15s)) << node_->Stderr();
    ASSERT_TRUE(peer_->WaitForActionServer(30s)) << "the node's action server was not discovered";
  }

  void TearDown() override
  {
    if (!network) {
      return;
    }
    network->Restore();
    if (HasFailure() && node_) {
      std::cerr << "---- node stderr:\n"
                << node_->Stderr() << "---- node stdout (last 40 lines):\n";
      const auto lines = node_->StdoutLines();
      for (std::size_t i = lines.size() > 40 ? lines.size() - 40 : 0; i < lines.size(); ++i) {
        std::cerr << lines[i] << "\n";
      }
    }
    if (node_) {
      node_->Signal(SIGINT);
      EXPECT_EQ(node_->WaitExit(5s), std::optional<int>(0)) << node_->Stderr();
    }
    node_.reset();
    peer_.reset();
  }

  // armctl in the client host, with the client's network.
  std::unique_ptr<ChildProcess> Armctl(const std::vector<std::string> & args) const
  {
    return network->Start(kClientHost, armctl_, args, network->DdsEnvironment(kClientHost));
  }

  std::unique_ptr<ChildProcess> SendGoal(
    test_support::TestTaskMode task_mode, int timeout_seconds) const
  {
    return Armctl(
      {"send-goal", "--action", "/test/arm_task_center", "--task-mode",
       test_support::ModeArgument(task_mode), "--class-id", "3", "--wait-server", "20", "--timeout",
       std::to_string(timeout_seconds)});
  }

  // Publishes a detection at 0.5 m on the first detector topic every 100 ms
  // until the first "Stop" arrives; returns how long that took.
  std::optional<std::chrono::milliseconds> TimeToFirstStop(std::chrono::seconds limit)
  {
    peer_->ClearRecords();
    const auto published = std::chrono::steady_clock::now();
    auto next_publish = published;
    while (std::chrono::steady_clock::now() - published < limit) {
      if (std::chrono::steady_clock::now() >= next_publish) {
        peer_->PublishObjects(0, {{0.3, 0.4}});
        next_publish += 100ms;
      }
      const auto stops = peer_->StopMessages();
      if (!stops.empty()) {
        EXPECT_EQ(stops.front().text, "Stop");
        return std::chrono::duration_cast<std::chrono::milliseconds>(stops.front().at - published);
      }
      std::this_thread::sleep_for(1ms);
    }
    return std::nullopt;
  }

  // Clears the detection and waits until the "Stop" messages have ended.
  void ClearDetection()
  {
    std::size_t seen = SIZE_MAX;
    for (int quiet_checks = 0; quiet_checks < 5;) {
      peer_->PublishObjects(0, {});
      std::this_thread::sleep_for(100ms);
      const std::size_t now_seen = peer_->StopMessages().size();
      quiet_checks = now_seen == seen ? quiet_checks + 1 : 0;
      seen = now_seen;
    }
  }

  std::string armctl_;
  test_support::TaskCenterSetup setup_;
  std::unique_ptr<test_support::RosPeer> peer_;
  std::unique_ptr<ChildProcess> node_;
};

bool HasLine(const ChildProcess & process, const std::string & text)
{
  return !process.LinesContaining(text).empty();
}

}  // namespace

TEST_F(AcrossHosts, GoalResultHeartbeatAndStopCrossTheBridge)
{
  auto echo = Armctl({"echo", "--stop-topic", "/test/stop"});
  ASSERT_TRUE(echo->WaitForLineContaining("status false", 15s)) << echo->Stderr();

  auto goal = SendGoal(kSlowSuccessMode, 30);
  ASSERT_TRUE(node_->WaitForLineContaining("Start executing arm task", 25s)) << goal->Stderr();
  auto detector = Armctl(
    {"objects", "--topic", "/test/objects_a", "--object", "0.3,0.4", "--rate", "10", "--duration",
     "0.8", "--wait-subscribers", "1"});
  EXPECT_TRUE(echo->WaitForLineContaining("status true", 5s));
  EXPECT_TRUE(echo->WaitForLineContaining("stop Stop", 5s));

  ASSERT_EQ(goal->WaitExit(30s), std::optional<int>(0)) << goal->Stderr();
  EXPECT_TRUE(HasLine(*goal, "result: status=SUCCEEDED success=true status_code=556"));
  EXPECT_EQ(detector->WaitExit(10s), std::optional<int>(0)) << detector->Stderr();
  EXPECT_TRUE(echo->WaitForCount("status false", 2, 5s)) << "no idle heartbeat after the task";
  echo->Signal(SIGINT);
  EXPECT_EQ(echo->WaitExit(5s), std::optional<int>(0));
}

TEST_F(AcrossHosts, FiftyGoalsAndTheStopGetThroughTwentyPercentLoss)
{
  network->Lose(20);
  for (int i = 0; i < 50; ++i) {
    const auto outcome = peer_->SendGoal(kImmediateFailureMode, 1, 30s);
    ASSERT_TRUE(outcome.accepted) << "goal " << i << " not accepted within 30 s";
    ASSERT_TRUE(outcome.result_received) << "goal " << i << " got no result within 30 s";
    EXPECT_EQ(outcome.status_code, kImmediateFailureCode) << "goal " << i;
    // The node is free again once it logged the end of the run.
    ASSERT_TRUE(node_->WaitForCount("Finished executing arm task", i + 1, 5s)) << "goal " << i;
  }
  EXPECT_EQ(node_->LinesContaining("Start executing arm task").size(), 50U);

  ASSERT_TRUE(peer_->SendGoalAsync(kRunUntilHaltedMode, 1, 30s));
  ASSERT_TRUE(node_->WaitForLineContaining("Start executing arm task", 5s));
  // One 100 ms monitor cycle, plus the lost detections the detector sends
  // again and the lost "Stop" samples DDS sends again: far below this.
  for (int trial = 0; trial < 5; ++trial) {
    ClearDetection();
    const auto latency = TimeToFirstStop(3s);
    EXPECT_TRUE(latency) << "no \"Stop\" within 3 s under loss (trial " << trial << ")";
  }
  ClearDetection();
}

TEST_F(AcrossHosts, LinkCutDuringATaskDeliversTheResultOnceItIsBack)
{
  auto goal = SendGoal(kSlowSuccessMode, 40);
  ASSERT_TRUE(goal->WaitForLineContaining("goal accepted", 25s)) << goal->Stderr();
  network->Cut(kClientHost);
  const auto cut_at = std::chrono::steady_clock::now();
  EXPECT_TRUE(node_->WaitForLineContaining("Finished executing arm task", 5s));
  EXPECT_FALSE(goal->WaitExit(0ms)) << "the client ended while it could not hear the node";
  std::this_thread::sleep_until(cut_at + 5s);
  network->Restore();
  const auto restored_at = std::chrono::steady_clock::now();

  ASSERT_EQ(goal->WaitExit(30s), std::optional<int>(0)) << goal->Stderr();
  RecordProperty(
    "result_after_restore_ms",
    static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - restored_at)
                       .count()));
  EXPECT_TRUE(HasLine(*goal, "result: status=SUCCEEDED success=true status_code=556"));
}

TEST_F(AcrossHosts, NodeHostKilledMidTaskIsNoticedInBoundedTime)
{
  // armctl notices the server leave the graph when its lease ends; its
  // --timeout would bound the wait otherwise.
  constexpr int kArmctlTimeout = 15;
  auto goal = SendGoal(kRunUntilHaltedMode, kArmctlTimeout);
  ASSERT_TRUE(node_->WaitForLineContaining("Start executing arm task", 25s)) << goal->Stderr();
  ASSERT_TRUE(goal->WaitForLineContaining("goal accepted", 5s));
  network->Kill(kNodeHost);
  ASSERT_EQ(node_->WaitExit(5s), std::optional<int>(-SIGKILL));
  node_.reset();
  const auto killed_at = std::chrono::steady_clock::now();

  // The client's side forgets the server when the node's participant lease ends.
  while (peer_->ActionServerIsReady() &&
         std::chrono::steady_clock::now() - killed_at < HostNetwork::kLeaseDuration + 5s) {
    std::this_thread::sleep_for(50ms);
  }
  RecordProperty(
    "server_gone_after_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - killed_at)
                                               .count()));
  EXPECT_FALSE(peer_->ActionServerIsReady())
    << "the action server still counted as present "
    << std::chrono::duration_cast<std::chrono::seconds>(HostNetwork::kLeaseDuration + 5s).count()
    << " s after its host died";

  EXPECT_EQ(goal->WaitExit(std::chrono::seconds(kArmctlTimeout + 5)), std::optional<int>(1))
    << "armctl did not give up within its --timeout";
  EXPECT_NE(
    goal->Stderr().find("action server /test/arm_task_center left the ROS graph"),
    std::string::npos)
    << goal->Stderr();
}

int main(int argc, char ** argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  network_unavailable = HostNetwork::Unavailable();
  if (network_unavailable.empty()) {
    try {
      network = std::make_unique<HostNetwork>(std::vector<std::string>{kNodeHost, kClientHost});
      network->Enter(kClientHost);
      for (const auto & [key, value] : network->DdsEnvironment(kClientHost)) {
        setenv(key.c_str(), value.c_str(), 1);
      }
    } catch (const std::exception & e) {
      network.reset();
      network_error = e.what();
    }
  }
  rclcpp::init(argc, argv, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::None);
  const int result = RUN_ALL_TESTS();
  rclcpp::shutdown();
  network.reset();
  return result;
}

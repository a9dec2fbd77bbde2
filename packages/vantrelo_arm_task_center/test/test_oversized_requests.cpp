// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A peer on the domain sends the running node a set_parameters request of
// about 100 MB and a few of 2 MB: the node neither holds nor decodes them, logs
// them once, and serves the goal sent alongside. With compat's default DDS
// configuration and with deploy/cyclonedds.xml (the one the README gives for
// genuine stacks).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "vantrelo_arm_test_support/node_process_test.hpp"

using namespace std::chrono_literals;
using test_support::ChildProcess;

namespace
{

constexpr const char * kService = "/vantrelo_arm_task_center/set_parameters";

// A field of /proc/PID/status in kB ("VmRSS", "VmHWM"); -1 when unreadable.
long StatusKib(pid_t pid, const std::string & field)  // NOLINT(runtime/int)
{
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) {
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
  }
  return -1;
}

// Lines of `text` containing every one of `parts`.
std::size_t LinesWith(const std::string & text, const std::vector<std::string> & parts)
{
  std::size_t count = 0;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) {
      end = text.size();
    }
    const std::string line = text.substr(begin, end - begin);
    bool all = true;
    for (const auto & part : parts) {
      all = all && line.find(part) != std::string::npos;
    }
    count += all ? 1 : 0;
    begin = end + 1;
  }
  return count;
}

bool WaitForStderr(
  const ChildProcess & process, const std::vector<std::string> & parts,
  std::chrono::milliseconds timeout)
{
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (LinesWith(process.Stderr(), parts) == 0) {
    if (std::chrono::steady_clock::now() >= end) {
      return false;
    }
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

struct ConfigurationCase
{
  const char * name;
  // The node's CYCLONEDDS_URI; empty: compat's default configuration.
  std::string uri;
};

class OversizedRequests : public test_support::NodeProcessTest,
                          public ::testing::WithParamInterface<ConfigurationCase>
{
protected:
  // Genuine rclcpp has no limit of its own: there only the Cyclone configuration bounds it.
  static bool Genuine() { return std::getenv("ROS_DISTRO") != nullptr; }

  void StartNodeWith(const std::string & uri)
  {
    auto env = setup_.Environment();
    if (!uri.empty()) {
      env["CYCLONEDDS_URI"] = uri;
      env["ROS_LOCALHOST_ONLY"] = "";
    }
    node_ = std::make_unique<ChildProcess>(NODE_EXECUTABLE, setup_.NodeArguments(), env);
    ASSERT_TRUE(node_->WaitForLineContaining("load BehaviorTree success!", 15s)) << node_->Stderr();
    ASSERT_TRUE(peer_.WaitForActionServer(15s));
  }

  // The sending peer's Cyclone must not bound what it writes: loopback, no MaxSampleSize.
  std::string UnboundedPeerConfiguration() const
  {
    const std::string path = setup_.root() + "/unbounded_peer.xml";
    std::ofstream(path)
      << "<CycloneDDS xmlns=\"https://cdds.io/config\"><Domain Id=\"any\">"
         "<General><Interfaces><NetworkInterface address=\"127.0.0.1\"/></Interfaces>"
         "<AllowMulticast>false</AllowMulticast></General>"
         "<Discovery><ParticipantIndex>auto</ParticipantIndex>"
         "<MaxAutoParticipantIndex>30</MaxAutoParticipantIndex>"
         "<Peers><Peer address=\"127.0.0.1\"/></Peers></Discovery>"
         "</Domain></CycloneDDS>";
    return "file://" + path;
  }
};

}  // namespace

TEST_P(OversizedRequests, AreDroppedWithOneWarningWhileAGoalIsServed)
{
  if (GetParam().uri.empty() && Genuine()) {
    GTEST_SKIP() << "genuine rclcpp has no default limit: see the deploy/cyclonedds.xml case";
  }
  peer_.ServeExceptionHandling(true, 0ms);
  ASSERT_NO_FATAL_FAILURE(StartNodeWith(GetParam().uri));
  // Let start-up settle, so the figures below are the requests' alone.
  std::this_thread::sleep_for(500ms);
  const long rss_before = StatusKib(node_->pid(), "VmRSS");   // NOLINT(runtime/int)
  const long peak_before = StatusKib(node_->pid(), "VmHWM");  // NOLINT(runtime/int)
  ASSERT_GT(rss_before, 0);

  // 1 M strings of 100 B (about 105 MB), then three of 20,000 (about 2.1 MB):
  // above Cyclone's limit and above the parameter services' own.
  ChildProcess sender(
    SENDER_EXECUTABLE, {kService, "1000000x100", "20000x100", "20000x100", "20000x100"},
    {{"CYCLONEDDS_URI", UnboundedPeerConfiguration()}, {"ROS_LOCALHOST_ONLY", ""}});
  ASSERT_TRUE(sender.WaitForLineContaining("sent 4 requests", 15s)) << sender.Stderr();
  const test_support::GoalOutcome outcome = peer_.SendGoal(1, 7, 15s);
  EXPECT_TRUE(outcome.accepted);
  EXPECT_TRUE(outcome.result_received);
  EXPECT_TRUE(outcome.success);

  // Cyclone drops the large one at its first fragment and says so once.
  EXPECT_TRUE(WaitForStderr(*node_, {"dropping oversize (", "> 4194304)", "set_parameters"}, 10s))
    << node_->Stderr();
  if (!Genuine()) {
    // The parameter service refuses the others before copying them: one line, the rest counted.
    const std::vector<std::string> ours{
      "[WARN]", "dropped a request of ",
      " bytes on service '" + std::string(kService) +
        "': above the limit of 1048576 bytes for its type"};
    EXPECT_TRUE(WaitForStderr(*node_, ours, 10s)) << node_->Stderr();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(LinesWith(node_->Stderr(), ours), 1U) << node_->Stderr();
  }

  const long rss_after = StatusKib(node_->pid(), "VmRSS");   // NOLINT(runtime/int)
  const long peak_after = StatusKib(node_->pid(), "VmHWM");  // NOLINT(runtime/int)
  std::cout << "node VmRSS " << rss_before << " -> " << rss_after << " kB, VmHWM " << peak_before
            << " -> " << peak_after << " kB\n";
  EXPECT_LT(rss_after - rss_before, 50 * 1024);
  EXPECT_LT(peak_after - peak_before, 50 * 1024);

  sender.Signal(SIGINT);
  EXPECT_TRUE(sender.WaitExit(5s).has_value());
}

INSTANTIATE_TEST_SUITE_P(
  Configurations, OversizedRequests,
  ::testing::Values(
    ConfigurationCase{"CompatDefaults", ""},
    ConfigurationCase{"DeployedConfiguration", "file://" DEPLOYED_CYCLONEDDS_CONFIG}),
  [](const auto & info) { return std::string(info.param.name); });

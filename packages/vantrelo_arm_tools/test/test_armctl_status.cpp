// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// armctl status against a stand-in task center in the test (parameters, heartbeat, action
// server, exception service, detectors, a ZeroMQ-greeting monitor port), and with it absent;
// and from a stand-in's statuses on /diagnostics.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "armctl_run.hpp"
#include "diagnostic_msgs/msg/diagnostic_array.hpp"
#include "process_test_support/child_process.hpp"
#include "rclcpp/rclcpp.hpp"
#include "rclcpp_action/rclcpp_action.hpp"
#include "ros_test_fixture.hpp"
#include "std_msgs/msg/bool.hpp"
#include "vantrelo_protocol/action/arm_task_decision.hpp"
#include "vantrelo_protocol/fixed_names.hpp"
#include "vantrelo_protocol/msg/object_list.hpp"
#include "vantrelo_protocol/srv/exception_handle_srv.hpp"

namespace vantrelo_arm_tools
{
namespace test
{
namespace
{

using namespace std::chrono_literals;
using ArmTaskDecision = vantrelo_protocol::action::ArmTaskDecision;
using ObjectList = vantrelo_protocol::msg::ObjectList;
namespace fixed_names = vantrelo_protocol::fixed_names;

// A loopback TCP port that greets every connection as a ZeroMQ socket does.
class GreetingPort
{
public:
  // The zeroed address leaves the port at 0, so the kernel picks a free one at bind and
  // getsockname reads it back for port(). Listening starts before the accept thread does, so a
  // client that connects as soon as the constructor returns is queued and not refused.
  GreetingPort()
  {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length);
    port_ = ntohs(address.sin_port);
    ::listen(fd_, 4);
    thread_ = std::thread([this] {
      const unsigned char greeting[10] = {0xFF, 0, 0, 0, 0, 0, 0, 0, 1, 0x7F};
      for (;;) {
        const int client = ::accept(fd_, nullptr, nullptr);
        // A negative descriptor ends the loop, and so does a client accepted after stop_ was set;
        // that client is closed first so its descriptor does not leak.
        if (client < 0 || stop_) {
          if (client >= 0) {
            ::close(client);
          }
          return;
        }
        (void)::send(client, greeting, sizeof(greeting), MSG_NOSIGNAL);
        ::close(client);
      }
    });
  }
  ~GreetingPort()
  {
    // Set before the shutdown wakes the blocked accept, so the thread finds the flag already up
    // when it returns from the call.
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    // Destroying a std::thread that is still joinable would terminate the test process, and the
    // loop uses fd_ and stop_ until it returns.
    thread_.join();
  }
  int port() const { return port_; }

private:
  int fd_{-1};
  int port_{0};
  // Atomic because the destructor writes it while the accept thread reads it.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Plays the task center for armctl with two nodes: center_ carries the parameters, heartbeat,
// front detector and action server, while the inherited node_ carries the exception service and
// the optional rear detector.
class StatusTest : public RosTest
{
protected:
  // The stand-in task center; `rear_detector` adds a publisher on the second detector topic.
  void start_task_center(bool rear_detector)
  {
    // A fresh prefix for each call keeps these names apart from those of other tests on the same
    // ROS graph. The names stay in fields because the tests build their expected output from them.
    const std::string prefix = "/" + unique_name("status");
    action_ = prefix + "/action";
    service_ = prefix + "/exception_handle";
    front_ = prefix + "/front";
    rear_ = prefix + "/rear";
    center_ = std::make_shared<rclcpp::Node>(unique_name("center"));
    // armctl is given just the node's name, yet its output must show these unique names, so the
    // parameters are where it can learn them.
    center_->declare_parameter(fixed_names::kActionParameter, action_);
    center_->declare_parameter(fixed_names::kExceptionServiceParameter, service_);
    // Both topics are listed even when rear_detector is false; that mismatch is what makes the
    // rear topic count as missing.
    center_->declare_parameter(
      fixed_names::kObjectTopicsParameter, std::vector<std::string>{front_, rear_});
    auto heartbeat =
      center_->create_publisher<std_msgs::msg::Bool>(fixed_names::kHeartbeatTopic, 10);
    auto front = center_->create_publisher<ObjectList>(front_, 10);
    keep_.push_back(heartbeat);
    keep_.push_back(front);
    // One beat each 500 ms gives the "2.0 Hz" that the all-well test expects. The lambda holds its
    // own reference to the publisher.
    keep_.push_back(center_->create_wall_timer(500ms, [heartbeat] {
      std_msgs::msg::Bool alive;
      alive.data = true;
      heartbeat->publish(alive);
    }));
    keep_.push_back(center_->create_wall_timer(100ms, [front] { front->publish(ObjectList()); }));
    // Goals and cancels are rejected because the status check needs the server to be there, not to
    // do work.
    keep_.push_back(rclcpp_action::create_server<ArmTaskDecision>(
      center_, action_,
      [](const rclcpp_action::GoalUUID &, std::shared_ptr<const ArmTaskDecision::Goal>) {
        return rclcpp_action::GoalResponse::REJECT;
      },
      [](std::shared_ptr<rclcpp_action::ServerGoalHandle<ArmTaskDecision>>) {
        return rclcpp_action::CancelResponse::REJECT;
      },
      [](std::shared_ptr<rclcpp_action::ServerGoalHandle<ArmTaskDecision>>) {}));
    keep_.push_back(node_->create_service<vantrelo_protocol::srv::ExceptionHandleSrv>(
      service_, [](
                  std::shared_ptr<vantrelo_protocol::srv::ExceptionHandleSrv::Request>,
                  std::shared_ptr<vantrelo_protocol::srv::ExceptionHandleSrv::Response>) {}));
    // This publisher never sends, which yields "1 publisher, 0 messages": a silent detector still
    // counts as present.
    if (rear_detector) {
      keep_.push_back(node_->create_publisher<ObjectList>(rear_, 10));
    }
    spin_center_ = std::make_unique<BackgroundSpin>(center_, 2);
    start_spinning();
  }

  // Takes things down in the reverse order of their making: the spinner that runs the callbacks,
  // then the publishers, timers and servers, then their node, and the base fixture last because
  // node_ belongs to it.
  void TearDown() override
  {
    spin_center_.reset();
    keep_.clear();
    center_.reset();
    RosTest::TearDown();
  }

  // Runs armctl with a 2.5 s measuring window, long enough for about five beats at 2 Hz and 25
  // front detector messages at 10 Hz. The 30 s is the limit handed to run_armctl.
  ArmctlOutcome status(int monitor_port, const std::string & node_name)
  {
    return run_armctl(
      {"status", "--node", node_name, "--window", "2.5", "--monitor-port",
       std::to_string(monitor_port)},
      30s);
  }

  rclcpp::Node::SharedPtr center_;
  std::unique_ptr<BackgroundSpin> spin_center_;
  // Holds publishers, timers and servers of unrelated types as void pointers; each shared_ptr
  // keeps its own deleter, so clearing the vector destroys them properly.
  std::vector<std::shared_ptr<void>> keep_;
  std::string action_, service_, front_, rear_;
};

TEST_F(StatusTest, AllWellWhenEverythingIsThere)
{
  GreetingPort monitor;
  start_task_center(true);
  const auto outcome = status(monitor.port(), center_->get_fully_qualified_name());
  EXPECT_EQ(outcome.exit_code, 0) << outcome.error_text;
  const std::vector<std::string> expected_prefixes = {
    "node      " + std::string(center_->get_fully_qualified_name()) + ": present",
    "heartbeat /vantrelo_arm/task_center_status: 2.0 Hz, last true",
    "action    " + action_ + ": server matched",
    "service   " + service_ + ": served",
    "detector  " + front_ + ": 1 publisher, 10.0 Hz",
    "detector  " + rear_ + ": 1 publisher, 0 messages",
    "monitor   127.0.0.1:" + std::to_string(monitor.port()) + ": answering",
    "status: all well"};
  // An assertion, not an expectation, because the loop below indexes lines by the positions of
  // expected_prefixes.
  ASSERT_EQ(outcome.lines.size(), expected_prefixes.size());
  for (size_t i = 0; i < expected_prefixes.size(); ++i) {
    // Index 4 is the front detector's line, so the "10.0 Hz" written in its expected entry is
    // never compared.
    if (i == 4) {
      // A detector's rate is measured: only its shape is fixed.
      EXPECT_EQ(outcome.lines[i].rfind("detector  " + front_ + ": 1 publisher, ", 0), 0u)
        << outcome.lines[i];
      continue;
    }
    EXPECT_EQ(outcome.lines[i], expected_prefixes[i]);
  }
}

TEST_F(StatusTest, NamesWhatIsMissing)
{
  int closed_port;
  {
    // Opening and destroying a GreetingPort yields a port number that was free a moment ago and
    // has no listener left on it.
    GreetingPort monitor;
    closed_port = monitor.port();
  }
  start_task_center(false);
  const auto outcome = status(closed_port, center_->get_fully_qualified_name());
  EXPECT_EQ(outcome.exit_code, 1) << outcome.error_text;
  ASSERT_FALSE(outcome.lines.empty());
  // The last line joins the missing items with "; ", and those that were found, such as the
  // heartbeat and the front detector, must not appear in it.
  EXPECT_EQ(
    outcome.lines.back(), "status: missing publisher on " + rear_ +
                            "; behaviour-tree monitor on 127.0.0.1:" + std::to_string(closed_port));
}

TEST_F(StatusTest, ReportsAnAbsentNode)
{
  const auto outcome = status(1, "/nobody_here");
  EXPECT_EQ(outcome.exit_code, 1) << outcome.error_text;
  ASSERT_FALSE(outcome.lines.empty());
  EXPECT_EQ(outcome.lines.front(), "node      /nobody_here: absent");
  EXPECT_EQ(outcome.lines.back().rfind("status: missing node /nobody_here; heartbeat; ", 0), 0u)
    << outcome.lines.back();
}

using diagnostic_msgs::msg::DiagnosticArray;
using diagnostic_msgs::msg::DiagnosticStatus;

// Builds one status with its key-value pairs in the given order, which the expected output relies
// on. The fixed hardware id reappears in the heading armctl prints.
DiagnosticStatus make_status(
  const std::string & name, uint8_t level, const std::string & message,
  const std::vector<std::pair<std::string, std::string>> & values = {})
{
  DiagnosticStatus status;
  status.name = name;
  status.level = level;
  status.message = message;
  status.hardware_id = "arm-7";
  for (const auto & [key, value] : values) {
    diagnostic_msgs::msg::KeyValue pair;
    pair.key = key;
    pair.value = value;
    status.values.push_back(pair);
  }
  return status;
}

class DiagnosticsStatusTest : public RosTest
{
protected:
  // A stand-in that publishes `array` on /diagnostics five times a second.
  void publish_diagnostics(const DiagnosticArray & array)
  {
    auto publisher = node_->create_publisher<DiagnosticArray>("/diagnostics", 10);
    keep_.push_back(publisher);
    keep_.push_back(
      node_->create_wall_timer(200ms, [publisher, array] { publisher->publish(array); }));
    start_spinning();
  }

  // The spinner is dropped before the timer and publisher it serves, and the base fixture's
  // teardown follows.
  void TearDown() override
  {
    spin_.reset();
    keep_.clear();
    RosTest::TearDown();
  }

  std::vector<std::shared_ptr<void>> keep_;
};

// One row of the parameterised test: the detector status to publish, then the exit code and the
// last output line it must lead to.
struct DiagnosticsCase
{
  const char * name;
  uint8_t detector_level;
  const char * detector_message;
  int exit_code;
  const char * verdict;
};

class DiagnosticsVerdict : public DiagnosticsStatusTest,
                           public ::testing::WithParamInterface<DiagnosticsCase>
{
};

// The published names have the form "node: part", and the output shows just the part under a
// heading for the node. In the AllOk case the verdict stays "all well" although other_node reports
// an ERROR in the same array.
TEST_P(DiagnosticsVerdict, PrintsTheNodesStatusesAndTheirVerdict)
{
  const auto & c = GetParam();
  // A node name: the parameterised test's name has a '/'.
  const std::string center = std::string("center_") + c.name;
  DiagnosticArray array;
  array.status.push_back(make_status(
    center + ": Behavior tree", DiagnosticStatus::OK, "loaded", {{"file", "/share/tree.xml"}}));
  array.status.push_back(make_status(
    center + ": Detector /front", c.detector_level, c.detector_message,
    {{"rate (Hz)", "0.0"}, {"last message age (s)", "3.20"}}));
  // Another node's status in the same array is not this node's.
  array.status.push_back(make_status("other_node: Motor", DiagnosticStatus::ERROR, "hot"));
  publish_diagnostics(array);

  const auto outcome = run_armctl({"status", "--node", "/" + center}, 30s);
  EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.error_text;
  // The whole output is compared, so no graph check lines may appear beside the diagnostics. Level
  // words are padded to six columns.
  const std::vector<std::string> expected = {
    "diagnostics of /" + center + " on /diagnostics (hardware id arm-7):",
    "OK    Behavior tree: loaded",
    "        file: /share/tree.xml",
    std::string(c.detector_level == DiagnosticStatus::OK ? "OK    " : "WARN  ") +
      "Detector /front: " + c.detector_message,
    "        rate (Hz): 0.0",
    "        last message age (s): 3.20",
    c.verdict};
  EXPECT_EQ(outcome.lines, expected);
}

// The case name becomes both the test's suffix and part of the node name, so it must keep to
// characters that are valid in both.
INSTANTIATE_TEST_SUITE_P(
  Levels, DiagnosticsVerdict,
  ::testing::Values(
    DiagnosticsCase{"AllOk", DiagnosticStatus::OK, "10.0 Hz", 0, "status: all well"},
    DiagnosticsCase{
      "StaleDetector", DiagnosticStatus::WARN, "stale: no message for 3.2 s", 1,
      "status: WARN Detector /front"}),
  [](const ::testing::TestParamInfo<DiagnosticsCase> & info) { return info.param.name; });

// The status name matches the requested node, but its "node" value places it under /arm2. armctl
// must therefore not take the statuses as this node's and must fall back to the graph checks,
// whose first line reports the node absent.
TEST_F(DiagnosticsStatusTest, StatusesOfANodeOfTheSameNameElsewhereLeaveTheGraphChecks)
{
  const std::string center = unique_name("center");
  DiagnosticArray array;
  array.status.push_back(
    make_status(center + ": Task", DiagnosticStatus::OK, "idle", {{"node", "/arm2/" + center}}));
  publish_diagnostics(array);

  const auto outcome =
    run_armctl({"status", "--node", "/" + center, "--window", "0.5", "--monitor-port", "1"}, 30s);
  EXPECT_EQ(outcome.exit_code, 1) << outcome.error_text;
  ASSERT_FALSE(outcome.lines.empty());
  EXPECT_EQ(outcome.lines.front(), "node      /" + center + ": absent");
}

}  // namespace
}  // namespace test
}  // namespace vantrelo_arm_tools

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The node's /diagnostics across processes: the array once a second with
// every part's status, a missing tree, a detector going stale and coming
// back, a task running and its outcome, and a monitor port already taken.
// (That a change is published at once, between the seconds, is shown in
// test_diagnostics_on_change, where no timer runs.)
// As root the test and its nodes run in a network of their own, so that the
// node's fixed monitoring port meets no other test's node.
#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <diagnostic_msgs/msg/diagnostic_array.hpp>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <rclcpp/rclcpp.hpp>
#include <string>
#include <thread>
#include <vector>

#include "vantrelo_arm_test_support/node_process_test.hpp"

using namespace std::chrono_literals;
using diagnostic_msgs::msg::DiagnosticArray;
using diagnostic_msgs::msg::DiagnosticStatus;
using test_support::ChildProcess;
using test_support::TaskCenterSetup;
using test_support::TestTaskMode;

namespace
{

// Why the test runs in the host's network: empty when it has one of its own.
const char * g_shared_network_reason = "";

// Moves the calling thread into a new network namespace and brings its loopback interface up.
// Returns an empty string on success, otherwise the error text of the step that failed, which main
// keeps as the reason for a shared network.
const char * EnterPrivateNetwork()
{
  // Creating a network namespace needs privileges; when it is refused, the process simply stays in
  // the network it was in.
  if (::unshare(CLONE_NEWNET) != 0) {
    return std::strerror(errno);
  }
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  ifreq request{};
  // The request was zero-filled, so copying at most IFNAMSIZ - 1 characters leaves the name
  // terminated.
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  // A new namespace starts with loopback down. The chain reads the current flags, adds IFF_UP to
  // them and writes them back, so the other flags survive; the first failing step ends it and
  // leaves its errno.
  const bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                  (request.ifr_flags |= IFF_UP, ::ioctl(fd, SIOCSIFFLAGS, &request) == 0);
  // Taken before the close below, which could overwrite errno.
  const char * problem = up ? "" : std::strerror(errno);
  if (fd >= 0) {
    ::close(fd);
  }
  return problem;
}

constexpr char kPrefix[] = "vantrelo_arm_task_center: ";

// A missing key yields a marker text rather than an empty string, so a failed comparison shows
// which key was absent. The marker is not a number: std::stod on it throws std::invalid_argument.
std::string Value(const DiagnosticStatus & status, const std::string & key)
{
  for (const auto & pair : status.values) {
    if (pair.key == key) {
      return pair.value;
    }
  }
  return "<no key '" + key + "'>";
}

std::string Describe(const DiagnosticStatus & status)
{
  // std::to_string promotes the one-byte level to an integer, so ERROR prints as 2 and not as a
  // control character.
  return status.name + " [" + std::to_string(status.level) + "] " + status.message;
}

// Every array on /diagnostics, as it arrives, on a node of its own.
class DiagnosticsListener
{
public:
  using Clock = std::chrono::steady_clock;
  using Match = std::function<bool(const DiagnosticArray &)>;

  DiagnosticsListener() : node_(std::make_shared<rclcpp::Node>("diagnostics_listener"))
  {
    // The callback runs on the spinner thread while the test thread reads, hence the lock around
    // the list. Arrays are only appended, so an index taken from Count() stays valid for the
    // listener's life.
    subscription_ = node_->create_subscription<DiagnosticArray>(
      "/diagnostics", rclcpp::QoS(10), [this](const DiagnosticArray & array) {
        std::lock_guard<std::mutex> lock(mutex_);
        arrays_.push_back({Clock::now(), array});
        arrived_.notify_all();
      });
    executor_.add_node(node_);
    // Started last, once the subscription exists and the node is in the executor. Each spin_once
    // waits at most 50 ms, so a set stop_ is noticed soon even when no message arrives.
    spinner_ = std::thread([this] {
      while (!stop_ && rclcpp::ok()) {
        executor_.spin_once(50ms);
      }
    });
  }
  ~DiagnosticsListener()
  {
    // The thread must be joined before the members go, because the callback uses the mutex, the
    // condition variable and the list.
    stop_ = true;
    spinner_.join();
  }

  struct Received
  {
    // Arrival time on this side's steady clock, not the message's header stamp, so gaps between
    // arrays are unaffected by wall clock changes.
    Clock::time_point at;
    DiagnosticArray array;
  };

  std::size_t Count() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return arrays_.size();
  }
  std::vector<Received> Arrays() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy, so the caller can walk it without the lock while new arrays keep arriving.
    return arrays_;
  }

  // The first array from index `from` on that `match` accepts.
  std::optional<DiagnosticArray> WaitFor(
    const Match & match, std::chrono::milliseconds timeout, std::size_t from = 0)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    std::optional<DiagnosticArray> found;
    // The predicate runs once before any waiting, so an array that is already here counts, and
    // again on each wake-up, rescanning from `from`. `match` is called with mutex_ held and so
    // must not call Count, Arrays or LastSeen, which would lock it again. On timeout the result
    // stays empty.
    arrived_.wait_for(lock, timeout, [&] {
      for (std::size_t i = from; i < arrays_.size(); ++i) {
        if (match(arrays_[i].array)) {
          found = arrays_[i].array;
          return true;
        }
      }
      return false;
    });
    return found;
  }

  // The first status named `part` (after the node name) with `level` whose
  // message begins with `message`, in an array from index `from` on.
  std::optional<DiagnosticStatus> WaitForStatus(
    const std::string & part, uint8_t level, const std::string & message,
    std::chrono::milliseconds timeout, std::size_t from = 0, const std::string & hardware_id = "")
  {
    std::optional<DiagnosticStatus> found;
    // The array WaitFor returns is dropped; the lambda keeps the matching status in `found`, which
    // stays empty on timeout.
    WaitFor(
      [&](const DiagnosticArray & array) {
        for (const auto & status : array.status) {
          // rfind at position 0 is a prefix test, so an empty `message` accepts any text. An empty
          // `hardware_id` accepts any node, which is ambiguous once two nodes publish the same
          // status names.
          if (
            status.name == std::string(kPrefix) + part && status.level == level &&
            status.message.rfind(message, 0) == 0 &&
            (hardware_id.empty() || status.hardware_id == hardware_id)) {
            found = status;
            return true;
          }
        }
        return false;
      },
      timeout, from);
    return found;
  }

  // The last status named `part` seen so far.
  std::string LastSeen(const std::string & part) const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Walks from the newest array backwards; the tests stream the result into their failure
    // messages to show what was reported instead.
    for (auto it = arrays_.rbegin(); it != arrays_.rend(); ++it) {
      for (const auto & status : it->array.status) {
        if (status.name == std::string(kPrefix) + part) {
          return Describe(status);
        }
      }
    }
    return "nothing for " + part;
  }

private:
  rclcpp::Node::SharedPtr node_;
  rclcpp::Subscription<DiagnosticArray>::SharedPtr subscription_;
  rclcpp::executors::SingleThreadedExecutor executor_;
  std::atomic<bool> stop_{false};
  std::thread spinner_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Received> arrays_;
};

class Diagnostics : public test_support::NodeProcessTest
{
protected:
  // Constructed with the fixture, so it is already subscribed when a test body calls StartNode.
  DiagnosticsListener listener_;
};

}  // namespace

// Walks one node through its states in sequence. Before each new stimulus `from` is set to the
// current count, so a status left over from an earlier step cannot satisfy the next wait.
TEST_F(Diagnostics, RunningNodeReportsEveryPartOnceASecondAndOnEachChange)
{
  // The inner quotes belong to the parameter text; the node is expected to report plain arm-7.
  setup_.params()["hardware_id"] = "'arm-7'";
  peer_.ServeExceptionHandling(true, 0ms);
  StartNode();

  // Every part, in its order, under the configured hardware id.
  const std::vector<std::string> parts = {
    std::string(kPrefix) + "Behavior tree",
    std::string(kPrefix) + "Monitor port",
    std::string(kPrefix) + "Task",
    std::string(kPrefix) + "Exception service",
    std::string(kPrefix) + "Detector /test/objects_a",
    std::string(kPrefix) + "Detector /test/objects_b",
    std::string(kPrefix) + "Stop"};
  const auto first = listener_.WaitFor([](const DiagnosticArray &) { return true; }, 10s);
  ASSERT_TRUE(first);
  std::vector<std::string> names;
  for (const auto & status : first->status) {
    names.push_back(status.name);
    EXPECT_EQ(status.hardware_id, "arm-7") << status.name;
  }
  // Comparing whole vectors checks order and also rules out a missing or an extra part.
  EXPECT_EQ(names, parts);
  const auto tree = listener_.WaitForStatus("Behavior tree", DiagnosticStatus::OK, "loaded", 1s);
  ASSERT_TRUE(tree) << listener_.LastSeen("Behavior tree");
  EXPECT_EQ(Value(*tree, "file"), setup_.share_dir() + "/behavior_trees/test_tree.xml");
  ASSERT_TRUE(listener_.WaitForStatus("Exception service", DiagnosticStatus::OK, "served", 5s))
    << listener_.LastSeen("Exception service");
  const auto task = listener_.WaitForStatus("Task", DiagnosticStatus::OK, "idle", 1s);
  ASSERT_TRUE(task) << listener_.LastSeen("Task");
  EXPECT_EQ(Value(*task, "node"), "/vantrelo_arm_task_center");
  EXPECT_EQ(Value(*task, "action"), "/test/arm_task_center");
  EXPECT_EQ(Value(*task, "tasks run"), "0");
  EXPECT_TRUE(listener_.WaitForStatus("Stop", DiagnosticStatus::OK, "no stop requested", 1s));
  EXPECT_TRUE(listener_.WaitForStatus(
    "Detector /test/objects_b", DiagnosticStatus::WARN, "no message yet", 1s))
    << listener_.LastSeen("Detector /test/objects_b");

  // Idle, nothing changes: one array a second.
  const std::size_t idle_start = listener_.Count();
  std::this_thread::sleep_for(3500ms);
  const auto arrays = listener_.Arrays();
  ASSERT_GE(arrays.size(), idle_start + 3);
  // Starts at idle_start + 1 so that both ends of each gap lie in the idle window. With idle_start
  // 8, at least 11 arrays are required, and the first gap is array 9 minus array 8.
  for (std::size_t i = idle_start + 1; i < arrays.size(); ++i) {
    const double gap = std::chrono::duration<double>(arrays[i].at - arrays[i - 1].at).count();
    EXPECT_GT(gap, 0.5) << "array " << i;
    EXPECT_LT(gap, 1.5) << "array " << i;
  }

  // A detector's messages make it OK with its rate; silent, it turns stale.
  std::size_t from = listener_.Count();
  peer_.PublishObjectsFor(0, {{5.0, 5.0}}, 2500ms);
  const auto live =
    listener_.WaitForStatus("Detector /test/objects_a", DiagnosticStatus::OK, "", 1s, from);
  ASSERT_TRUE(live) << listener_.LastSeen("Detector /test/objects_a");
  EXPECT_EQ(Value(*live, "publishers"), "1");
  // `live` is merely the first OK status and need not show more than 5 Hz yet, so this accepts any
  // array since `from` that does.
  const auto rated = listener_.WaitFor(
    [](const DiagnosticArray & array) {
      for (const auto & status : array.status) {
        if (status.name == std::string(kPrefix) + "Detector /test/objects_a" && status.level == 0) {
          return std::stod(Value(status, "rate (Hz)")) > 5.0;
        }
      }
      return false;
    },
    1s, from);
  EXPECT_TRUE(rated) << listener_.LastSeen("Detector /test/objects_a");
  from = listener_.Count();
  // The prefix stops before the elapsed time, which varies; the fixed 2.0 s limit is checked
  // separately below.
  const auto stale = listener_.WaitForStatus(
    "Detector /test/objects_a", DiagnosticStatus::WARN, "stale: no message for ", 5s, from);
  ASSERT_TRUE(stale) << listener_.LastSeen("Detector /test/objects_a");
  EXPECT_NE(stale->message.find("(stale after 2.0 s)"), std::string::npos) << stale->message;
  // Without a new index, the OK statuses from the earlier publishing would match at once.
  from = listener_.Count();
  peer_.PublishObjects(0, {{5.0, 5.0}});
  const auto back =
    listener_.WaitForStatus("Detector /test/objects_a", DiagnosticStatus::OK, "", 2s, from);
  EXPECT_TRUE(back) << listener_.LastSeen("Detector /test/objects_a");

  // A task: running with its mode at once, then its outcome and status code.
  from = listener_.Count();
  // Sent asynchronously so that the running status can be awaited before the result is collected.
  ASSERT_TRUE(peer_.SendGoalAsync(TestTaskMode::kSlowSucceedsWith556, 7, 5s));
  const auto running =
    listener_.WaitForStatus("Task", DiagnosticStatus::OK, "running task mode 6 for ", 2s, from);
  ASSERT_TRUE(running) << listener_.LastSeen("Task");
  EXPECT_EQ(Value(*running, "state"), "running");
  EXPECT_EQ(Value(*running, "task mode"), "6");
  const auto result = peer_.WaitForAsyncResult(10s);
  ASSERT_TRUE(result && result->result_received);
  // `from` still dates from before the goal, so the outcome is found even if its array arrived
  // ahead of the action result.
  const auto done = listener_.WaitForStatus(
    "Task", DiagnosticStatus::OK, "idle; last task succeeded, status code 556", 2s, from);
  ASSERT_TRUE(done) << listener_.LastSeen("Task");
  EXPECT_EQ(Value(*done, "state"), "idle");
  EXPECT_EQ(Value(*done, "last outcome"), "success");
  EXPECT_EQ(Value(*done, "last status code"), "556");
  EXPECT_EQ(Value(*done, "tasks run"), "1");
  EXPECT_GE(std::stod(Value(*done, "last duration (ms)")), 1000.0);

  from = listener_.Count();
  const auto failed = peer_.SendGoal(TestTaskMode::kFailsWith777, 7, 10s);
  ASSERT_TRUE(failed.result_received);
  // A failed task is still level OK: the failure shows in the message and values, and it counts in
  // "tasks run", which goes from 1 to 2.
  const auto failure = listener_.WaitForStatus(
    "Task", DiagnosticStatus::OK, "idle; last task failed, status code 777", 2s, from);
  ASSERT_TRUE(failure) << listener_.LastSeen("Task");
  EXPECT_EQ(Value(*failure, "last outcome"), "failure");
  EXPECT_EQ(Value(*failure, "tasks run"), "2");
}

// The listener is created before the node, so it is subscribed from the start. The parameter is
// changed before NodeArguments() is called for the launch.
TEST(DiagnosticsWithoutTree, MissingTreeFileIsAnErrorNamingFileAndReason)
{
  DiagnosticsListener listener;
  TaskCenterSetup setup;
  setup.params()["arm_behavior_tree"] = "missing.xml";
  ChildProcess node(NODE_EXECUTABLE, setup.NodeArguments(), setup.Environment());
  ASSERT_TRUE(node.WaitForLineContaining("load BehaviorTree failed!", 10s)) << node.Stderr();

  // The message is left open here, so a wrong text fails in the exact comparison below, which
  // prints it, and not as a timeout.
  const auto tree = listener.WaitForStatus("Behavior tree", DiagnosticStatus::ERROR, "", 10s);
  ASSERT_TRUE(tree) << listener.LastSeen("Behavior tree");
  EXPECT_EQ(
    tree->message,
    "no tree: " + setup.share_dir() + "/behavior_trees/missing.xml: No such file or directory");
  // Zero-filled and passed one byte short, so the name is terminated even if it is cut off.
  char host[256] = {};
  ::gethostname(host, sizeof(host) - 1);
  EXPECT_EQ(tree->hardware_id, host) << "the default hardware id is the host name";
  EXPECT_TRUE(listener.WaitForStatus(
    "Monitor port", DiagnosticStatus::ERROR, "not opened: no tree to monitor", 2s))
    << listener.LastSeen("Monitor port");
  // Still reported once a second while the node runs without a tree.
  const std::size_t later = listener.Count();
  // Searching from `later` demands a newly arrived array; the error already received would
  // otherwise satisfy this.
  EXPECT_TRUE(
    listener.WaitForStatus("Behavior tree", DiagnosticStatus::ERROR, "no tree: ", 3s, later));

  node.Signal(SIGINT);
  // The exit is awaited before counting log lines, because only then has all output been
  // collected.
  EXPECT_EQ(node.WaitExit(5s), std::optional<int>(0)) << node.Stderr();
  EXPECT_EQ(node.LinesContaining("[ERROR] load BehaviorTree failed!").size(), 1U);
  // One [ERROR] line in total, together with the check above, means the repeated status adds
  // nothing to the log.
  EXPECT_EQ(node.LinesContaining("[ERROR]").size(), 1U) << "no further log line";
}

TEST(DiagnosticsOfTwoNodes, TakenMonitorPortIsAnErrorWithTheReason)
{
  // In a shared network another process could hold port 1667, and the first node's success could
  // not be relied on.
  if (*g_shared_network_reason != '\0') {
    GTEST_SKIP() << "needs a network of its own for the fixed port (" << g_shared_network_reason
                 << ")";
  }
  DiagnosticsListener listener;
  TaskCenterSetup first_setup;
  first_setup.params()["hardware_id"] = "'first'";
  ChildProcess first(NODE_EXECUTABLE, first_setup.NodeArguments(), first_setup.Environment());
  // The first node must hold the port before the second starts; otherwise either could win it. The
  // hardware ids tell their equally named statuses apart.
  ASSERT_TRUE(listener.WaitForStatus(
    "Monitor port", DiagnosticStatus::OK, "listening on port 1667", 15s, 0, "first"))
    << listener.LastSeen("Monitor port") << first.Stderr();

  TaskCenterSetup second_setup;
  second_setup.params()["hardware_id"] = "'second'";
  ChildProcess second(NODE_EXECUTABLE, second_setup.NodeArguments(), second_setup.Environment());
  const auto taken = listener.WaitForStatus(
    "Monitor port", DiagnosticStatus::ERROR, "port 1667 could not be opened: ", 15s, 0, "second");
  ASSERT_TRUE(taken) << listener.LastSeen("Monitor port") << second.Stderr();
  // Requires some reason after the prefix without fixing the system's wording.
  EXPECT_GT(taken->message.size(), std::string("port 1667 could not be opened: ").size());
  // Losing the port does not keep the second node from loading its tree.
  EXPECT_TRUE(
    listener.WaitForStatus("Behavior tree", DiagnosticStatus::OK, "loaded", 2s, 0, "second"));

  for (ChildProcess * node : {&second, &first}) {
    node->Signal(SIGINT);
    EXPECT_EQ(node->WaitExit(5s), std::optional<int>(0)) << node->Stderr();
  }
  EXPECT_TRUE(second.LinesContaining("[ERROR]").empty()) << "the port stays without a log line";
}

int main(int argc, char ** argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  // Before any thread exists: a thread keeps the network it was started in.
  g_shared_network_reason = EnterPrivateNetwork();
  // Runs after the network switch, so the sockets ROS opens belong to the new namespace; the nodes
  // the tests start inherit it too. No rclcpp signal handlers are installed in the test process.
  rclcpp::init(argc, argv, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::None);
  const int result = RUN_ALL_TESTS();
  rclcpp::shutdown();
  return result;
}

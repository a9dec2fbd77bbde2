// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Two task centers on one computer, each monitored on the port its "monitor_port" parameter
// names: armctl tree shows each one its own tree (given the port, or the node), and the port
// cannot change at run time.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "process_test_support/child_process.hpp"
#include "vantrelo_arm_test_support/task_center_setup.hpp"
#include "vantrelo_protocol/fixed_names.hpp"

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::TaskCenterSetup;

namespace
{

// A socket bound to 127.0.0.1:port (0: any free port), closed at the end.
class BoundPort
{
public:
  // With port 0 the kernel picks a free port and getsockname reads back which one. If any step
  // fails, for example because the port is taken, port_ stays 0, and callers test for that instead
  // of an error.
  explicit BoundPort(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0))
  {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (
      ::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0 &&
      ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~BoundPort() { ::close(fd_); }
  // A copy would close the same descriptor a second time.
  BoundPort(const BoundPort &) = delete;
  BoundPort & operator=(const BoundPort &) = delete;

  int port() const { return port_; }

private:
  int fd_;
  int port_ = 0;
};

// A port that is free together with the one above it, as monitoring needs them.
int FreePortPair()
{
  // Takes any free port and then tries the next one up: if the kernel gives 40001 and 40002 is
  // taken, high.port() is 0 and another pair is tried. Both sockets are closed on return, so the
  // node can bind the ports itself.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const BoundPort low(0);
    // 0 means the bind failed, and 65535 has no port above it.
    if (low.port() == 0 || low.port() >= 65535) {
      continue;
    }
    const BoundPort high(low.port() + 1);
    if (high.port() != 0) {
      return low.port();
    }
  }
  // No pair was found in 100 attempts; the caller has to check for 0.
  return 0;
}

// The id goes into the tree's name and into the name of its one node, so the output of armctl
// shows which arm's tree was read.
std::string TreeXml(const std::string & id)
{
  return R"(<root BTCPP_format="4" main_tree_to_execute=")" + id + R"(">
  <BehaviorTree ID=")" +
         id + R"(">
    <TaskModeScript name="script_of_)" +
         id + R"(" task_mode="{task_mode}" status_code="{status_code}"/>
  </BehaviorTree>
</root>
)";
}

// One task center with everything it runs on. Members are destroyed in reverse order, so node goes
// before the setup it was started from.
struct Arm
{
  std::string tree_id;
  std::string name_space;
  int port;
  TaskCenterSetup setup;
  std::unique_ptr<ChildProcess> node;
};

TEST(MonitorPort, TwoNodesOnTheirOwnPortsEachShowTheirOwnTree)
{
  const std::string armctl = test_support::InstalledArmctl();
  ASSERT_FALSE(armctl.empty()) << "armctl not found in AMENT_PREFIX_PATH";
  Arm arms[2];
  arms[0].tree_id = "FirstArm";
  arms[0].name_space = "/first";
  arms[1].tree_id = "SecondArm";
  arms[1].name_space = "/second";
  for (Arm & arm : arms) {
    arm.port = FreePortPair();
    ASSERT_NE(arm.port, 0) << "no two free ports in a row on 127.0.0.1";
    arm.setup.WriteTree("test_tree.xml", TreeXml(arm.tree_id));
    arm.setup.params()["monitor_port"] = std::to_string(arm.port);
    // Each arm gets its own action name as well as its own namespace, so the two nodes do not
    // serve the same action.
    arm.setup.params()["arm_task_center_action"] = arm.name_space + "/arm_task_center";
    arm.node = std::make_unique<ChildProcess>(
      NODE_EXECUTABLE, arm.setup.NodeArguments({"-r", "__ns:=" + arm.name_space}),
      arm.setup.Environment());
  }
  // The first pair was already released when the second was chosen, so nothing before this line
  // rules out the same port twice.
  ASSERT_NE(arms[0].port, arms[1].port);
  // Waiting in a second loop lets both nodes start side by side. Both are running before the first
  // tree is read, so an answer from the wrong one would show.
  for (Arm & arm : arms) {
    ASSERT_TRUE(arm.node->WaitForLineContaining("load BehaviorTree success!", 15s))
      << arm.node->Stderr();
  }

  for (Arm & arm : arms) {
    ChildProcess tree(
      armctl, {"tree", "--once", "--port", std::to_string(arm.port), "--timeout", "5"});
    // Exit status 0 is required before the text is examined, so a failed call is reported with its
    // stderr.
    ASSERT_EQ(tree.WaitExit(20s), std::optional<int>(0)) << tree.Stderr();
    const std::string shown = tree.StdoutText();
    EXPECT_NE(
      shown.find(arm.tree_id + " at 127.0.0.1:" + std::to_string(arm.port)), std::string::npos)
      << shown;
    EXPECT_NE(shown.find("script_of_" + arm.tree_id), std::string::npos) << shown;

    // Or by the node's name, through its parameter.
    const std::string node_name = arm.name_space + "/" + vantrelo_protocol::fixed_names::kNodeName;
    ChildProcess by_node(armctl, {"tree", "--once", "--node", node_name, "--timeout", "5"});
    ASSERT_EQ(by_node.WaitExit(20s), std::optional<int>(0)) << by_node.Stderr();
    EXPECT_NE(
      by_node.StdoutText().find(arm.tree_id + " at 127.0.0.1:" + std::to_string(arm.port)),
      std::string::npos)
      << by_node.StdoutText();

    ChildProcess set(armctl, {"param", "set", node_name, "monitor_port", "1700"});
    EXPECT_EQ(set.WaitExit(20s), std::optional<int>(1)) << set.Stderr();
    // The whole of stdout is compared, newline included, so any extra output fails the check.
    EXPECT_EQ(
      set.StdoutText(),
      "Setting parameter failed: parameter 'monitor_port' is read at start-up; restart the "
      "node to change it\n");
  }

  for (Arm & arm : arms) {
    arm.node->Signal(SIGINT);
    EXPECT_EQ(arm.node->WaitExit(10s), std::optional<int>(0)) << arm.node->Stderr();
  }
}

TEST(MonitorPort, ArmctlTreeNamesANodeItCannotAskAndTakesNodeOrPort)
{
  const std::string armctl = test_support::InstalledArmctl();
  ASSERT_FALSE(armctl.empty()) << "armctl not found in AMENT_PREFIX_PATH";
  // The name is given without a slash, but the message has it resolved to /no_such_arm, and the
  // timeout of 0.5 is printed as 0.500 s.
  ChildProcess absent(armctl, {"tree", "--once", "--node", "no_such_arm", "--timeout", "0.5"});
  EXPECT_EQ(absent.WaitExit(20s), std::optional<int>(1));
  EXPECT_NE(
    absent.Stderr().find("--node: no parameter services of /no_such_arm within 0.500 s"),
    std::string::npos)
    << absent.Stderr();

  ChildProcess both(armctl, {"tree", "--once", "--node", "/arm", "--port", "1669"});
  // Status 2 marks a wrong command line, as opposed to 1 for the node that could not be reached
  // above. Neither call needs a running node.
  EXPECT_EQ(both.WaitExit(20s), std::optional<int>(2));
  EXPECT_NE(both.Stderr().find("excludes"), std::string::npos) << both.Stderr();
}

}  // namespace

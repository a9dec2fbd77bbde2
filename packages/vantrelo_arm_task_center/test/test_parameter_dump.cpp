// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A dump of the running node is a parameter file it starts from again: rclcpp's own
// parameters in it (use_sim_time, the /parameter_events QoS) included, with the same values.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vantrelo_arm_test_support/node_process_test.hpp"
#include "vantrelo_protocol/fixed_names.hpp"

using namespace std::chrono_literals;
using test_support::ChildProcess;

namespace
{

class ParameterDump : public test_support::NodeProcessTest
{
protected:
  void SetUp() override
  {
    armctl_ = test_support::InstalledArmctl();
    ASSERT_FALSE(armctl_.empty()) << "armctl not found in AMENT_PREFIX_PATH";
  }

  // armctl's standard output; a failure names armctl's complaint.
  std::string Armctl(const std::vector<std::string> & args)
  {
    ChildProcess armctl(armctl_, args);
    const auto status = armctl.WaitExit(20s);
    EXPECT_EQ(status, std::optional<int>(0)) << armctl.Stderr();
    return armctl.StdoutText();
  }

  // Ends the running node and starts it again from `params_file` alone.
  void RestartFrom(const std::string & params_file)
  {
    node_->Signal(SIGINT);
    ASSERT_EQ(node_->WaitExit(5s), std::optional<int>(0)) << node_->Stderr();
    node_ = std::make_unique<ChildProcess>(
      NODE_EXECUTABLE, std::vector<std::string>{"--ros-args", "--params-file", params_file},
      setup_.Environment());
    ASSERT_TRUE(node_->WaitForLineContaining("load BehaviorTree success!", 15s)) << node_->Stderr();
  }

  std::string WriteFile(const std::string & name, const std::string & text)
  {
    const std::string path = setup_.root() + "/" + name;
    std::ofstream(path) << text;
    return path;
  }

  std::string armctl_;
};

TEST_F(ParameterDump, RestartedFromItsDumpTheNodeRunsWithTheSameValues)
{
  const std::string node_name = vantrelo_protocol::fixed_names::kNodeFullName;
  ASSERT_NO_FATAL_FAILURE(StartNode());
  const std::string first = Armctl({"param", "dump", node_name});
  ASSERT_NE(first.find("      /parameter_events:\n"), std::string::npos) << first;
  ASSERT_NE(first.find("    use_sim_time: false\n"), std::string::npos) << first;

  ASSERT_NO_FATAL_FAILURE(RestartFrom(WriteFile("current.yaml", first)));
  EXPECT_EQ(Armctl({"param", "dump", node_name}), first);

  // An edited QoS value is what the parameter holds after the next start.
  std::string edited = first;
  const std::string depth = "          depth: 1000\n";
  const auto at = edited.find(depth);
  ASSERT_NE(at, std::string::npos) << first;
  edited.replace(at, depth.size(), "          depth: 5\n");
  ASSERT_NO_FATAL_FAILURE(RestartFrom(WriteFile("edited.yaml", edited)));
  EXPECT_EQ(
    Armctl({"param", "get", node_name, "qos_overrides./parameter_events.publisher.depth"}),
    "Integer value is: 5\n");
}

}  // namespace

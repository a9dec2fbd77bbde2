// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Fixture of the tests that run the arm_task_center executable against the
// test peer: starts the node on a throw-away installation, shows its output
// when a test fails, and stops it (expecting a clean exit) at the end.
// NODE_EXECUTABLE, defined by the test's build, is the node program to run.
#ifndef VANTRELO_ARM_TEST_SUPPORT__NODE_PROCESS_TEST_HPP_
#define VANTRELO_ARM_TEST_SUPPORT__NODE_PROCESS_TEST_HPP_

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>

#include "process_test_support/child_process.hpp"
#include "vantrelo_arm_test_support/ros_peer.hpp"
#include "vantrelo_arm_test_support/task_center_setup.hpp"

namespace test_support
{

class NodeProcessTest : public ::testing::Test
{
protected:
  // Starts the node and waits until it serves its action.
  void StartNode()
  {
    node_ =
      std::make_unique<ChildProcess>(NODE_EXECUTABLE, setup_.NodeArguments(), setup_.Environment());
    ASSERT_TRUE(
      node_->WaitForLineContaining("load BehaviorTree success!", std::chrono::seconds(15)))
      << node_->Stderr();
    ASSERT_TRUE(peer_.WaitForActionServer(std::chrono::seconds(15)));
  }

  void TearDown() override
  {
    if (!node_) {
      return;
    }
    if (HasFailure()) {
      std::cerr << "---- node stderr:\n"
                << node_->Stderr() << "---- node stdout (last 40 lines):\n";
      const auto lines = node_->StdoutLines();
      for (std::size_t i = lines.size() > 40 ? lines.size() - 40 : 0; i < lines.size(); ++i) {
        std::cerr << lines[i] << "\n";
      }
    }
    node_->Signal(SIGINT);
    EXPECT_EQ(node_->WaitExit(std::chrono::seconds(5)), std::optional<int>(0)) << node_->Stderr();
  }

  std::size_t Count(const std::string & text) const { return node_->LinesContaining(text).size(); }

  // The node's output is read asynchronously: the result of a run can arrive
  // before its log lines, so wait for the closing banner of run `n` first.
  void WaitForRunEnd(std::size_t n)
  {
    ASSERT_TRUE(node_->WaitForCount("Finished executing arm task", n, std::chrono::seconds(5)));
  }

  TaskCenterSetup setup_;
  RosPeer peer_;
  std::unique_ptr<ChildProcess> node_;
};

}  // namespace test_support

#endif  // VANTRELO_ARM_TEST_SUPPORT__NODE_PROCESS_TEST_HPP_

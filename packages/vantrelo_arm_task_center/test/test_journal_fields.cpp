// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// What the journal records for the node's lines: the bare name of the
// operation that logged them, which journal queries select on. A log call
// moved into a helper would change it, and no console test would notice.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "process_test_support/child_process.hpp"
#include "process_test_support/journald_session.hpp"
#include "vantrelo_arm_test_support/ros_peer.hpp"
#include "vantrelo_arm_test_support/task_center_setup.hpp"

namespace
{

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::JournaldSession;
using test_support::OnlyValue;
using test_support::TestTaskMode;

TEST(JournalFields, GoalAndRunLinesNameTheOperationsThatLogThem)
{
  JournaldSession journal;
  if (!journal.Ready()) {
    if (journal.NeedsRoot()) {
      GTEST_SKIP() << journal.Problem();
    }
    FAIL() << journal.Problem();
  }
  test_support::TaskCenterSetup setup;
  std::map<std::string, std::string> env = setup.Environment();
  env["SPDLOG_STDOUT"] = "true";
  env["SPDLOG_SYSTEMD"] = "true";
  env["SPDLOG_LEVEL"] = "info";
  ChildProcess node(NODE_EXECUTABLE, setup.NodeArguments(), env);
  ASSERT_TRUE(node.WaitForLineContaining("load BehaviorTree success!", 15s)) << node.Stderr();
  test_support::RosPeer peer;
  ASSERT_TRUE(peer.WaitForActionServer(15s));
  ASSERT_TRUE(peer.SendGoal(TestTaskMode::kSucceeds, 3, 15s).result_received);
  ASSERT_TRUE(node.WaitForLineContaining("Finished executing arm task", 5s));
  node.Signal(SIGINT);
  ASSERT_EQ(node.WaitExit(10s), std::optional<int>(0)) << node.Stderr();

  const struct
  {
    const char * text;
    const char * function;
  } lines[] = {
    {"Received goal request: task_mode: 1", "handle_goal"},
    {"Start executing arm task", "execute"},
    {"Finished executing arm task", "execute"},
  };
  for (const auto & line : lines) {
    const auto entries = journal.EntriesOf(node.pid(), line.text);
    ASSERT_EQ(entries.size(), 1u) << line.text;
    EXPECT_EQ(OnlyValue(entries[0], "CODE_FUNC"), line.function) << line.text;
  }
}

}  // namespace

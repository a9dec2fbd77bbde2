// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The executable with a standard output nobody reads: piped into a reader
// that quits (`arm_task_center ... | head -1`), or closed from the start. The
// node goes on serving goals, its journal lines go on, and it stops cleanly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "process_test_support/child_process.hpp"
#include "process_test_support/journald_session.hpp"
#include "vantrelo_arm_test_support/ros_peer.hpp"
#include "vantrelo_arm_test_support/task_center_setup.hpp"

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::JournaldSession;
using test_support::Launch;

namespace
{

// The node through a shell that gives it `redirection` (same process: exec).
Launch ThroughShell(
  const test_support::TaskCenterSetup & setup, const std::string & redirection,
  std::map<std::string, std::string> env)
{
  std::vector<std::string> args{"-c", "exec \"$0\" \"$@\" " + redirection, NODE_EXECUTABLE};
  for (const std::string & arg : setup.NodeArguments()) {
    args.push_back(arg);
  }
  return Launch{"/bin/sh", args, std::move(env)};
}

// Reads `fd` until a line contains `text`; false at end of file or timeout.
bool ReadUntil(int fd, const std::string & text, std::chrono::milliseconds timeout)
{
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (seen.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
    pollfd readable{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
      return false;
    }
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n <= 0) {
      return false;
    }
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

std::vector<std::string> Lines(const std::string & text)
{
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

}  // namespace

TEST(ClosedStdout, ReaderThatQuitsLeavesTheNodeServingAndLogging)
{
  JournaldSession journal;
  test_support::TaskCenterSetup setup;
  std::map<std::string, std::string> env = setup.Environment();
  // The journal, where a journald can be had, shows the lines go on.
  env["SPDLOG_SYSTEMD"] = journal.Ready() ? "true" : "false";
  env["SPDLOG_LEVEL"] = "info";

  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  Launch launch = ThroughShell(setup, ">&3 3>&-", env);
  launch.pass_descriptors = {out[1]};
  ChildProcess node(launch);
  close(out[1]);
  const bool started = ReadUntil(out[0], "load BehaviorTree success!", 15s);
  close(out[0]);
  ASSERT_TRUE(started) << node.Stderr();

  test_support::RosPeer peer;
  ASSERT_TRUE(peer.WaitForActionServer(15s));
  for (int run = 0; run < 2; ++run) {
    const auto outcome = peer.SendGoal(1, 3, 15s);
    EXPECT_TRUE(outcome.result_received) << "run " << run << "; " << node.Stderr();
    EXPECT_TRUE(outcome.success);
  }
  EXPECT_FALSE(node.WaitExit(200ms).has_value()) << "ended after its output was closed";

  node.Signal(SIGINT);
  EXPECT_EQ(node.WaitExit(10s), std::optional<int>(0)) << node.Stderr();
  // Writes that fail are dropped, not reported line by line (rclcpp reports
  // the signal there).
  std::vector<std::string> reports;
  for (const std::string & line : Lines(node.Stderr())) {
    if (line.find("signal_handler") == std::string::npos) {
      reports.push_back(line);
    }
  }
  EXPECT_LE(reports.size(), 1U) << node.Stderr();
  if (journal.Ready()) {
    EXPECT_EQ(journal.EntriesOf(node.pid(), "Finished executing arm task").size(), 2U);
  }
}

TEST(ClosedStdout, ClosedAtStartIsNotReusedByTheNodesOwnFiles)
{
  test_support::TaskCenterSetup setup;
  ChildProcess node(ThroughShell(setup, ">&-", setup.Environment()));
  test_support::RosPeer peer;
  ASSERT_TRUE(peer.WaitForActionServer(15s)) << node.Stderr();
  // Had descriptor 1 stayed free, the first socket or file opened would have
  // got it, and every log line would be written into it.
  char target[256] = {};
  const std::string link = "/proc/" + std::to_string(node.pid()) + "/fd/1";
  ASSERT_GT(readlink(link.c_str(), target, sizeof(target) - 1), 0);
  EXPECT_STREQ(target, "/dev/null");
  EXPECT_TRUE(peer.SendGoal(1, 3, 15s).result_received);

  node.Signal(SIGINT);
  EXPECT_EQ(node.WaitExit(10s), std::optional<int>(0)) << node.Stderr();
}

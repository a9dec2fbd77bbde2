// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A stop signal at any moment of the executable's start-up, from its first
// line on (while its libraries still load, during ROS 2 initialisation, while
// the node is built), or one its starter held blocked before exec: each is a
// normal stop, status 0, never the signal's default action.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "process_test_support/child_process.hpp"
#include "vantrelo_arm_test_support/task_center_setup.hpp"

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::Launch;
using test_support::TaskCenterSetup;

namespace
{

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Set before each start; the child's copy of it is read after fork.
int signal_held_by_starter = 0;

// A starter (a supervisor, a shell) that has the stop signals blocked when it
// runs the program, and got a stop request just before.
std::string BlockStopSignalsAndReceiveOne()
{
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kStopSignals) {
    sigaddset(&set, signal_number);
  }
  sigprocmask(SIG_BLOCK, &set, nullptr);
  kill(getpid(), signal_held_by_starter);
  return "";
}

struct ProcessSignals
{
  uint64_t blocked = 0;
  uint64_t caught = 0;
  std::string executable;
};

uint64_t Bit(int signal_number) { return uint64_t{1} << (signal_number - 1); }

// Nothing if the process could not be read (it is ending, or just execs).
std::optional<ProcessSignals> ReadProcessSignals(pid_t pid)
{
  ProcessSignals signals;
  // The program first: once it is no longer this test's fork, the masks read
  // next are the program's own.
  char target[4096];
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  const ssize_t length = readlink(link.c_str(), target, sizeof(target) - 1);
  if (length > 0) {
    signals.executable.assign(target, static_cast<std::size_t>(length));
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  bool seen = false;
  while (std::getline(status, line)) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "State:") {
      std::string state;
      fields >> state;
      if (state == "Z" || state == "X") {
        return std::nullopt;
      }
    } else if (key == "SigBlk:") {
      fields >> std::hex >> signals.blocked;
      seen = true;
    } else if (key == "SigCgt:") {
      fields >> std::hex >> signals.caught;
    }
  }
  if (!seen) {
    return std::nullopt;
  }
  return signals;
}

// The blocked-signal mask of each thread of `pid`, by thread id and name.
std::vector<std::pair<std::string, uint64_t>> ThreadMasks(pid_t pid)
{
  std::vector<std::pair<std::string, uint64_t>> masks;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto & task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream status(task.path() / "status");
    std::string name = task.path().filename().string();
    uint64_t blocked = 0;
    for (std::string line; std::getline(status, line);) {
      std::istringstream fields(line);
      std::string key;
      fields >> key;
      if (key == "Name:") {
        std::string comm;
        fields >> comm;
        name += " (" + comm + ")";
      } else if (key == "SigBlk:") {
        fields >> std::hex >> blocked;
      }
    }
    masks.emplace_back(name, blocked);
  }
  return masks;
}

std::string TestProgram()
{
  char target[4096];
  const ssize_t length = readlink("/proc/self/exe", target, sizeof(target) - 1);
  return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "";
}

// Waits until the program (no longer this test's fork) has run its first
// line, which holds `signal_number`, or has ended. False if that never came.
bool WaitUntilTheProgramHoldsIt(
  ChildProcess & program, int signal_number, const std::string & test_program)
{
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (program.WaitExit(0ms)) {
      return true;
    }
    const auto signals = ReadProcessSignals(program.pid());
    if (!signals) {
      continue;
    }
    const bool started = !signals->executable.empty() && signals->executable != test_program;
    // Held from the program's first line on, for its whole life: its watcher
    // takes the stop signals with sigwait.
    if (started && (signals->blocked & Bit(signal_number)) != 0) {
      return true;
    }
  }
  return false;
}

struct StartCase
{
  int signal_number;
  // The signal arrives before exec, while the starter holds it blocked.
  bool held_by_starter;
  std::chrono::microseconds after_first_line;
};

std::string Describe(const StartCase & c)
{
  std::string text = std::string(strsignal(c.signal_number)) + " ";
  if (c.held_by_starter) {
    return text + "held by the starter";
  }
  return text + std::to_string(c.after_first_line.count()) + " us after the first line";
}

}  // namespace

TEST(StartSignals, EveryStopSignalDuringStartUpEndsTheProcessWithStatusZero)
{
  TaskCenterSetup setup;
  const std::string test_program = TestProgram();
  std::vector<StartCase> cases;
  for (int round = 0; round < 2; ++round) {
    for (int signal_number : kStopSignals) {
      cases.push_back({signal_number, true, 0us});
      for (const auto delay : {0us, 1000us, 3000us, 10000us, 30000us}) {
        cases.push_back({signal_number, false, delay});
      }
    }
  }

  std::vector<std::string> failures;
  for (const StartCase & c : cases) {
    Launch launch{NODE_EXECUTABLE, setup.NodeArguments(), setup.Environment()};
    if (c.held_by_starter) {
      signal_held_by_starter = c.signal_number;
      launch.prepare_child = BlockStopSignalsAndReceiveOne;
    }
    ChildProcess node(launch);
    if (!c.held_by_starter) {
      if (!WaitUntilTheProgramHoldsIt(node, c.signal_number, test_program)) {
        failures.push_back(Describe(c) + ": the program never held the signal");
      }
      std::this_thread::sleep_for(c.after_first_line);
      node.Signal(c.signal_number);
    }
    const std::optional<int> status = node.WaitExit(10s);
    if (status != 0) {
      failures.push_back(
        Describe(c) + ": " +
        (status ? "exit status " + std::to_string(*status) : "still running 10 s later") +
        "; standard error: " + node.Stderr());
    }
  }
  std::string report;
  for (const std::string & failure : failures) {
    report += "\n  " + failure;
  }
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << cases.size()
                                << " starts went wrong:" << report;
}

// A signal handler that logs (rclcpp's does, in 16.0.11 and 28.1.6) waits
// for ever when it interrupts a thread inside malloc or a log call. So the
// running node installs no handler for the stop signals, and one thread alone
// takes them: the watcher, whose sigwait is the only place they are unblocked.
TEST(StopSignals, ReachOnlyTheWatcherOfTheRunningNodeAndNoHandler)
{
  TaskCenterSetup setup;
  ChildProcess node(NODE_EXECUTABLE, setup.NodeArguments(), setup.Environment());
  ASSERT_TRUE(node.WaitForLineContaining("observe_joints_:", 10s)) << node.Stderr();
  const uint64_t stop = Bit(SIGINT) | Bit(SIGTERM) | Bit(SIGHUP);
  // The watcher may not have reached its sigwait yet: look again for a while.
  std::vector<std::pair<std::string, uint64_t>> masks;
  std::string taking;
  std::size_t takers = 0;
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  for (;;) {
    masks = ThreadMasks(node.pid());
    taking.clear();
    takers = 0;
    for (const auto & [thread, blocked] : masks) {
      if ((blocked & stop) != stop) {
        ++takers;
        taking += " " + thread;
      }
    }
    if (takers == 1 || std::chrono::steady_clock::now() >= deadline) {
      break;
    }
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_GT(masks.size(), 1U);
  EXPECT_EQ(takers, 1U) << "threads taking a stop signal:" << taking;
  const auto signals = ReadProcessSignals(node.pid());
  ASSERT_TRUE(signals.has_value());
  EXPECT_EQ(signals->caught & stop, 0U) << "a handler is installed for a stop signal";
  node.Signal(SIGINT);
  EXPECT_EQ(node.WaitExit(10s), std::optional<int>(0)) << node.Stderr();
}

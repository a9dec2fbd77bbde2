// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Idle cost of rclcpp processes: CPU share of a node with one 500 ms timer on
// an 8-thread executor, and resident memory of that node and of a bare one.
//   rclcpp_idle [seconds]          measures both children
//   rclcpp_idle timer-node | bare-node   the measured processes
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "process_test_support/child_process.hpp"
#include "rclcpp/rclcpp.hpp"

namespace
{

// Runs the measured child. Both variants get the same 8-thread executor, so apart from the node
// name the timer is the only difference between them. spin() blocks until the SIGINT sent by
// measure() shuts the context down through the handler that rclcpp::init installs.
int run_node(bool with_timer)
{
  rclcpp::init(0, nullptr);
  auto node = std::make_shared<rclcpp::Node>(with_timer ? "idle_timer" : "idle_bare");
  rclcpp::TimerBase::SharedPtr timer;
  if (with_timer) {
    timer = node->create_wall_timer(std::chrono::milliseconds(500), [] {});
  }
  rclcpp::executors::MultiThreadedExecutor executor(rclcpp::ExecutorOptions(), 8, true);
  executor.add_node(node);
  executor.spin();
  rclcpp::shutdown();
  return 0;
}

// utime + stime in clock ticks, from /proc/<pid>/stat.
int64_t cpu_ticks(pid_t pid)
{
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The second field is the command name in parentheses and may itself hold spaces or ')', so
  // parsing starts after the last ')'. Skipping two characters lands on the state, which is field
  // 3, so i matches the field numbers of proc(5).
  std::istringstream fields(content.substr(content.rfind(')') + 2));
  std::string field;
  int64_t utime = 0;
  int64_t stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) {
      utime = std::stoll(field);
    } else if (i == 15) {
      stime = std::stoll(field);
    }
  }
  return utime + stime;
}

// CPU time of all threads in nanoseconds, from /proc/<pid>/task/*/schedstat.
int64_t cpu_ns(pid_t pid)
{
  int64_t total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto & entry : std::filesystem::directory_iterator(tasks)) {
    std::ifstream schedstat(entry.path() / "schedstat");
    int64_t on_cpu = 0;
    // A thread that ended since the directory was listed fails this read and adds nothing.
    if (schedstat >> on_cpu) {
      total += on_cpu;
    }
  }
  return total;
}

std::string status_field(pid_t pid, const std::string & key)
{
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // The colon is part of the match, so a longer key with the same beginning is not taken. The
    // returned text keeps the whitespace after the colon, which is why the printf in measure()
    // puts no space before it.
    if (line.rfind(key + ":", 0) == 0) {
      return line.substr(key.size() + 1);
    }
  }
  return "?";
}

void measure(const char * self, const char * mode, int seconds)
{
  test_support::ChildProcess node(self, {mode});
  const pid_t pid = node.pid();
  // Leaves start-up and discovery work out of the measured interval.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const int64_t ticks_per_second = sysconf(_SC_CLK_TCK);
  const int64_t before = cpu_ticks(pid);
  const int64_t before_ns = cpu_ns(pid);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const int64_t after = cpu_ticks(pid);
  const int64_t after_ns = cpu_ns(pid);
  // The real interval is used because sleep_for may oversleep. With 20,000,000 ns of CPU time over
  // 20 s the share is 100 * 0.02 / 20 = 0.1 %.
  const double wall =
    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
    "%-10s CPU %.4f %% of a core over %.0f s (schedstat; %" PRId64 " ticks of 1/%" PRId64
    " s in /proc/stat), "
    "VmRSS%s, threads%s\n",
    mode, 100.0 * static_cast<double>(after_ns - before_ns) / 1e9 / wall, wall, after - before,
    ticks_per_second, status_field(pid, "VmRSS").c_str(), status_field(pid, "Threads").c_str());
  // For scripts (bench/compare): `figure <name> <value>`.
  const std::string name = mode == std::string("timer-node") ? "timer_node_8_threads" : "bare_node";
  // strtod skips the leading blanks and stops at the unit; the kernel reports kB, so 20480 becomes
  // 20 MiB.
  std::printf(
    "figure %s_cpu_percent %.6g\nfigure %s_vmrss_mib %.6g\n", name.c_str(),
    100.0 * static_cast<double>(after_ns - before_ns) / 1e9 / wall, name.c_str(),
    std::strtod(status_field(pid, "VmRSS").c_str(), nullptr) / 1024.0);
  // Only now, since the readings above need the child's /proc entries.
  node.Signal(SIGINT);
  node.WaitExit(std::chrono::seconds(10));
}

}  // namespace

int main(int argc, char ** argv)
{
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "timer-node") {
    return run_node(true);
  }
  if (mode == "bare-node") {
    return run_node(false);
  }
  // The first argument is either a child role or a duration, so the roles are ruled out before it
  // is read as a number.
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  measure(argv[0], "timer-node", seconds);
  measure(argv[0], "bare-node", seconds);
  return 0;
}

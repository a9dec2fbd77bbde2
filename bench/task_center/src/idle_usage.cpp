// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Idle cost of the task-center node: CPU and resident memory over a window
// with no goal while both detector topics carry a far object at 10 Hz,
// beside the same figures for a minimal node with one timer.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <rclcpp/rclcpp.hpp>
#include <thread>

#include "bench_session.hpp"
#include "detector_feeder.hpp"
#include "figure_table.hpp"
#include "process_usage.hpp"

using namespace std::chrono_literals;
using task_center_bench::BenchSession;
using task_center_bench::Fixed;
using task_center_bench::ProcessSample;

namespace
{

// Measures two processes one after the other with the same routine, then prints them side by side
// as a table and again as figure lines for scripts. The task-center node is stopped before the
// minimal node starts, so the two never compete for the CPU. The feeder lives through both
// measurements, so the detector traffic is present for the baseline too.
constexpr auto kSettle = 2s;

// CPU time is held in two forms. The tick-based percentage is coarser: at 100 ticks a second one
// tick is 10 ms, which is 0.1 % of a 10 s window.
struct Usage
{
  double cpu_percent = 0.0;
  double cpu_ms = 0.0;
  double stat_cpu_percent = 0.0;
  int64_t rss_start_kib = 0;
  int64_t rss_end_kib = 0;
  int64_t rss_max_kib = 0;
  int64_t threads = 0;
};

// Samples `pid` once a second over `window` after letting it settle.
Usage Measure(pid_t pid, std::chrono::seconds window)
{
  std::this_thread::sleep_for(kSettle);
  const ProcessSample first = task_center_bench::SampleProcess(pid);
  Usage usage;
  usage.rss_start_kib = usage.rss_max_kib = first.rss_kib;
  ProcessSample last = first;
  // A 10 s window gives s = 0 to 9 and samples at 1 to 10 s after the first one. A ROS shutdown
  // ends the loop early, and the figures then cover the shorter span.
  for (auto s = 0s; s < window && rclcpp::ok(); s += 1s) {
    std::this_thread::sleep_until(first.at + s + 1s);
    last = task_center_bench::SampleProcess(pid);
    usage.rss_max_kib = std::max(usage.rss_max_kib, last.rss_kib);
  }
  usage.cpu_percent = task_center_bench::CpuPercent(first, last);
  // Seconds to milliseconds: 0.012 s of run time between the two samples gives 12 ms.
  usage.cpu_ms = 1000.0 * (last.on_cpu_seconds - first.on_cpu_seconds);
  usage.stat_cpu_percent = task_center_bench::StatCpuPercent(first, last);
  usage.rss_end_kib = last.rss_kib;
  usage.threads = last.threads;
  return usage;
}

// KiB to MiB with one decimal: 51200 gives "50.0".
std::string MiB(int64_t kib) { return Fixed(static_cast<double>(kib) / 1024.0, 1); }

}  // namespace

int main(int argc, char ** argv)
{
  rclcpp::init(argc, argv);
  int status = 0;
  try {
    // Read before the session exists, so a bad value fails without starting a node.
    const std::chrono::seconds window(
      task_center_bench::PositiveIntOption(argc, argv, "--seconds", 10));
    BenchSession session;
    // Declared after the session, so it is destroyed first and its thread has ended before the
    // peer it publishes through goes away.
    task_center_bench::FarObjectFeeder feeder({&session.peer()});

    session.StartNode();
    const Usage node = Measure(session.node_pid(), window);
    session.StopNode();

    test_support::ChildProcess minimal(MINIMAL_NODE_EXECUTABLE, {});
    // Waiting for this line keeps process start-up out of the baseline.
    if (!minimal.WaitForLineContaining("minimal_timer_node spinning", 20s)) {
      throw std::runtime_error("minimal_timer_node did not start; stderr:\n" + minimal.Stderr());
    }
    const Usage baseline = Measure(minimal.pid(), window);
    minimal.Signal(SIGINT);
    minimal.WaitExit(10s);

    // The cast gives the count the exact type PRId64 expects, as the representation of
    // std::chrono::seconds varies by platform.
    std::printf(
      "Idle usage over %" PRId64 " s (no goal; 2 detector topics at 10 Hz, object 5 m away)\n",
      static_cast<int64_t>(window.count()));
    task_center_bench::FigureTable table({"figure", "arm_task_center", "minimal_timer_node"});
    table.AddRow(
      {"CPU, % of one core", Fixed(node.cpu_percent, 3), Fixed(baseline.cpu_percent, 3)});
    table.AddRow({"CPU time in window, ms", Fixed(node.cpu_ms, 1), Fixed(baseline.cpu_ms, 1)});
    table.AddRow(
      {"CPU, % of one core, in ticks", Fixed(node.stat_cpu_percent, 2),
       Fixed(baseline.stat_cpu_percent, 2)});
    table.AddRow({"VmRSS at start, MiB", MiB(node.rss_start_kib), MiB(baseline.rss_start_kib)});
    table.AddRow({"VmRSS at end, MiB", MiB(node.rss_end_kib), MiB(baseline.rss_end_kib)});
    table.AddRow({"VmRSS max, MiB", MiB(node.rss_max_kib), MiB(baseline.rss_max_kib)});
    table.AddRow({"threads", std::to_string(node.threads), std::to_string(baseline.threads)});
    table.Print();
    // The tick length is read from the running system: 100 ticks a second prints as 10 ms.
    std::printf(
      "CPU time: run time of the processes' live threads (/proc/<pid>/task/*/schedstat); in\n"
      "ticks: utime+stime of /proc/<pid>/stat, which counts ended threads too, in ticks of %.0f "
      "ms.\n",
      1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK)));
    // These lines carry up to six significant digits, so scripts are not limited to the table's
    // rounding.
    task_center_bench::PrintFigure("node_idle_cpu_percent", node.cpu_percent);
    task_center_bench::PrintFigure("node_idle_cpu_ticks_percent", node.stat_cpu_percent);
    task_center_bench::PrintFigure(
      "node_vmrss_mib", static_cast<double>(node.rss_end_kib) / 1024.0);
    task_center_bench::PrintFigure("node_threads", static_cast<double>(node.threads));
    task_center_bench::PrintFigure("timer_node_idle_cpu_percent", baseline.cpu_percent);
    task_center_bench::PrintFigure(
      "timer_node_vmrss_mib", static_cast<double>(baseline.rss_end_kib) / 1024.0);
    task_center_bench::PrintFigure("timer_node_threads", static_cast<double>(baseline.threads));
  } catch (const std::exception & e) {
    std::fprintf(stderr, "idle_usage: %s\n", e.what());
    status = 1;
  }
  // Feeder and session went out of scope with the try block, on failure too, so the publishing
  // thread is joined before ROS shuts down.
  rclcpp::shutdown();
  return status;
}

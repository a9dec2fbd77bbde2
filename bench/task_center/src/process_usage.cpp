// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "process_usage.hpp"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace task_center_bench
{

namespace
{

// Takes snapshots of a process from two /proc files and turns a pair of them into a CPU
// percentage. SampleProcess notes the time, reads CPU time and threads from stat, then resident
// memory from status, and throws rather than return a partly filled sample. CpuPercent expects the
// older sample first, both from the same process.
std::string ReadFile(const std::string & path)
{
  std::ifstream in(path);
  if (!in) {
    throw std::runtime_error("cannot read " + path);
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Fields of /proc/<pid>/stat after the command name, which is in parentheses
// and may itself hold spaces: element 0 is field 3 (state).
std::vector<std::string> StatFieldsAfterName(const std::string & path)
{
  const std::string text = ReadFile(path);
  // The search runs from the end because the name may itself contain a closing parenthesis.
  const auto close = text.rfind(')');
  if (close == std::string::npos) {
    throw std::runtime_error("no command name in " + path + ": '" + text + "'");
  }
  std::istringstream rest(text.substr(close + 1));
  std::vector<std::string> fields;
  std::string field;
  while (rest >> field) {
    fields.push_back(field);
  }
  return fields;
}

// Sum of the first field of /proc/<pid>/task/*/schedstat: nanoseconds each
// thread has run.
double OnCpuSeconds(const std::string & dir)
{
  int64_t total_ns = 0;
  std::error_code error;
  for (const auto & task : std::filesystem::directory_iterator(dir + "/task", error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    int64_t on_cpu_ns = 0;
    // A thread that ended after the listing has no file left: it is not counted.
    if (schedstat >> on_cpu_ns) {
      total_ns += on_cpu_ns;
    }
  }
  if (error) {
    throw std::runtime_error("cannot list " + dir + "/task: " + error.message());
  }
  return static_cast<double>(total_ns) / 1e9;
}

}  // namespace

ProcessSample SampleProcess(pid_t pid)
{
  const std::string dir = "/proc/" + std::to_string(pid);
  ProcessSample sample;
  sample.at = std::chrono::steady_clock::now();

  const auto fields = StatFieldsAfterName(dir + "/stat");
  // utime is field 14, stime 15, num_threads 20 (proc(5)).
  if (fields.size() < 18) {
    throw std::runtime_error(
      dir + "/stat has " + std::to_string(fields.size() + 2) + " fields, expected at least 20");
  }
  const double ticks_per_second = static_cast<double>(sysconf(_SC_CLK_TCK));
  sample.cpu_seconds =
    static_cast<double>(std::stoull(fields[11]) + std::stoull(fields[12])) / ticks_per_second;
  sample.threads = std::stol(fields[17]);
  sample.on_cpu_seconds = OnCpuSeconds(dir);

  std::istringstream status(ReadFile(dir + "/status"));
  std::string line;
  bool found = false;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      sample.rss_kib = std::stol(line.substr(6));
      found = true;
      break;
    }
  }
  if (!found) {
    throw std::runtime_error("no VmRSS line in " + dir + "/status");
  }
  return sample;
}

namespace
{

double WallSeconds(const ProcessSample & first, const ProcessSample & last)
{
  const double wall = std::chrono::duration<double>(last.at - first.at).count();
  if (wall <= 0.0) {
    throw std::invalid_argument("CPU samples are not in time order");
  }
  return wall;
}

}  // namespace

double CpuPercent(const ProcessSample & first, const ProcessSample & last)
{
  return 100.0 * (last.on_cpu_seconds - first.on_cpu_seconds) / WallSeconds(first, last);
}

double StatCpuPercent(const ProcessSample & first, const ProcessSample & last)
{
  return 100.0 * (last.cpu_seconds - first.cpu_seconds) / WallSeconds(first, last);
}

}  // namespace task_center_bench

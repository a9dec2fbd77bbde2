// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "probe_process.hpp"

#include <chrono>
#include <stdexcept>
#include <utility>

namespace
{

ProbeRun Run(test_support::Launch launch)
{
  launch.program = LOGGER_PROBE_PATH;
  launch.inherit_environment = false;
  test_support::ChildProcess probe(launch);
  const std::optional<int> status = probe.WaitExit(std::chrono::seconds(60));
  if (!status) {
    throw std::runtime_error(std::string(LOGGER_PROBE_PATH) + " did not end within 60 s");
  }
  return ProbeRun{probe.StdoutText(), probe.Stderr(), *status, probe.pid()};
}

}  // namespace

ProbeRun RunProbe(
  const std::vector<std::string> & args, const Environment & env, std::string (*prepare_child)())
{
  test_support::Launch launch;
  launch.args = args;
  launch.env = env;
  launch.prepare_child = prepare_child;
  return Run(launch);
}

ProbeRun RunProbeOnTerminal(const std::vector<std::string> & args, const Environment & env)
{
  test_support::Launch launch;
  launch.args = args;
  launch.env = env;
  launch.on_terminal = true;
  return Run(launch);
}

std::vector<std::string> Lines(const std::string & text)
{
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Runs the logger probe as a child process with exactly the environment a test
// case names, and collects what it wrote.
#ifndef PROBE_PROCESS_HPP_
#define PROBE_PROCESS_HPP_

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "process_test_support/child_process.hpp"

struct ProbeRun
{
  std::string out;  // standard output (on a terminal: everything the terminal got)
  std::string err;  // standard error (empty on a terminal)
  // The exit code; -signal if a signal ended the probe.
  int exit_code = -1;
  pid_t pid = -1;
};

using Environment = std::map<std::string, std::string>;

// Exit code of a probe whose `prepare_child` step failed; its reason is on
// standard error.
constexpr int kPrepareFailed = test_support::ChildProcess::kPrepareFailed;

// Runs the probe with its standard output and error on pipes. The child gets
// only `env` plus the parent's PATH and LD_LIBRARY_PATH, so no SPDLOG_*, TERM or
// COLORTERM leaks in from the test's own environment. `prepare_child`, if
// given, runs in the child just before the probe starts; it returns an empty
// text on success, else the reason it failed. The tests fork while
// single-threaded, so the step may run ordinary code.
ProbeRun RunProbe(
  const std::vector<std::string> & args, const Environment & env,
  std::string (*prepare_child)() = nullptr);

// The same with the probe's standard streams on a pseudo-terminal whose output
// processing is off, so the bytes read are the bytes written.
ProbeRun RunProbeOnTerminal(const std::vector<std::string> & args, const Environment & env);

// Splits text into lines at "\n"; a text without a final newline keeps its
// last fragment as a line.
std::vector<std::string> Lines(const std::string & text);

#endif  // PROBE_PROCESS_HPP_

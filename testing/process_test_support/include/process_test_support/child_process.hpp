// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A program started by a test or a benchmark: its standard output and error
// are collected as they come, so the caller can wait for a line, signal the
// program and read how it ended.
//
// Exit status convention (WaitExit): the exit code when the program exited,
// -N when signal N killed it.
#ifndef PROCESS_TEST_SUPPORT__CHILD_PROCESS_HPP_
#define PROCESS_TEST_SUPPORT__CHILD_PROCESS_HPP_

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test_support
{

// How to start the program.
struct Launch
{
  std::string program;
  std::vector<std::string> args;
  // Entries set in the child's environment; with inherit_environment an empty
  // value unsets the name.
  std::map<std::string, std::string> env;
  // false: the child gets exactly `env` (empty values too) plus the caller's
  // PATH, LD_LIBRARY_PATH and the sanitizers' *SAN_OPTIONS unless `env` names
  // them, so nothing else of the caller's environment leaks in.
  bool inherit_environment = true;
  // Standard input, output and error on a pseudo-terminal whose output
  // processing is off (the bytes read are the bytes written; everything
  // arrives as standard output).
  bool on_terminal = false;
  // Descriptors of the caller that the child gets as 3, 4, ... in this order
  // (a pipe a program speaks a protocol on, such as chromium's
  // --remote-debugging-pipe on 3 and 4). None other above 2 reaches it. The
  // caller still owns and closes its copies.
  std::vector<int> pass_descriptors = {};
  // Runs in the child just before exec; returns an empty text on success,
  // else the reason it failed (written to standard error; the child then
  // exits with kPrepareFailed). The parent must fork while single-threaded
  // for this to run arbitrary code safely.
  std::string (*prepare_child)() = nullptr;
};

class ChildProcess
{
public:
  // Exit code of a child whose exec failed (the reason is on standard error).
  static constexpr int kExecFailed = 127;
  // Exit code of a child whose Launch::prepare_child step failed, or whose
  // Launch::pass_descriptors could not be put in place.
  static constexpr int kPrepareFailed = 126;

  // Starts `program` with `args`; `env` entries are set (an empty value unsets).
  ChildProcess(
    const std::string & program, const std::vector<std::string> & args,
    const std::map<std::string, std::string> & env = {});
  explicit ChildProcess(const Launch & launch);
  // Kills a program that is still running, reaps it and stops reading.
  ~ChildProcess();
  ChildProcess(const ChildProcess &) = delete;
  ChildProcess & operator=(const ChildProcess &) = delete;

  // Waits until a line of standard output satisfies `match`; returns it.
  // Gives up early once the program has closed its output.
  std::optional<std::string> WaitForLine(
    const std::function<bool(const std::string &)> & match, std::chrono::milliseconds timeout);
  std::optional<std::string> WaitForLineContaining(
    const std::string & text, std::chrono::milliseconds timeout);
  // Waits until `count` lines of standard output contain `text`.
  bool WaitForCount(const std::string & text, std::size_t count, std::chrono::milliseconds timeout);
  void Signal(int signal_number);
  // Exit code if the program ended within `timeout`; -signal if a signal killed it.
  // Once it has ended, everything it wrote has been collected.
  std::optional<int> WaitExit(std::chrono::milliseconds timeout);

  pid_t pid() const { return pid_; }
  // Complete lines of standard output; a last line without a newline joins
  // them once the output is closed.
  std::vector<std::string> StdoutLines() const;
  std::vector<std::string> LinesContaining(const std::string & text) const;
  // Standard output byte for byte.
  std::string StdoutText() const;
  std::string Stderr() const;

private:
  void ReadStream(int fd, bool is_stdout);

  pid_t pid_ = -1;
  std::optional<int> exit_status_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> stdout_lines_;
  std::string stdout_text_;
  std::string stdout_partial_;
  std::string stderr_text_;
  int open_streams_ = 0;
  std::thread stdout_reader_;
  std::thread stderr_reader_;
};

}  // namespace test_support

#endif  // PROCESS_TEST_SUPPORT__CHILD_PROCESS_HPP_

// A program started by a test: its standard output and error are collected
// line by line, so the test can wait for a line, signal it and read its exit.
#pragma once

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

class ChildProcess
{
public:
  // Starts `program` with `args`; `env` entries are set (an empty value unsets).
  ChildProcess(
    const std::string & program, const std::vector<std::string> & args,
    const std::map<std::string, std::string> & env = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess &) = delete;
  ChildProcess & operator=(const ChildProcess &) = delete;

  // Waits until a line of standard output satisfies `match`; returns it.
  std::optional<std::string> WaitForLine(
    const std::function<bool(const std::string &)> & match, std::chrono::milliseconds timeout);
  std::optional<std::string> WaitForLineContaining(
    const std::string & text, std::chrono::milliseconds timeout);
  // Waits until `count` lines of standard output contain `text`.
  bool WaitForCount(const std::string & text, std::size_t count, std::chrono::milliseconds timeout);
  void Signal(int signal_number);
  // Exit status if the program exited normally within `timeout`; -signal if killed by one.
  // Once it has exited, everything it wrote has been collected.
  std::optional<int> WaitExit(std::chrono::milliseconds timeout);

  pid_t pid() const { return pid_; }
  std::vector<std::string> StdoutLines() const;
  std::vector<std::string> LinesContaining(const std::string & text) const;
  std::string Stderr() const;

private:
  void ReadStream(int fd, bool is_stdout);

  pid_t pid_ = -1;
  std::optional<int> exit_status_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> stdout_lines_;
  std::string stdout_partial_;
  std::string stderr_text_;
  int open_streams_ = 2;
  std::thread stdout_reader_;
  std::thread stderr_reader_;
};

}  // namespace test_support

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "process_test_support/child_process.hpp"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

// Runs a program on pipes or on a pseudo-terminal and collects its output for a test to wait on.
// The constructor prepares the argument and environment arrays and forks; ExecChild turns the
// child into the program, while the parent starts one ReadStream thread per output stream. Those
// threads fill the text and line buffers under mutex_ and signal changed_, on which WaitForLine
// and WaitExit sleep. open_streams_ reaches zero when the readers have met the end of their
// streams, so waiters know that no more output will come. The destructor makes sure the child is
// dealt with before it joins the readers.
extern char ** environ;

namespace test_support
{
namespace
{

std::runtime_error SystemError(const std::string & what)
{
  return std::runtime_error(what + " failed: " + std::strerror(errno));
}

// Builds the child's "NAME=value" strings through a map, so each name occurs once. An empty value
// in launch.env removes an inherited variable, but without inheritance it is passed on as an empty
// one.
std::vector<std::string> Environment(const Launch & launch)
{
  std::map<std::string, std::string> full;
  if (launch.inherit_environment) {
    for (char ** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      // Only the first '=' separates, so "A=b=c" is the variable A with the value "b=c".
      const auto equals = text.find('=');
      if (equals != std::string::npos) {
        full[text.substr(0, equals)] = text.substr(equals + 1);
      }
    }
    for (const auto & [name, value] : launch.env) {
      if (value.empty()) {
        full.erase(name);
      } else {
        full[name] = value;
      }
    }
  } else {
    full = launch.env;
    // The sanitizer runtimes' options too, so an instrumented child reports as
    // the test that starts it does.
    for (const char * inherited :
         {"PATH", "LD_LIBRARY_PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
      const char * value = std::getenv(inherited);
      if (value != nullptr && full.count(inherited) == 0) {
        full[inherited] = value;
      }
    }
  }
  std::vector<std::string> envp;
  for (const auto & [name, value] : full) {
    envp.push_back(name + "=" + value);
  }
  return envp;
}

// The pointers lead into the caller's strings, so `texts` must outlive them and stay unchanged
// until execve. The closing null pointer is how execve finds the end of the array.
std::vector<char *> Pointers(std::vector<std::string> & texts)
{
  std::vector<char *> pointers;
  for (std::string & text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// In the child, with its standard streams in place: nothing else of the
// parent's descriptors (DDS sockets, other children's pipes) and none of its
// signal mask or ignored signals reaches the program, only the descriptors
// passed on purpose. `moved`, sized before fork, takes their temporary copies.
[[noreturn]] void ExecChild(
  const Launch & launch, char ** argv, char ** envp, std::vector<int> & moved)
{
  // First above every target, so that no passed descriptor is overwritten
  // before it has been copied to its place.
  const int first_free = 3 + static_cast<int>(launch.pass_descriptors.size());
  // With descriptors {7, 3} to pass, first_free is 5: both are copied to 5 or above, then moved to
  // 3 and 4. Moving 7 straight to 3 would destroy the second one before its turn.
  for (std::size_t i = 0; i < launch.pass_descriptors.size(); ++i) {
    moved[i] = fcntl(launch.pass_descriptors[i], F_DUPFD, first_free);
    if (moved[i] < 0) {
      const std::string message = "passing descriptor " +
                                  std::to_string(launch.pass_descriptors[i]) +
                                  " failed: " + std::strerror(errno) + "\n";
      (void)!write(STDERR_FILENO, message.data(), message.size());
      _exit(ChildProcess::kPrepareFailed);
    }
  }
  for (std::size_t i = 0; i < moved.size(); ++i) {
    dup2(moved[i], 3 + static_cast<int>(i));
  }
  // Everything from 3 up to first_free is now a passed descriptor, so this closes the temporary
  // copies and all else that was inherited.
  close_range(static_cast<unsigned int>(first_free), ~0U, 0);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // exec resets caught signals to their defaults by itself but leaves ignored ones ignored, hence
  // the explicit reset.
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD}) {
    signal(signal_number, SIG_DFL);
  }
  // The hook runs after descriptors and signals are in place, and what it returns decides: an
  // empty string means go on, any other text is written to standard error and ends the child.
  if (launch.prepare_child != nullptr) {
    const std::string problem = launch.prepare_child();
    if (!problem.empty()) {
      (void)!write(STDERR_FILENO, problem.data(), problem.size());
      _exit(ChildProcess::kPrepareFailed);
    }
  }
  // There is no PATH search, so launch.program has to be a path. execve returns only when it
  // fails.
  execve(argv[0], argv, envp);
  const std::string message = "exec " + launch.program + " failed: " + std::strerror(errno) + "\n";
  (void)!write(STDERR_FILENO, message.data(), message.size());
  _exit(ChildProcess::kExecFailed);
}

}  // namespace

// The braces fill Launch by position: program, args and env must remain its first members, in this
// order.
ChildProcess::ChildProcess(
  const std::string & program, const std::vector<std::string> & args,
  const std::map<std::string, std::string> & env)
: ChildProcess(Launch{program, args, env})
{
}

ChildProcess::ChildProcess(const Launch & launch)
{
  // The texts and pointer arrays are made before the fork, so the child finds them ready; they
  // live until the constructor ends.
  std::vector<std::string> argv_texts{launch.program};
  argv_texts.insert(argv_texts.end(), launch.args.begin(), launch.args.end());
  std::vector<std::string> envp_texts = Environment(launch);
  std::vector<char *> argv = Pointers(argv_texts);
  std::vector<char *> envp = Pointers(envp_texts);
  std::vector<int> moved(launch.pass_descriptors.size(), -1);

  if (launch.on_terminal) {
    // Raw mode keeps the terminal from turning "\n" into "\r\n", so lines arrive as the program
    // wrote them.
    termios mode{};
    cfmakeraw(&mode);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    int master = -1;
    pid_ = forkpty(&master, nullptr, &mode, &size);
    if (pid_ < 0) {
      throw SystemError("forkpty");
    }
    if (pid_ == 0) {
      ExecChild(launch, argv.data(), envp.data(), moved);
    }
    // Close-on-exec keeps other programs started later from holding this master open.
    fcntl(master, F_SETFD, FD_CLOEXEC);
    // A terminal merges standard output and standard error, so one reader is enough and Stderr()
    // stays empty.
    open_streams_ = 1;
    stdout_reader_ = std::thread(&ChildProcess::ReadStream, this, master, true);
    return;
  }

  int out_pipe[2];
  int err_pipe[2];
  // dup2 in the child yields copies without the close-on-exec flag, so the program keeps its
  // streams while the original pipe ends vanish at exec.
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    throw SystemError("pipe");
  }
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    throw SystemError("pipe");
  }
  const int null_input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  pid_ = fork();
  if (pid_ < 0) {
    throw SystemError("fork");
  }
  if (pid_ == 0) {
    dup2(null_input, STDIN_FILENO);
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    ExecChild(launch, argv.data(), envp.data(), moved);
  }
  close(null_input);
  // The parent must give up its write ends, or the readers would never see end of file.
  close(out_pipe[1]);
  close(err_pipe[1]);
  // Set before the threads start, because each of them decrements it when it finishes.
  open_streams_ = 2;
  stdout_reader_ = std::thread(&ChildProcess::ReadStream, this, out_pipe[0], true);
  stderr_reader_ = std::thread(&ChildProcess::ReadStream, this, err_pipe[0], false);
}

ChildProcess::~ChildProcess()
{
  // A zero timeout checks once and reaps a child that has already ended; only one still running is
  // killed. Each join below returns once its stream has ended.
  if (!WaitExit(std::chrono::milliseconds(0))) {
    Signal(SIGKILL);
    WaitExit(std::chrono::seconds(5));
  }
  stdout_reader_.join();
  if (stderr_reader_.joinable()) {
    stderr_reader_.join();
  }
}

// Reads until end of file, or EIO, which is how a pseudo-terminal's master
// reports that the program closed the terminal.
void ChildProcess::ReadStream(int fd, bool is_stdout)
{
  char buffer[4096];
  while (true) {
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (!is_stdout) {
      stderr_text_.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    stdout_text_.append(buffer, static_cast<std::size_t>(n));
    stdout_partial_.append(buffer, static_cast<std::size_t>(n));
    std::size_t newline;
    // One read may hold several lines or part of one: "ab\ncd" yields the line "ab" and leaves
    // "cd" in stdout_partial_ for the next read.
    while ((newline = stdout_partial_.find('\n')) != std::string::npos) {
      stdout_lines_.push_back(stdout_partial_.substr(0, newline));
      stdout_partial_.erase(0, newline + 1);
    }
    changed_.notify_all();
  }
  close(fd);
  std::lock_guard<std::mutex> lock(mutex_);
  // A last line without a newline is stored before open_streams_ drops, under the same lock, so a
  // waiter that sees zero has also seen that line.
  if (is_stdout && !stdout_partial_.empty()) {
    stdout_lines_.push_back(stdout_partial_);
    stdout_partial_.clear();
  }
  --open_streams_;
  changed_.notify_all();
}

// Looks at the lines from the very first one, so output that came before the call counts too.
// `match` runs with mutex_ held and must not call methods that lock it, such as StdoutLines.
std::optional<std::string> ChildProcess::WaitForLine(
  const std::function<bool(const std::string &)> & match, std::chrono::milliseconds timeout)
{
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock<std::mutex> lock(mutex_);
  // Remembers how far the search got, so `match` sees each line once per call; WaitForCount relies
  // on that for its tally.
  std::size_t checked = 0;
  while (true) {
    for (; checked < stdout_lines_.size(); ++checked) {
      if (match(stdout_lines_[checked])) {
        return stdout_lines_[checked];
      }
    }
    if (open_streams_ == 0) {
      return std::nullopt;
    }
    if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
      // Lines may have been added between the deadline and getting the lock back, so they get one
      // last look.
      for (; checked < stdout_lines_.size(); ++checked) {
        if (match(stdout_lines_[checked])) {
          return stdout_lines_[checked];
        }
      }
      return std::nullopt;
    }
  }
}

std::optional<std::string> ChildProcess::WaitForLineContaining(
  const std::string & text, std::chrono::milliseconds timeout)
{
  return WaitForLine(
    [&](const std::string & line) { return line.find(text) != std::string::npos; }, timeout);
}

// Counts matching lines, not occurrences: a line that holds the text twice adds one. `count` must
// be at least 1, as the tally is raised before it is compared.
bool ChildProcess::WaitForCount(
  const std::string & text, std::size_t count, std::chrono::milliseconds timeout)
{
  std::size_t seen = 0;
  return WaitForLine(
           [&](const std::string & line) {
             return line.find(text) != std::string::npos && ++seen == count;
           },
           timeout)
    .has_value();
}

void ChildProcess::Signal(int signal_number)
{
  // Once the child is reaped its process id may belong to another process, so nothing is sent
  // then.
  if (pid_ > 0 && !exit_status_) {
    kill(pid_, signal_number);
  }
}

// Polls every 5 ms and keeps the status, since a child can be reaped only once; later calls return
// the stored value.
std::optional<int> ChildProcess::WaitExit(std::chrono::milliseconds timeout)
{
  if (exit_status_) {
    return exit_status_;
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Exit code 3 gives 3, while death by SIGKILL gives -9, so a negative status means a signal.
      exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
      std::unique_lock<std::mutex> lock(mutex_);
      // Gives the readers time to take in the last output, so that callers can read it right
      // after. The wait is bounded because a descendant of the child may still hold the streams
      // open.
      changed_.wait_for(lock, std::chrono::seconds(2), [this] { return open_streams_ == 0; });
      return exit_status_;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Returns a copy, which the caller can walk through while the reader goes on adding lines. An
// unfinished last line is missing until the stream ends; StdoutText has it at once.
std::vector<std::string> ChildProcess::StdoutLines() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return stdout_lines_;
}

std::vector<std::string> ChildProcess::LinesContaining(const std::string & text) const
{
  std::vector<std::string> found;
  for (const auto & line : StdoutLines()) {
    if (line.find(text) != std::string::npos) {
      found.push_back(line);
    }
  }
  return found;
}

std::string ChildProcess::StdoutText() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return stdout_text_;
}

std::string ChildProcess::Stderr() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return stderr_text_;
}

}  // namespace test_support

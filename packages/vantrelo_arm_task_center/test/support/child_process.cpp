/*
 * Runs a program as a child process and collects its output while the caller waits for lines or
 * for its exit. The constructor forks and starts one reader thread per stream; the readers fill
 * the shared text under mutex_ and signal changed_, which wakes the waiting methods. WaitExit
 * reaps the child and keeps its status, and Signal relies on that status to leave a reaped pid
 * alone. The destructor kills a child that is still running before it joins the readers.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace test_support
{

ChildProcess::ChildProcess(
  const std::string & program, const std::vector<std::string> & args,
  const std::map<std::string, std::string> & env)
{
  int out_pipe[2];
  int err_pipe[2];
  // Close-on-exec keeps the original pipe ends out of the started program; the copies dup2 makes
  // for stdout and stderr do not carry the flag and stay open.
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe failed: ") + std::strerror(errno));
  }
  std::vector<std::string> argv_storage{program};
  argv_storage.insert(argv_storage.end(), args.begin(), args.end());

  pid_ = fork();
  if (pid_ < 0) {
    throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
  }
  if (pid_ == 0) {
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    for (const auto & [key, value] : env) {
      // An empty value removes the variable; everything not named in env is inherited from the
      // parent.
      if (value.empty()) {
        unsetenv(key.c_str());
      } else {
        setenv(key.c_str(), value.c_str(), 1);
      }
    }
    std::vector<char *> argv;
    for (auto & arg : argv_storage) {
      argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    const std::string message = "exec " + program + " failed: " + std::strerror(errno) + "\n";
    (void)!write(STDERR_FILENO, message.data(), message.size());
    // _exit skips the exit handlers and stdio buffers copied from the parent, which exit would run
    // and flush a second time.
    _exit(127);
  }
  // The parent must drop its write ends, or the readers would never see end of file and the joins
  // in the destructor would hang.
  close(out_pipe[1]);
  close(err_pipe[1]);
  stdout_reader_ = std::thread(&ChildProcess::ReadStream, this, out_pipe[0], true);
  stderr_reader_ = std::thread(&ChildProcess::ReadStream, this, err_pipe[0], false);
}

ChildProcess::~ChildProcess()
{
  // A zero timeout still polls once, so a child that has already ended is reaped here and not
  // killed.
  if (!WaitExit(std::chrono::milliseconds(0))) {
    Signal(SIGKILL);
    WaitExit(std::chrono::seconds(5));
  }
  stdout_reader_.join();
  stderr_reader_.join();
}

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
    stdout_partial_.append(buffer, static_cast<std::size_t>(n));
    std::size_t newline;
    // A read can end in the middle of a line: after "ab\ncd" the line "ab" is stored and "cd"
    // waits in stdout_partial_ for its newline.
    while ((newline = stdout_partial_.find('\n')) != std::string::npos) {
      stdout_lines_.push_back(stdout_partial_.substr(0, newline));
      stdout_partial_.erase(0, newline + 1);
    }
    changed_.notify_all();
  }
  close(fd);
  std::lock_guard<std::mutex> lock(mutex_);
  // Reaching zero tells WaitExit that both streams have been read to their end.
  --open_streams_;
  changed_.notify_all();
}

// Lines that arrived before the call are checked too, and each line is offered to match once, in
// order. match runs with mutex_ held, so it must not call a method that locks it.
std::optional<std::string> ChildProcess::WaitForLine(
  const std::function<bool(const std::string &)> & match, std::chrono::milliseconds timeout)
{
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock<std::mutex> lock(mutex_);
  std::size_t checked = 0;
  while (true) {
    for (; checked < stdout_lines_.size(); ++checked) {
      if (match(stdout_lines_[checked])) {
        return stdout_lines_[checked];
      }
    }
    if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
      // Lines may have been added between the timeout and getting the lock back, so the rest is
      // checked once more.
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

bool ChildProcess::WaitForCount(
  const std::string & text, std::size_t count, std::chrono::milliseconds timeout)
{
  std::size_t seen = 0;
  return WaitForLine(
           [&](const std::string & line) {
             // Counts lines, not occurrences: a line holding the text twice adds one. It relies on
             // WaitForLine offering each line once, and count must be at least 1.
             return line.find(text) != std::string::npos && ++seen == count;
           },
           timeout)
    .has_value();
}

void ChildProcess::Signal(int signal_number)
{
  // Once the child is reaped the system may give its pid to another process, so no signal is sent
  // after that.
  if (pid_ > 0 && !exit_status_) {
    kill(pid_, signal_number);
  }
}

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
      // An exit code is kept as it is and death by a signal becomes negative: exit(3) gives 3,
      // SIGKILL gives -9.
      exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
      std::unique_lock<std::mutex> lock(mutex_);
      // Lets the readers drain the pipes, so the output is normally complete when the status is
      // returned. The wait is bounded because a process the child started may still hold a pipe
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

std::vector<std::string> ChildProcess::StdoutLines() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return stdout_lines_;
}

std::vector<std::string> ChildProcess::LinesContaining(const std::string & text) const
{
  std::vector<std::string> found;
  // Searches a copy, so the readers are not blocked meanwhile.
  for (const auto & line : StdoutLines()) {
    if (line.find(text) != std::string::npos) {
      found.push_back(line);
    }
  }
  return found;
}

std::string ChildProcess::Stderr() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return stderr_text_;
}

}  // namespace test_support

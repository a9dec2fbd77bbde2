/*
 * Runs the program at ARMCTL_PATH as a child and collects its standard output as lines and its
 * standard error as one text, each through a pipe. No thread reads in the background: the waiting
 * calls drive pump(), so output stays in the pipes between them. A descriptor of -1 means that
 * stream has ended, and a set exit_code_ means the child has been reaped. From then on its pid may
 * belong to another process, so neither interrupt() nor the destructor signals it.
 */
#include "armctl_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vantrelo_arm_tools
{
namespace test
{
namespace
{

using Clock = std::chrono::steady_clock;

// Takes the descriptor by reference so that the member itself becomes -1; pump() then skips it and
// a second close does nothing.
void close_fd(int & fd)
{
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

}  // namespace

ArmctlProcess::ArmctlProcess(const std::vector<std::string> & arguments)
{
  int out_pipe[2];
  int err_pipe[2];
  // dup2 does not copy the close-on-exec flag, so the child's standard output and error survive
  // execv while the original pipe ends do not.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
  }
  std::vector<std::string> argv_strings{ARMCTL_PATH};
  argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
  std::vector<char *> argv;
  // argv points into argv_strings, so the loop must take references and the strings must not
  // change before execv. All this is built before fork, which spares the child from allocating
  // memory.
  for (auto & argument : argv_strings) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ < 0) {
    throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  }
  if (pid_ == 0) {
    ::dup2(out_pipe[1], STDOUT_FILENO);
    ::dup2(err_pipe[1], STDERR_FILENO);
    // The test's own DDS sockets stay with the test.
    ::close_range(3, ~0U, 0);
    // The test process may block SIGINT for its own executor; armctl must see it.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGINT, SIG_DFL);
    ::execv(argv[0], argv.data());
    // _exit skips the exit handlers and the stdio buffers copied from the test process, which exit
    // would run and flush a second time.
    _exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // With the parent's write ends closed above, a pipe reports end of file once the child's side is
  // closed. The draining loop in wait_for_exit depends on that to finish.
  stdout_fd_ = out_pipe[0];
  stderr_fd_ = err_pipe[0];
  ::fcntl(stdout_fd_, F_SETFL, O_NONBLOCK);
  ::fcntl(stderr_fd_, F_SETFL, O_NONBLOCK);
}

ArmctlProcess::~ArmctlProcess()
{
  // An unreaped child keeps its pid even after it has ended, so the kill cannot hit another
  // process. SIGKILL cannot be caught, and waitpid then removes the zombie.
  if (!exit_code_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  close_fd(stdout_fd_);
  close_fd(stderr_fd_);
}

// Polls once and reads at most 4096 bytes from each ready stream, so callers loop over it.
void ArmctlProcess::pump(std::chrono::milliseconds timeout)
{
  pollfd fds[2];
  nfds_t count = 0;
  for (int fd : {stdout_fd_, stderr_fd_}) {
    if (fd >= 0) {
      fds[count++] = pollfd{fd, POLLIN, 0};
    }
  }
  if (count == 0) {
    return;
  }
  if (::poll(fds, count, static_cast<int>(timeout.count())) <= 0) {
    return;
  }
  for (nfds_t i = 0; i < count; ++i) {
    // A hangup may come without POLLIN; it still has to lead to a read, whose result of 0 closes
    // the stream.
    if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
      continue;
    }
    char buffer[4096];
    const ssize_t got = ::read(fds[i].fd, buffer, sizeof(buffer));
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
      close_fd(fds[i].fd == stdout_fd_ ? stdout_fd_ : stderr_fd_);
      continue;
    }
    if (got < 0) {
      continue;
    }
    if (fds[i].fd == stderr_fd_) {
      error_text_.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    partial_line_.append(buffer, static_cast<std::size_t>(got));
    std::string::size_type newline;
    // A read can end in mid-line: "ab\ncd" stores "ab" and leaves "cd" in partial_line_ until its
    // newline arrives.
    while ((newline = partial_line_.find('\n')) != std::string::npos) {
      lines_.push_back(partial_line_.substr(0, newline));
      partial_line_.erase(0, newline + 1);
    }
  }
}

std::optional<std::string> ArmctlProcess::wait_for_line(
  const std::string & text, std::chrono::milliseconds timeout)
{
  const auto deadline = Clock::now() + timeout;
  // Starts at 0, so a line read before this call also matches; within the call each line is tested
  // once.
  std::size_t checked = 0;
  while (true) {
    for (; checked < lines_.size(); ++checked) {
      if (lines_[checked].find(text) != std::string::npos) {
        return lines_[checked];
      }
    }
    const auto now = Clock::now();
    if (now >= deadline || (stdout_fd_ < 0 && stderr_fd_ < 0)) {
      return std::nullopt;
    }
    // The cast truncates, so 0.4 ms left would become a zero timeout and a busy loop; the added
    // millisecond prevents that.
    pump(std::min(
      std::chrono::milliseconds(50),
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
        std::chrono::milliseconds(1)));
  }
}

std::optional<int> ArmctlProcess::wait_for_exit(std::chrono::milliseconds timeout)
{
  const auto deadline = Clock::now() + timeout;
  while (!exit_code_) {
    int status = 0;
    // Checks without blocking, because the pipes must be emptied meanwhile: a child facing a full
    // pipe would block in write and never exit.
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // A child ended by SIGKILL, signal 9, is reported as 137.
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (Clock::now() >= deadline) {
      return std::nullopt;
    }
    pump(std::chrono::milliseconds(20));
  }
  // The child is gone: read what it left in the pipes.
  while (stdout_fd_ >= 0 || stderr_fd_ >= 0) {
    pump(std::chrono::milliseconds(100));
  }
  // Last output without a newline still counts as a line, now that nothing more can follow.
  if (!partial_line_.empty()) {
    lines_.push_back(partial_line_);
    partial_line_.clear();
  }
  return exit_code_;
}

void ArmctlProcess::interrupt()
{
  if (!exit_code_) {
    ::kill(pid_, SIGINT);
  }
}

std::vector<std::string> ArmctlProcess::lines_containing(const std::string & text) const
{
  std::vector<std::string> found;
  for (const auto & line : lines_) {
    if (line.find(text) != std::string::npos) {
      found.push_back(line);
    }
  }
  return found;
}

ArmctlOutcome run_armctl(
  const std::vector<std::string> & arguments, std::chrono::milliseconds timeout)
{
  ArmctlProcess process(arguments);
  ArmctlOutcome outcome;
  // After a timeout this is empty, the output read so far is still copied, and the destructor of
  // process kills the child on return.
  outcome.exit_code = process.wait_for_exit(timeout);
  outcome.lines = process.lines();
  outcome.error_text = process.error_text();
  return outcome;
}

}  // namespace test
}  // namespace vantrelo_arm_tools

// Test helper: a child process (the peer program) with its standard output on
// a pipe; killed and reaped when the handle goes away.
#ifndef RCLCPP_TEST__PROCESS_HPP_
#define RCLCPP_TEST__PROCESS_HPP_

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Runs a child program and lets a test follow it through its output lines, its exit status and
// signals. The constructor spawns it with stdout on a pipe and with the environment as it is at
// that moment, so variables must be set beforehand. Output is collected in a buffer that survives
// between waits for lines. A separate polling helper waits for arbitrary conditions in the test's
// own process.
extern char ** environ;

namespace rclcpp_test
{

class Process
{
public:
  explicit Process(const std::vector<std::string> & args)
  {
    int fds[2];
    if (::pipe(fds) != 0) {
      throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // The pointers refer to the strings in args, which outlive the spawn call. The list must end
    // with a null pointer, and args[0] has to be a path because posix_spawn does not search PATH.
    std::vector<char *> argv;
    for (const auto & a : args) {
      argv.push_back(const_cast<char *>(a.c_str()));
    }
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The parent's copy of the write end is closed by now; while it stayed open, reading could not
    // report end of file after the child exits.
    out_ = fds[0];
    // The destructor does not run when a constructor throws, so the read end is closed here.
    if (rc != 0) {
      ::close(out_);
      throw std::runtime_error("could not start " + args[0]);
    }
  }

  ~Process()
  {
    // Once wait() has reaped the child, its pid may belong to another process and must not be
    // signalled.
    if (!exited_) {
      ::kill(pid_, SIGKILL);
      int status;
      ::waitpid(pid_, &status, 0);
    }
    ::close(out_);
  }

  Process(const Process &) = delete;
  Process & operator=(const Process &) = delete;

  // Reads stdout until a line equal to `line` or the timeout.
  bool wait_for_line(const std::string & line, std::chrono::milliseconds timeout)
  {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      size_t pos;
      // Complete lines already in the buffer are checked before reading more. Lines ahead of the
      // match are dropped and later ones kept: with "a\nready\nb\n", waiting for "ready" leaves
      // "b\n" for the next call.
      while ((pos = buffer_.find('\n')) != std::string::npos) {
        const std::string got = buffer_.substr(0, pos);
        buffer_.erase(0, pos + 1);
        if (got == line) {
          return true;
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        return false;
      }
      struct pollfd pfd
      {
        out_, POLLIN, 0
      };
      if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) {
        continue;
      }
      char chunk[256];
      const ssize_t n = ::read(out_, chunk, sizeof(chunk));
      // End of file or a read error ends the wait before the timeout. A last line without a
      // newline is not matched.
      if (n <= 0) {
        return false;
      }
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  void signal(int signum) { ::kill(pid_, signum); }

  // The exit status, or nothing if the process is still running at the timeout.
  std::optional<int> wait(std::chrono::milliseconds timeout)
  {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      int status = 0;
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        exited_ = true;
        // A death by signal is reported as a shell does: exit code 0 gives 0, while SIGKILL (9)
        // gives 137.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        return std::nullopt;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool exited_ = false;
  std::string buffer_;
};

// Polls `condition` every 10 ms until it holds or the timeout passes.
template <typename Condition>
bool wait_until(Condition condition, std::chrono::milliseconds timeout)
{
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace rclcpp_test

#endif  // RCLCPP_TEST__PROCESS_HPP_

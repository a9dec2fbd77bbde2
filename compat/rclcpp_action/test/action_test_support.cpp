#include "action_test_support.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char ** environ;

namespace action_test
{

SpinningExecutor::SpinningExecutor(const std::vector<rclcpp::Node::SharedPtr> & nodes)
: executor_(rclcpp::ExecutorOptions(), 4)
{
  for (const auto & node : nodes) {
    executor_.add_node(node);
  }
  thread_ = std::thread([this]() { executor_.spin(); });
}

SpinningExecutor::~SpinningExecutor()
{
  executor_.cancel();
  thread_.join();
}

bool wait_until(const std::function<bool()> & condition, std::chrono::milliseconds timeout)
{
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

Echo::Goal make_echo_goal(const std::string & label)
{
  Echo::Goal goal;
  goal.label = label;
  goal.count = -(1LL << 40) - 7;
  goal.values = {0.5, -1.25e300, 3.0, 1e-300};
  goal.flag = true;
  goal.tag = {0xde, 0xad, 0x00, 0xff};
  goal.deadline.sec = 1700000000;
  goal.deadline.nanosec = 999999999u;
  return goal;
}

std::vector<int32_t> fibonacci(int32_t order)
{
  std::vector<int32_t> sequence;
  for (int32_t i = 0; i < order; ++i) {
    sequence.push_back(i < 2 ? i : sequence[i - 1] + sequence[i - 2]);
  }
  return sequence;
}

ServerProcess::ServerProcess(const std::vector<std::string> & arguments)
{
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) {
    throw std::runtime_error(std::string("pipe failed: ") + std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);

  std::vector<std::string> argv_strings = {ACTION_TEST_SERVER_PROCESS};
  argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
  std::vector<char *> argv;
  for (auto & argument : argv_strings) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);

  const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  stdout_fd_ = pipe_fds[0];
  if (spawned != 0) {
    close(stdout_fd_);
    throw std::runtime_error(
      std::string("cannot start ") + argv_strings[0] + ": " + std::strerror(spawned));
  }

  // The child prints READY once its servers exist.
  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (output.find("READY\n") == std::string::npos) {
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
                             deadline - std::chrono::steady_clock::now())
                             .count();
    pollfd descriptor{stdout_fd_, POLLIN, 0};
    char buffer[256];
    ssize_t got = 0;
    if (
      remaining <= 0 || poll(&descriptor, 1, static_cast<int>(remaining)) <= 0 ||
      (got = read(stdout_fd_, buffer, sizeof(buffer))) <= 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      close(stdout_fd_);
      throw std::runtime_error("the test server process did not report READY; output: " + output);
    }
    output.append(buffer, static_cast<size_t>(got));
  }
}

ServerProcess::~ServerProcess()
{
  stop();
  close(stdout_fd_);
}

int ServerProcess::stop()
{
  if (pid_ < 0) {
    return exit_status_;
  }
  kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (waitpid(pid_, &exit_status_, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &exit_status_, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
  return exit_status_;
}

}  // namespace action_test

// The armctl executable under test, started as a child process whose standard
// output and error the test reads while it runs.
#ifndef ARMCTL_PROCESS_HPP_
#define ARMCTL_PROCESS_HPP_

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vantrelo_arm_tools
{
namespace test
{

class ArmctlProcess
{
public:
  // Starts ARMCTL_PATH with `arguments` (without the program name); the child
  // inherits the environment, ROS_DOMAIN_ID included.
  explicit ArmctlProcess(const std::vector<std::string> & arguments);
  // Kills a child that is still running and reaps it.
  ~ArmctlProcess();

  ArmctlProcess(const ArmctlProcess &) = delete;
  ArmctlProcess & operator=(const ArmctlProcess &) = delete;

  // Reads output until a standard-output line contains `text`; returns that line.
  std::optional<std::string> wait_for_line(
    const std::string & text, std::chrono::milliseconds timeout);

  // Waits for the child to end; its exit code (128 + signal when killed by one).
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout);

  // Sends SIGINT, as an operator's Ctrl-C.
  void interrupt();

  // Every complete standard-output line read so far.
  const std::vector<std::string> & lines() const { return lines_; }
  // Standard output lines containing `text`.
  std::vector<std::string> lines_containing(const std::string & text) const;
  // Standard error read so far.
  const std::string & error_text() const { return error_text_; }

private:
  // Moves what the pipes hold into lines_ and error_text_, waiting at most `timeout` for some.
  void pump(std::chrono::milliseconds timeout);

  pid_t pid_{-1};
  int stdout_fd_{-1};
  int stderr_fd_{-1};
  std::optional<int> exit_code_;
  std::string partial_line_;
  std::vector<std::string> lines_;
  std::string error_text_;
};

struct ArmctlOutcome
{
  std::optional<int> exit_code;
  std::vector<std::string> lines;
  std::string error_text;
};

// Runs armctl to its end (killing it after `timeout`).
ArmctlOutcome run_armctl(
  const std::vector<std::string> & arguments, std::chrono::milliseconds timeout);

}  // namespace test
}  // namespace vantrelo_arm_tools

#endif  // ARMCTL_PROCESS_HPP_

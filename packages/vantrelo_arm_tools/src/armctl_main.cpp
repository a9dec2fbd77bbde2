// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// armctl: the operator's command line for the arm task center. ROS arguments
// after --ros-args go to ROS; the rest is armctl's own command line.
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "CLI/CLI.hpp"
#include "console_output.hpp"
#include "echo_command.hpp"
#include "exception_service_command.hpp"
#include "exit_codes.hpp"
#include "objects_command.hpp"
#include "param_command.hpp"
#include "rclcpp/rclcpp.hpp"
#include "send_goal_command.hpp"
#include "status_command.hpp"
#include "stop_signal_watch.hpp"
#include "tree_command.hpp"
#include "usage_error.hpp"

namespace
{

using vantrelo_arm_tools::kExitFailed;
using vantrelo_arm_tools::kExitOk;
using vantrelo_arm_tools::kExitUsage;
using vantrelo_arm_tools::print_diagnostic;

// Runs one armctl call from command line to exit code. The ROS arguments are cut off first, CLI11
// parses the rest, and the subcommand that was chosen goes through prepare(), takes_stop_signals()
// and run(), in that order. ROS is started only between prepare() and run(), so a wrong command
// line or goal file ends the call before any ROS context exists. Errors are turned into exit codes
// here: usage errors into kExitUsage, other failures of run() into kExitFailed.
int run_armctl(int argc, char ** argv)
{
  std::vector<std::string> arguments;
  try {
    arguments = rclcpp::remove_ros_arguments(argc, argv);
  } catch (const std::exception & error) {
    print_diagnostic(std::string("bad ROS arguments: ") + error.what());
    return kExitUsage;
  }

  CLI::App armctl(
    "The operator's tool for the arm task center: send a goal, play a detector, stand in for\n"
    "the exception handling, watch what the arm publishes.",
    "armctl");
  // No require_subcommand(): CLI11 would then answer a mistyped verb with
  // "A subcommand is required" instead of naming the word it did not know.
  armctl.footer(
    "Exit codes: 0 ok; 1 a failed outcome (goal rejected, task failed, timeout, ROS error);\n"
    "2 a wrong command line or goal file; 130 send-goal interrupted.\n"
    "ROS arguments go after --ros-args, e.g. armctl echo --ros-args -r __ns:=/robot1\n");
  vantrelo_arm_tools::SendGoalCommand send_goal(armctl);
  vantrelo_arm_tools::ObjectsCommand objects(armctl);
  vantrelo_arm_tools::ExceptionServiceCommand exception_service(armctl);
  vantrelo_arm_tools::EchoCommand echo(armctl);
  vantrelo_arm_tools::ParamCommand param(armctl);
  vantrelo_arm_tools::StatusCommand status(armctl);
  vantrelo_arm_tools::TreeCommand tree(armctl);
  // Points at the locals above, which live until this function returns, so past
  // rclcpp::shutdown().
  const std::vector<vantrelo_arm_tools::Subcommand *> subcommands{
    &send_goal, &objects, &exception_service, &echo, &param, &status, &tree};

  // Borrows the characters of `arguments`, which must not change until parse() is done. "armctl
  // echo --ros-args -r __ns:=/robot1" leaves two entries, "armctl" and "echo".
  std::vector<const char *> own_argv;
  for (const std::string & argument : arguments) {
    own_argv.push_back(argument.c_str());
  }
  try {
    armctl.parse(static_cast<int>(own_argv.size()), own_argv.data());
  } catch (const CLI::ParseError & error) {
    // CLI11 reports --help by an exception too; exit() prints the text and gives 0 for it. Its
    // other codes are all folded into kExitUsage.
    return armctl.exit(error) == 0 ? kExitOk : kExitUsage;
  }

  vantrelo_arm_tools::Subcommand * chosen = nullptr;
  for (auto * subcommand : subcommands) {
    if (subcommand->chosen()) {
      chosen = subcommand;
    }
  }
  if (chosen == nullptr) {
    print_diagnostic(
      "a subcommand is required: send-goal, objects, exception-service, echo, param, status or "
      "tree (see armctl --help)");
    return kExitUsage;
  }
  try {
    chosen->prepare();
  } catch (const vantrelo_arm_tools::UsageError & error) {
    print_diagnostic(error.what());
    return kExitUsage;
  }

  // The hold comes before rclcpp::init(), which then installs no handlers of its own, so the stop
  // signals are left to the command.
  const bool own_signals = chosen->takes_stop_signals();
  if (own_signals) {
    vantrelo_arm_tools::hold_stop_signals();
  }
  try {
    // Gets the original argv, not the stripped one, since ROS needs the remappings and parameters
    // in it.
    rclcpp::init(
      argc, argv, rclcpp::InitOptions(),
      own_signals ? rclcpp::SignalHandlerOptions::None : rclcpp::SignalHandlerOptions::All);
  } catch (const std::exception & error) {
    print_diagnostic(std::string("cannot start ROS: ") + error.what());
    return kExitUsage;
  }
  int exit_code = kExitFailed;
  // std::invalid_argument is itself a std::exception, so its handler must stay first or bad names
  // would count as failed runs.
  try {
    exit_code = chosen->run();
  } catch (const std::invalid_argument & error) {
    // The library's name checks: an action, topic or service name that is not valid.
    print_diagnostic(error.what());
    exit_code = kExitUsage;
  } catch (const std::exception & error) {
    print_diagnostic(error.what());
    exit_code = kExitFailed;
  }
  rclcpp::shutdown();
  return exit_code;
}

}  // namespace

int main(int argc, char ** argv) { return run_armctl(argc, argv); }

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "param_command.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "console_output.hpp"
#include "exit_codes.hpp"
#include "option_checks.hpp"
#include "parameter_text.hpp"
#include "rclcpp/rclcpp.hpp"
#include "tool_node.hpp"
#include "usage_error.hpp"

namespace vantrelo_arm_tools
{

namespace
{

using Seconds = std::chrono::duration<double>;

// Runs one of four parameter verbs against one node. prepare() checks that the operands fit the
// verb and completes the node name; run() waits for the node's parameter services and hands the
// client to the function for the verb, whose return value is the exit code. The same timeout
// applies separately to the wait and to each request, so a whole command may take longer than it.
int list(rclcpp::SyncParametersClient & client, Seconds timeout)
{
  // No prefixes and depth 0, which means recursive, ask for names at all levels.
  auto names = client.list_parameters({}, 0, timeout).names;
  std::sort(names.begin(), names.end());
  for (const std::string & name : names) {
    print_line("  " + name);
  }
  return kExitOk;
}

// A missing parameter shows up either as an empty answer or as a value of type PARAMETER_NOT_SET;
// both print the same line and end with kExitFailed.
int get(rclcpp::SyncParametersClient & client, const std::string & name, Seconds timeout)
{
  const auto parameters = client.get_parameters({name}, timeout);
  if (parameters.empty()) {
    print_line("Parameter not set.");
    return kExitFailed;
  }
  print_line(parameter_value_line(parameters.front().get_parameter_value()));
  return parameters.front().get_type() == rclcpp::PARAMETER_NOT_SET ? kExitFailed : kExitOk;
}

int set(
  rclcpp::SyncParametersClient & client, const std::string & name, const std::string & text,
  Seconds timeout)
{
  // The text alone decides the type sent: 3 is an integer and 3.0 a double, so a node that
  // declared a double may refuse 3.
  const auto results =
    client.set_parameters({rclcpp::Parameter(name, parameter_value_from_text(text))}, timeout);
  // One parameter was sent, so an empty vector means no answer came, as opposed to a refusal,
  // which carries a reason.
  if (results.empty()) {
    print_diagnostic("no answer from the node within " + seconds_text(timeout.count()) + " s");
    return kExitFailed;
  }
  if (!results.front().successful) {
    print_line("Setting parameter failed: " + results.front().reason);
    return kExitFailed;
  }
  print_line("Set parameter successful");
  return kExitOk;
}

// Needs two requests, first the names and then their values, and the node may change in between.
int dump(rclcpp::SyncParametersClient & client, const std::string & node_name, Seconds timeout)
{
  const auto names = client.list_parameters({}, 0, timeout).names;
  const auto parameters = client.get_parameters(names, timeout);
  // A differing count shows that some names got no value; a partial file would look complete, so
  // nothing is printed.
  if (parameters.size() != names.size()) {
    print_diagnostic("the node's parameters changed while they were read; try again");
    return kExitFailed;
  }
  std::fputs(parameters_yaml(node_name, parameters).c_str(), stdout);
  std::fflush(stdout);
  return kExitOk;
}

}  // namespace

// CLI11 fills the positionals in the order they are added. name and value are optional here
// because whether they are needed depends on the verb, which prepare() judges.
ParamCommand::ParamCommand(CLI::App & armctl)
: Subcommand(armctl.add_subcommand(
    "param",
    "A node's parameters, as `ros2 param` shows them:\n"
    "  param list NODE              the names\n"
    "  param get NODE NAME          \"<Type> value is: <value>\"\n"
    "  param set NODE NAME VALUE    VALUE read as YAML (true, 3, 0.5, [1, 2], text)\n"
    "  param dump NODE              all of them as a parameter file\n"
    "Exit codes: 0 done; 1 node not found, parameter not set or set refused; 2 usage."))
{
  app_->add_option("verb", verb_, "list, get, set or dump")
    ->required()
    ->check(CLI::IsMember({"list", "get", "set", "dump"}));
  app_->add_option("node", node_name_, "The node, e.g. /vantrelo_arm_task_center")
    ->required()
    ->check(ros_name(RosNameKind::kNode));
  app_->add_option("name", parameter_name_, "The parameter (get, set)");
  app_->add_option("value", value_text_, "The new value (set)");
  app_->add_option("-t,--timeout", timeout_seconds_, "Seconds to wait for the node")
    ->check(number_above(0))
    ->capture_default_str();
}

void ParamCommand::prepare()
{
  const bool needs_name = verb_ == "get" || verb_ == "set";
  if (needs_name && parameter_name_.empty()) {
    throw UsageError("param " + verb_ + " needs a parameter name");
  }
  if (!needs_name && !parameter_name_.empty()) {
    throw UsageError("param " + verb_ + " takes no parameter name, got '" + parameter_name_ + "'");
  }
  // Counts occurrences instead of testing for empty text, so that an empty string typed as the
  // value can still be set.
  if (verb_ == "set" && app_->get_option("value")->count() == 0) {
    throw UsageError("param set needs a value");
  }
  if (verb_ != "set" && !value_text_.empty()) {
    throw UsageError("param " + verb_ + " takes no value, got '" + value_text_ + "'");
  }
  // front() relies on the node name check having refused an empty name.
  if (node_name_.front() != '/') {
    node_name_ = "/" + node_name_;
  }
}

int ParamCommand::run()
{
  auto node = make_tool_node("param");
  rclcpp::SyncParametersClient client(node, node_name_);
  const Seconds timeout(timeout_seconds_);
  // Without this wait, a request to an absent node could not be told from one that is slow to
  // answer.
  if (!client.wait_for_service(timeout)) {
    print_diagnostic(
      "Node not found: no parameter services of " + node_name_ + " within " +
      seconds_text(timeout_seconds_) + " s");
    return kExitFailed;
  }
  if (verb_ == "list") {
    return list(client, timeout);
  }
  if (verb_ == "get") {
    return get(client, parameter_name_, timeout);
  }
  if (verb_ == "set") {
    return set(client, parameter_name_, value_text_, timeout);
  }
  // The verb check admits four words, so what is left here is dump.
  return dump(client, node_name_, timeout);
}

}  // namespace vantrelo_arm_tools

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// `armctl status`: one health report of the arm — the statuses the task center publishes on
// /diagnostics when they arrive within a short wait, otherwise the arm's ROS graph as seen
// from outside (the task-center node, its heartbeat, its action server, the exception-handling
// service, the detector topics and the behaviour-tree monitor port) — exiting 1 and naming
// what is wrong or missing unless all is well.
#ifndef STATUS_COMMAND_HPP_
#define STATUS_COMMAND_HPP_

#include <string>

#include "subcommand.hpp"
#include "vantrelo_protocol/fixed_names.hpp"

namespace vantrelo_arm_tools
{

class StatusCommand : public Subcommand
{
public:
  explicit StatusCommand(CLI::App & armctl);

  int run() override;

private:
  std::string node_name_{vantrelo_protocol::fixed_names::kNodeFullName};
  double window_seconds_{2.5};
  // The node publishes its statuses once a second; 0 goes to the graph checks at once.
  double diagnostics_wait_seconds_{1.5};
  int monitor_port_{vantrelo_protocol::fixed_names::kMonitorPort};
};

}  // namespace vantrelo_arm_tools

#endif  // STATUS_COMMAND_HPP_

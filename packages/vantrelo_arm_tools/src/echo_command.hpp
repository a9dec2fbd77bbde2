// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// `armctl echo`: prints what the arm task center publishes (its heartbeat,
// stop requests and exception reports), one time-stamped line per message.
#ifndef ECHO_COMMAND_HPP_
#define ECHO_COMMAND_HPP_

#include <string>

#include "subcommand.hpp"
#include "vantrelo_protocol/fixed_names.hpp"

namespace vantrelo_arm_tools
{

class EchoCommand : public Subcommand
{
public:
  explicit EchoCommand(CLI::App & armctl);

  int run() override;

private:
  std::string status_topic_{vantrelo_protocol::fixed_names::kHeartbeatTopic};
  std::string stop_topic_{vantrelo_protocol::fixed_names::kStopTopic};
  std::string exception_topic_{vantrelo_protocol::fixed_names::kExceptionTopic};
  bool no_status_{false};
  double duration_seconds_{0.0};
};

}  // namespace vantrelo_arm_tools

#endif  // ECHO_COMMAND_HPP_

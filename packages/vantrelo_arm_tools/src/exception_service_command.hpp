// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// `armctl exception-service`: stands in for the robot's exception handling,
// answering every ExceptionHandleSrv request with a chosen verdict after a
// chosen delay.
#ifndef EXCEPTION_SERVICE_COMMAND_HPP_
#define EXCEPTION_SERVICE_COMMAND_HPP_

#include <cstddef>
#include <string>

#include "subcommand.hpp"
#include "vantrelo_protocol/fixed_names.hpp"

namespace vantrelo_arm_tools
{

class ExceptionServiceCommand : public Subcommand
{
public:
  explicit ExceptionServiceCommand(CLI::App & armctl);

  int run() override;

private:
  std::string service_name_{vantrelo_protocol::fixed_names::kExceptionService};
  bool answer_{true};
  double delay_seconds_{0.0};
  std::size_t count_{0};
};

}  // namespace vantrelo_arm_tools

#endif  // EXCEPTION_SERVICE_COMMAND_HPP_

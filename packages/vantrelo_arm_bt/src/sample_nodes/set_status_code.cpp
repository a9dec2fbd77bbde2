// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "set_status_code.hpp"

#include <common/logger.hpp>
#include <cstdint>

namespace vantrelo_arm::bt::sample_nodes
{

// Copies the input port code to the output port status_code within a single tick and succeeds. A
// port that cannot be read or written raises BT::RuntimeError naming the node and the port instead
// of returning FAILURE, so a wiring mistake in the tree is not taken for an ordinary failed step.
SetStatusCode::SetStatusCode(const std::string & name, const BT::NodeConfig & config)
: BT::SyncActionNode(name, config)
{
}

BT::PortsList SetStatusCode::providedPorts()
{
  return {
    BT::InputPort<int32_t>("code", "the status code to leave"),
    BT::OutputPort<int32_t>("status_code", "where the status code goes, {status_code}"),
  };
}

BT::NodeStatus SetStatusCode::tick()
{
  auto code = getInput<int32_t>("code");
  if (!code) {
    throw BT::RuntimeError(std::string("[") + name() + "] input port [code]: " + code.error());
  }
  auto written = setOutput<int32_t>("status_code", code.value());
  // The error comes back as a value, so without this test a code that was never stored would still
  // end in SUCCESS.
  if (!written) {
    throw BT::RuntimeError(
      std::string("[") + name() + "] output port [status_code]: " + written.error());
  }
  LOG_INFO("[{}] status_code {}", name(), code.value());
  return BT::NodeStatus::SUCCESS;
}

}  // namespace vantrelo_arm::bt::sample_nodes

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "check_task_mode.hpp"

#include <common/logger.hpp>
#include <cstdint>

namespace vantrelo_arm::bt::sample_nodes
{

namespace
{

// Turns a port that is missing or cannot be converted to T into a BT::RuntimeError naming the node
// and the port, so callers can use the result unchecked.
template <typename T>
T RequiredInput(const BT::TreeNode & node, const std::string & port)
{
  auto value = node.getInput<T>(port);
  if (!value) {
    throw BT::RuntimeError(
      std::string("[") + node.name() + "] input port [" + port + "]: " + value.error());
  }
  return value.value();
}

}  // namespace

CheckTaskMode::CheckTaskMode(const std::string & name, const BT::NodeConfig & config)
: BT::ConditionNode(name, config)
{
}

BT::PortsList CheckTaskMode::providedPorts()
{
  // These names must match the strings tick() passes to RequiredInput().
  return {
    BT::InputPort<int32_t>("task_mode", "the goal's task mode, {task_mode}"),
    BT::InputPort<int32_t>("expected", "the task mode this branch performs"),
  };
}

BT::NodeStatus CheckTaskMode::tick()
{
  const auto task_mode = RequiredInput<int32_t>(*this, "task_mode");
  const auto expected = RequiredInput<int32_t>(*this, "expected");
  // A mismatch, such as mode 2 against expected 1, is an ordinary FAILURE that a parent fallback
  // can answer by trying its next child, whereas an unreadable port has already thrown above.
  if (task_mode != expected) {
    LOG_INFO("[{}] task_mode {} is not {}", name(), task_mode, expected);
    return BT::NodeStatus::FAILURE;
  }
  LOG_INFO("[{}] task_mode {}", name(), task_mode);
  return BT::NodeStatus::SUCCESS;
}

}  // namespace vantrelo_arm::bt::sample_nodes

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/decorators/inverter_node.h"

namespace BT
{

// Swaps the child's SUCCESS and FAILURE, passes RUNNING and SKIPPED through unchanged, and throws
// LogicError if the child reports IDLE. The child is reset before a swapped result is returned, so
// the next tick starts it afresh.
InverterNode::InverterNode(const std::string& name) : DecoratorNode(name, {})
{
  setRegistrationID("Inverter");
}

NodeStatus InverterNode::tick()
{
  setStatus(NodeStatus::RUNNING);
  const NodeStatus child_status = child_node_->executeTick();
  switch(child_status)
  {
    case NodeStatus::SUCCESS:
      resetChild();
      return NodeStatus::FAILURE;
    case NodeStatus::FAILURE:
      resetChild();
      return NodeStatus::SUCCESS;
    case NodeStatus::RUNNING:
    case NodeStatus::SKIPPED:
      return child_status;
    case NodeStatus::IDLE:
      break;
  }
  throw LogicError("[", name(), "]: A children should not return IDLE");
}

}  // namespace BT

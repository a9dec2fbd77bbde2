// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/decorators/keep_running_until_failure_node.h"

namespace BT
{

// Ticks the child once per call and turns its SUCCESS into RUNNING, so the node carries on until
// the child fails. The child is reset after either result; RUNNING and SKIPPED pass through, and
// IDLE throws LogicError.
NodeStatus KeepRunningUntilFailureNode::tick()
{
  setStatus(NodeStatus::RUNNING);
  const NodeStatus child_status = child_node_->executeTick();
  switch(child_status)
  {
    case NodeStatus::FAILURE:
      resetChild();
      return NodeStatus::FAILURE;
    case NodeStatus::SUCCESS:
      resetChild();
      return NodeStatus::RUNNING;
    case NodeStatus::RUNNING:
    case NodeStatus::SKIPPED:
      return child_status;
    case NodeStatus::IDLE:
      break;
  }
  throw LogicError("[", name(), "]: A children should not return IDLE");
}

}  // namespace BT

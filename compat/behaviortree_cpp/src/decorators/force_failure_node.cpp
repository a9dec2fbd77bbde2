// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/decorators/force_failure_node.h"

namespace BT
{

NodeStatus ForceFailureNode::tick()
{
  setStatus(NodeStatus::RUNNING);
  const NodeStatus child_status = child_node_->executeTick();
  if(isStatusCompleted(child_status))
  {
    resetChild();
    return NodeStatus::FAILURE;
  }
  return child_status;
}

}  // namespace BT

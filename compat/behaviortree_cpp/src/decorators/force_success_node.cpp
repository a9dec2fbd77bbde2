// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/decorators/force_success_node.h"

namespace BT
{

NodeStatus ForceSuccessNode::tick()
{
  setStatus(NodeStatus::RUNNING);
  const NodeStatus child_status = child_node_->executeTick();
  if(isStatusCompleted(child_status))
  {
    resetChild();
    return NodeStatus::SUCCESS;
  }
  // RUNNING or SKIPPED
  return child_status;
}

}  // namespace BT

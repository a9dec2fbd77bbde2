// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/decorators/subtree_node.h"

namespace BT
{

// Ticks the root of a subtree as its child and returns that status unchanged. A completed child is
// reset so the next tick starts it afresh; a running one resumes.
SubTreeNode::SubTreeNode(const std::string& instance_name, const NodeConfig& config)
  : DecoratorNode(instance_name, config)
{
  setRegistrationID("SubTree");
}

NodeStatus SubTreeNode::tick()
{
  if(status() == NodeStatus::IDLE)
  {
    setStatus(NodeStatus::RUNNING);
  }
  const NodeStatus child_status = child_node_->executeTick();
  if(isStatusCompleted(child_status))
  {
    resetChild();
  }
  return child_status;
}

}  // namespace BT

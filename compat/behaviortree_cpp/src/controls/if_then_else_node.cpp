// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/controls/if_then_else_node.h"

namespace BT
{

// Ticks the first child as a condition, then the second child on success or the third on failure.
// The chosen branch is kept in child_idx_ while it is RUNNING, so later ticks go straight to it
// without checking the condition again.
IfThenElseNode::IfThenElseNode(const std::string& name) : ControlNode::ControlNode(name, {})
{
  setRegistrationID("IfThenElse");
}

void IfThenElseNode::halt()
{
  // Back to 0, so that the next tick evaluates the condition again.
  child_idx_ = 0;
  ControlNode::halt();
}

NodeStatus IfThenElseNode::tick()
{
  const size_t children_count = children_nodes_.size();
  if(children_count != 2 && children_count != 3)
  {
    throw LogicError("IfThenElseNode must have either 2 or 3 children");
  }

  setStatus(NodeStatus::RUNNING);

  if(child_idx_ == 0)
  {
    const NodeStatus condition_status = children_nodes_[0]->executeTick();
    if(condition_status == NodeStatus::RUNNING)
    {
      return condition_status;
    }
    if(condition_status == NodeStatus::SUCCESS)
    {
      child_idx_ = 1;
    }
    else if(condition_status == NodeStatus::FAILURE)
    {
      if(children_count == 3)
      {
        child_idx_ = 2;
      }
      else
      {
        // With two children there is no else branch, so a failed condition is the result of the
        // whole node.
        resetChildren();
        return condition_status;
      }
    }
  }

  if(child_idx_ > 0)
  {
    const NodeStatus status = children_nodes_[child_idx_]->executeTick();
    if(status == NodeStatus::RUNNING)
    {
      return NodeStatus::RUNNING;
    }
    // Children are reset before the index, and the branch's own status is returned.
    resetChildren();
    child_idx_ = 0;
    return status;
  }
  // The condition was skipped.
  return NodeStatus::SKIPPED;
}

}  // namespace BT

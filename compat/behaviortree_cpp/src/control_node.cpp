// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/control_node.h"

namespace BT
{

// Keeps the ordered children of a control node and stops them. Derived halt methods clear their
// own progress, then call ControlNode::halt, which halts the children before resetting this node's
// status.
ControlNode::ControlNode(const std::string& name, const NodeConfig& config) : TreeNode(name, config)
{}

void ControlNode::addChild(TreeNode* child)
{
  children_nodes_.push_back(child);
}

size_t ControlNode::childrenCount() const
{
  return children_nodes_.size();
}

const std::vector<TreeNode*>& ControlNode::children() const
{
  return children_nodes_;
}

void ControlNode::halt()
{
  resetChildren();
  resetStatus();
}

void ControlNode::haltChild(size_t i)
{
  // at() throws std::out_of_range for a bad index. Only a RUNNING child is halted, but the status
  // is reset in every case.
  auto* child = children_nodes_.at(i);
  if(child->status() == NodeStatus::RUNNING)
  {
    child->haltNode();
  }
  child->resetStatus();
}

void ControlNode::haltChildren()
{
  for(size_t i = 0; i < children_nodes_.size(); i++)
  {
    haltChild(i);
  }
}

void ControlNode::resetChildren()
{
  haltChildren();
}

}  // namespace BT

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/decorator_node.h"

namespace BT
{

// Base for nodes with a single child, held as a plain pointer that is not deleted here.
// executeTick() runs the node's own tick and then clears a finished child, while halt() goes
// through resetChild(). A child has to be set before SimpleDecoratorNode ticks, because its tick()
// uses the pointer directly.
DecoratorNode::DecoratorNode(const std::string& name, const NodeConfig& config)
  : TreeNode(name, config), child_node_(nullptr)
{}

void DecoratorNode::setChild(TreeNode* child)
{
  if(child_node_)
  {
    throw BehaviorTreeException("Decorator [", name(), "] has already a child assigned");
  }
  child_node_ = child;
}

const TreeNode* DecoratorNode::child() const
{
  return child_node_;
}

TreeNode* DecoratorNode::child()
{
  return child_node_;
}

void DecoratorNode::halt()
{
  resetChild();
  resetStatus();
}

void DecoratorNode::haltChild()
{
  resetChild();
}

void DecoratorNode::resetChild()
{
  if(!child_node_)
  {
    return;
  }
  // Only a running child has work to stop; the status is reset in either case.
  if(child_node_->status() == NodeStatus::RUNNING)
  {
    child_node_->haltNode();
  }
  child_node_->resetStatus();
}

NodeStatus DecoratorNode::executeTick()
{
  NodeStatus status = TreeNode::executeTick();
  if(child_node_)
  {
    // Read after the tick: a RUNNING child is left alone so that the next tick can resume it.
    NodeStatus child_status = child_node_->status();
    if(child_status == NodeStatus::SUCCESS || child_status == NodeStatus::FAILURE)
    {
      child_node_->resetStatus();
    }
  }
  return status;
}

SimpleDecoratorNode::SimpleDecoratorNode(const std::string& name, TickFunctor tick_functor,
                                         const NodeConfig& config)
  : DecoratorNode(name, config), tick_functor_(std::move(tick_functor))
{}

NodeStatus SimpleDecoratorNode::tick()
{
  return tick_functor_(child()->executeTick(), *this);
}

}  // namespace BT

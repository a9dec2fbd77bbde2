// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/condition_node.h"

namespace BT
{

// Provides the base for condition nodes and a variant whose tick passes the node itself to a
// stored functor and returns the functor's status unchanged.
ConditionNode::ConditionNode(const std::string& name, const NodeConfig& config)
  : TreeNode(name, config)
{}

SimpleConditionNode::SimpleConditionNode(const std::string& name, TickFunctor tick_functor,
                                         const NodeConfig& config)
  : ConditionNode(name, config), tick_functor_(std::move(tick_functor))
{}

NodeStatus SimpleConditionNode::tick()
{
  return tick_functor_(*this);
}

}  // namespace BT

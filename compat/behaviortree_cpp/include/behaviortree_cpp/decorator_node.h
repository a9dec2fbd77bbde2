// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// The base of nodes with exactly one child, whose result they transform.
#pragma once

#include "behaviortree_cpp/tree_node.h"

namespace BT
{

class DecoratorNode : public TreeNode
{
protected:
  TreeNode* child_node_;

public:
  DecoratorNode(const std::string& name, const NodeConfig& config);
  ~DecoratorNode() override = default;

  void setChild(TreeNode* child);

  const TreeNode* child() const;
  TreeNode* child();

  void halt() override;

  void haltChild();

  void resetChild();

  NodeType type() const override
  {
    return NodeType::DECORATOR;
  }

  // Leaves a finished child IDLE, ready for the next tick.
  NodeStatus executeTick() override;
};

// A decorator whose tick is a function of the child's status.
class SimpleDecoratorNode : public DecoratorNode
{
public:
  using TickFunctor = std::function<NodeStatus(NodeStatus, TreeNode&)>;

  SimpleDecoratorNode(const std::string& name, TickFunctor tick_functor, const NodeConfig& config);
  ~SimpleDecoratorNode() override = default;

protected:
  NodeStatus tick() override;

  TickFunctor tick_functor_;
};

}  // namespace BT

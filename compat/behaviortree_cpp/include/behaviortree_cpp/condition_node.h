// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// Leaves that check a condition: SUCCESS or FAILURE, never RUNNING.
#pragma once

#include <functional>

#include "behaviortree_cpp/tree_node.h"

namespace BT
{

class ConditionNode : public TreeNode
{
public:
  ConditionNode(const std::string& name, const NodeConfig& config);
  ~ConditionNode() override = default;

  void halt() override final
  {
    resetStatus();
  }

  NodeType type() const override final
  {
    return NodeType::CONDITION;
  }
};

// A condition whose tick is a function object.
class SimpleConditionNode : public ConditionNode
{
public:
  using TickFunctor = std::function<NodeStatus(TreeNode&)>;

  SimpleConditionNode(const std::string& name, TickFunctor tick_functor, const NodeConfig& config);
  ~SimpleConditionNode() override = default;

protected:
  NodeStatus tick() override;

  TickFunctor tick_functor_;
};

}  // namespace BT

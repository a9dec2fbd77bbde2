// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// Leaves that do the work of a tree: synchronous actions that finish within
// one tick, and stateful actions that run over many ticks.
#pragma once

#include <atomic>
#include <functional>

#include "behaviortree_cpp/tree_node.h"

namespace BT
{

// The base of every action (a leaf of type ACTION).
class ActionNodeBase : public TreeNode
{
public:
  ActionNodeBase(const std::string& name, const NodeConfig& config);
  ~ActionNodeBase() override = default;

  NodeType type() const override final
  {
    return NodeType::ACTION;
  }
};

// An action that returns SUCCESS or FAILURE from every tick; RUNNING is an error.
class SyncActionNode : public ActionNodeBase
{
public:
  SyncActionNode(const std::string& name, const NodeConfig& config);
  ~SyncActionNode() override = default;

  NodeStatus executeTick() override;

  void halt() override final
  {
    resetStatus();
  }
};

// A synchronous action whose tick is a function object.
class SimpleActionNode : public SyncActionNode
{
public:
  using TickFunctor = std::function<NodeStatus(TreeNode&)>;

  SimpleActionNode(const std::string& name, TickFunctor tick_functor, const NodeConfig& config);
  ~SimpleActionNode() override = default;

protected:
  NodeStatus tick() override final;

  TickFunctor tick_functor_;
};

// An action that runs over many ticks: onStart on the first, onRunning while
// it answers RUNNING, onHalted when its parent stops it.
class StatefulActionNode : public ActionNodeBase
{
public:
  StatefulActionNode(const std::string& name, const NodeConfig& config)
    : ActionNodeBase(name, config)
  {}

  [[nodiscard]] bool isHaltRequested() const;

  virtual NodeStatus onStart() = 0;

  virtual NodeStatus onRunning() = 0;

  virtual void onHalted() = 0;

protected:
  NodeStatus tick() override final;

  void halt() override final;

private:
  std::atomic_bool halt_requested_ = false;
};

}  // namespace BT

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// The base of nodes with one or more children that decide which to tick.
#pragma once

#include <vector>

#include "behaviortree_cpp/tree_node.h"

namespace BT
{

class ControlNode : public TreeNode
{
protected:
  std::vector<TreeNode*> children_nodes_;

public:
  ControlNode(const std::string& name, const NodeConfig& config);
  ~ControlNode() override = default;

  void addChild(TreeNode* child);

  size_t childrenCount() const;

  const std::vector<TreeNode*>& children() const;

  const TreeNode* child(size_t index) const
  {
    return children().at(index);
  }

  // Halts the running children and leaves every child and this node IDLE.
  void halt() override;

  void haltChild(size_t i);

  void haltChildren();

  void resetChildren();

  NodeType type() const override final
  {
    return NodeType::CONTROL;
  }
};

}  // namespace BT

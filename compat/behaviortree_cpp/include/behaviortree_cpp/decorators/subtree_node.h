// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// SubTree: the node that stands for an included tree in its parent; its only
// child is the root of the subtree, which works on a child blackboard.
#pragma once

#include "behaviortree_cpp/decorator_node.h"

namespace BT
{

class SubTreeNode : public DecoratorNode
{
public:
  SubTreeNode(const std::string& instance_name, const NodeConfig& config);

  ~SubTreeNode() override = default;

  static PortsList providedPorts()
  {
    auto port = PortInfo(PortDirection::INPUT, typeid(bool), GetAnyFromStringFunctor<bool>());
    port.setDefaultValue(false);
    port.setDescription("If true, all the ports with the same name will be remapped");
    return { { "_autoremap", port } };
  }

  void setSubtreeID(const std::string& ID)
  {
    subtree_id_ = ID;
  }

  const std::string& subtreeID() const
  {
    return subtree_id_;
  }

  NodeType type() const override final
  {
    return NodeType::SUBTREE;
  }

private:
  NodeStatus tick() override;

  std::string subtree_id_;
};

}  // namespace BT

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// IfThenElse: the first child is the condition; on SUCCESS the second child is
// ticked, on FAILURE the third (or FAILURE is returned when there are two).
#pragma once

#include "behaviortree_cpp/control_node.h"

namespace BT
{

class IfThenElseNode : public ControlNode
{
public:
  IfThenElseNode(const std::string& name);

  ~IfThenElseNode() override = default;

  void halt() override;

private:
  size_t child_idx_ = 0;

  BT::NodeStatus tick() override;
};

}  // namespace BT

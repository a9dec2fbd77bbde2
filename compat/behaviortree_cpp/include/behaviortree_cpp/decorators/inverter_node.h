// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// Inverter: SUCCESS becomes FAILURE and FAILURE becomes SUCCESS.
#pragma once

#include "behaviortree_cpp/decorator_node.h"

namespace BT
{

class InverterNode : public DecoratorNode
{
public:
  InverterNode(const std::string& name);
  ~InverterNode() override = default;

private:
  NodeStatus tick() override;
};

}  // namespace BT

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// ForceSuccess: a finished child always counts as SUCCESS.
#pragma once

#include "behaviortree_cpp/decorator_node.h"

namespace BT
{

class ForceSuccessNode : public DecoratorNode
{
public:
  ForceSuccessNode(const std::string& name) : DecoratorNode(name, {})
  {
    setRegistrationID("ForceSuccess");
  }

private:
  NodeStatus tick() override;
};

}  // namespace BT

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// ForceFailure: a finished child always counts as FAILURE.
#pragma once

#include "behaviortree_cpp/decorator_node.h"

namespace BT
{

class ForceFailureNode : public DecoratorNode
{
public:
  ForceFailureNode(const std::string& name) : DecoratorNode(name, {})
  {
    setRegistrationID("ForceFailure");
  }

private:
  NodeStatus tick() override;
};

}  // namespace BT

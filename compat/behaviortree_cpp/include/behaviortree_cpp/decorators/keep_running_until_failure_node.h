// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// KeepRunningUntilFailure: answers RUNNING while the child succeeds, FAILURE
// when it fails.
#pragma once

#include "behaviortree_cpp/decorator_node.h"

namespace BT
{

class KeepRunningUntilFailureNode : public DecoratorNode
{
public:
  KeepRunningUntilFailureNode(const std::string& name) : DecoratorNode(name, {})
  {
    setRegistrationID("KeepRunningUntilFailure");
  }

private:
  NodeStatus tick() override;
};

}  // namespace BT

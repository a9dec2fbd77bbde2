// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// AlwaysFailure: an action that fails at once.
#pragma once

#include "behaviortree_cpp/action_node.h"

namespace BT
{

class AlwaysFailureNode : public SyncActionNode
{
public:
  AlwaysFailureNode(const std::string& name) : SyncActionNode(name, {})
  {
    setRegistrationID("AlwaysFailure");
  }

private:
  virtual BT::NodeStatus tick() override
  {
    return NodeStatus::FAILURE;
  }
};

}  // namespace BT

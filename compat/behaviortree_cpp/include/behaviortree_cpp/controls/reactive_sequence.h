// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// ReactiveSequence: every tick starts again from the first child, so earlier
// conditions are checked again while a later child runs.
#pragma once

#include "behaviortree_cpp/control_node.h"

namespace BT
{

class ReactiveSequence : public ControlNode
{
public:
  ReactiveSequence(const std::string& name) : ControlNode(name, {}) {}

  // Throw when two different children answer RUNNING one after the other.
  static void EnableException(bool enable);

private:
  BT::NodeStatus tick() override;

  void halt() override;

  int running_child_ = -1;
};

}  // namespace BT

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// Sequence: ticks its children in order until one fails; a running child is
// resumed on the next tick without ticking the earlier ones again.
#pragma once

#include "behaviortree_cpp/control_node.h"

namespace BT
{

class SequenceNode : public ControlNode
{
public:
  SequenceNode(const std::string& name, bool make_async = false);
  ~SequenceNode() override = default;

  void halt() override;

private:
  size_t current_child_idx_ = 0;
  size_t skipped_count_ = 0;
  bool asynch_ = false;

  BT::NodeStatus tick() override;
};

}  // namespace BT

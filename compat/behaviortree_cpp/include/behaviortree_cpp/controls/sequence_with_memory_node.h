// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// SequenceWithMemory: like Sequence, but after a failure the next tick resumes
// at the child that failed instead of starting over.
#pragma once

#include "behaviortree_cpp/control_node.h"

namespace BT
{

class SequenceWithMemory : public ControlNode
{
public:
  SequenceWithMemory(const std::string& name);
  ~SequenceWithMemory() override = default;

  void halt() override;

private:
  size_t current_child_idx_ = 0;
  size_t skipped_count_ = 0;

  BT::NodeStatus tick() override;
};

}  // namespace BT

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// Sleep: answers RUNNING for msec milliseconds, then SUCCESS; it wakes the
// tree up when the time is over.
#pragma once

#include <atomic>

#include "behaviortree_cpp/action_node.h"
#include "behaviortree_cpp/utils/timer_queue.h"

namespace BT
{

class SleepNode : public StatefulActionNode
{
public:
  SleepNode(const std::string& name, const NodeConfig& config);

  ~SleepNode() override;

  NodeStatus onStart() override;

  NodeStatus onRunning() override;

  void onHalted() override;

  static PortsList providedPorts()
  {
    return { InputPort<unsigned>("msec") };
  }

private:
  std::atomic_bool timer_waiting_ = false;
  uint64_t timer_id_ = 0;
  TimerQueue<> timer_;
};

}  // namespace BT

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// Delay: waits delay_msec milliseconds (answering RUNNING) before it ticks
// its child for the first time.
#pragma once

#include <atomic>

#include "behaviortree_cpp/decorator_node.h"
#include "behaviortree_cpp/utils/timer_queue.h"

namespace BT
{

class DelayNode : public DecoratorNode
{
public:
  DelayNode(const std::string& name, unsigned milliseconds);

  DelayNode(const std::string& name, const NodeConfig& config);

  ~DelayNode() override;

  static PortsList providedPorts()
  {
    return { InputPort<unsigned>("delay_msec", "Tick the child after a few milliseconds") };
  }

  void halt() override;

private:
  NodeStatus tick() override;

  unsigned msec_;
  bool read_parameter_from_ports_;
  bool delay_started_ = false;
  std::chrono::steady_clock::time_point deadline_;
  uint64_t timer_id_ = 0;
  TimerQueue<> timer_;
};

}  // namespace BT

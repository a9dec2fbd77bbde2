// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Base of the sample nodes that move the simulated arm: each takes a set time,
// holds still while the proximity monitor asks the arm to stop, and reports a
// failure through "status_code".
#ifndef SAMPLE_NODES__SIMULATED_ARM_ACTION_HPP_
#define SAMPLE_NODES__SIMULATED_ARM_ACTION_HPP_

#include <behaviortree_cpp/action_node.h>

#include <cstdint>
#include <string>

#include "simulated_motion.hpp"

namespace vantrelo_arm::bt::sample_nodes
{

class SimulatedArmAction : public BT::StatefulActionNode
{
public:
  SimulatedArmAction(const std::string & name, const BT::NodeConfig & config);

protected:
  // The ports every moving node has: "duration_ms" (how long the motion takes),
  // "stop" (the stop flag, {env_detect_stop_} in the arm's trees) and the output
  // "status_code" (written on failure, {status_code} in the arm's trees).
  static BT::PortsList MotionPorts(int default_duration_ms);

  // Checks the node's own inputs and logs what it is about to do. RUNNING starts
  // the motion; FAILURE ends the node without moving (after ReportFailure).
  virtual BT::NodeStatus BeginMotion() = 0;
  // The outcome once the motion has taken its full time.
  virtual BT::NodeStatus FinishMotion() = 0;

  // Leaves `status_code` in the node's "status_code" output and fails.
  BT::NodeStatus ReportFailure(int32_t status_code);

  // Reads a port the node cannot do without, raising BT::RuntimeError that names
  // the node and the port when it has no usable value.
  template <typename T>
  T RequiredInput(const std::string & port) const
  {
    auto value = getInput<T>(port);
    if (!value) {
      throw BT::RuntimeError(
        std::string("[") + name() + "] input port [" + port + "]: " + value.error());
    }
    return value.value();
  }

private:
  BT::NodeStatus onStart() final;
  BT::NodeStatus onRunning() final;
  void onHalted() final;

  BT::NodeStatus Follow(SimulatedMotion::Step step);
  bool StopRequested();

  SimulatedMotion motion_;
  // The stop flag could not be read at the last look (logged once per episode).
  bool stop_unreadable_ = false;
};

}  // namespace vantrelo_arm::bt::sample_nodes

#endif  // SAMPLE_NODES__SIMULATED_ARM_ACTION_HPP_

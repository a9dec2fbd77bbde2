// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "simulated_arm_action.hpp"

#include <chrono>
#include <common/logger.hpp>

namespace vantrelo_arm::bt::sample_nodes
{

// Runs a motion over many ticks around two hooks of the derived class. onStart checks the
// duration, calls BeginMotion and starts the countdown; onRunning then advances motion_ on each
// tick, and Follow turns the resulting step into RUNNING or, on arrival, into whatever
// FinishMotion returns. The stop flag is read afresh at every look.
SimulatedArmAction::SimulatedArmAction(const std::string & name, const BT::NodeConfig & config)
: BT::StatefulActionNode(name, config)
{
}

BT::PortsList SimulatedArmAction::MotionPorts(int default_duration_ms)
{
  // duration_ms has a default but stop has none, so a tree that leaves stop unconnected gets a
  // read error, and StopRequested then keeps the arm still.
  return {
    BT::InputPort<int32_t>(
      "duration_ms", default_duration_ms, "time the simulated motion takes, in milliseconds"),
    BT::InputPort<bool>(
      "stop", "true while the arm has to hold still; remap to {env_detect_stop_}"),
    BT::OutputPort<int32_t>("status_code", "the status code of a failure"),
  };
}

BT::NodeStatus SimulatedArmAction::ReportFailure(int32_t status_code)
{
  auto written = setOutput<int32_t>("status_code", status_code);
  if (!written) {
    throw BT::RuntimeError(
      std::string("[") + name() + "] output port [status_code]: " + written.error());
  }
  return BT::NodeStatus::FAILURE;
}

BT::NodeStatus SimulatedArmAction::onStart()
{
  const int32_t duration_ms = RequiredInput<int32_t>("duration_ms");
  if (duration_ms < 0) {
    throw BT::RuntimeError(
      std::string("[") + name() + "] input port [duration_ms] must not be " + "negative, got " +
      std::to_string(duration_ms));
  }
  // A result other than RUNNING ends the node before motion_ is started, so a refused input costs
  // no motion time.
  const BT::NodeStatus begun = BeginMotion();
  if (begun != BT::NodeStatus::RUNNING) {
    return begun;
  }
  // One instant serves as both start and first look, so no time has elapsed yet. Without a stop
  // request, 300 ms gives kMoving with 300 ms left, while 0 ms arrives at once and FinishMotion
  // runs in this same tick.
  const auto now = SimulatedMotion::Clock::now();
  motion_.Start(std::chrono::milliseconds(duration_ms), now);
  return Follow(motion_.Advance(StopRequested(), now));
}

BT::NodeStatus SimulatedArmAction::onRunning()
{
  return Follow(motion_.Advance(StopRequested(), SimulatedMotion::Clock::now()));
}

void SimulatedArmAction::onHalted()
{
  LOG_INFO(
    "[{}] halted with {} ms of motion left", name(),
    std::chrono::duration_cast<std::chrono::milliseconds>(motion_.remaining()).count());
}

BT::NodeStatus SimulatedArmAction::Follow(SimulatedMotion::Step step)
{
  switch (step) {
    case SimulatedMotion::Step::kHoldStarted:
      LOG_WARN("[{}] holding still until the stop request clears", name());
      return BT::NodeStatus::RUNNING;
    case SimulatedMotion::Step::kResumed:
      LOG_INFO("[{}] stop request cleared, resuming the motion", name());
      return BT::NodeStatus::RUNNING;
    case SimulatedMotion::Step::kHolding:
    case SimulatedMotion::Step::kMoving:
      return BT::NodeStatus::RUNNING;
    case SimulatedMotion::Step::kArrived:
      break;
  }
  return FinishMotion();
}

// An unreadable stop flag counts as a stop: the arm must not move on a safety
// signal it cannot read.
bool SimulatedArmAction::StopRequested()
{
  auto stop = getInput<bool>("stop");
  if (!stop) {
    if (!stop_unreadable_) {
      LOG_ERROR("[{}] cannot read the stop flag, holding still: {}", name(), stop.error());
    }
    stop_unreadable_ = true;
    return true;
  }
  stop_unreadable_ = false;
  return stop.value();
}

}  // namespace vantrelo_arm::bt::sample_nodes

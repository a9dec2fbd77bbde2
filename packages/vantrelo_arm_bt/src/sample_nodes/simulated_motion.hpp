// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The timing of one simulated arm motion: it takes a set time to complete and
// makes progress only while no stop is requested.
#ifndef SAMPLE_NODES__SIMULATED_MOTION_HPP_
#define SAMPLE_NODES__SIMULATED_MOTION_HPP_

#include <chrono>

namespace vantrelo_arm::bt::sample_nodes
{

class SimulatedMotion
{
public:
  using Clock = std::chrono::steady_clock;

  // What one look at the motion found.
  enum class Step {
    kMoving,       // progressing, not yet done
    kHoldStarted,  // a stop request has just frozen the motion
    kHolding,      // still frozen
    kResumed,      // the stop request has just cleared; progress resumes from here
    kArrived,      // the full time has been spent moving
  };

  void Start(Clock::duration duration, Clock::time_point now);

  // Moves time on to `now`. Time counts as progress only between two looks that
  // both saw no stop, so neither a hold nor the interval that ended it advances
  // the motion.
  Step Advance(bool stop_requested, Clock::time_point now);

  Clock::duration remaining() const { return remaining_; }

private:
  Clock::duration remaining_{};
  Clock::time_point last_look_{};
  bool holding_ = false;
};

}  // namespace vantrelo_arm::bt::sample_nodes

#endif  // SAMPLE_NODES__SIMULATED_MOTION_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "simulated_motion.hpp"

namespace vantrelo_arm::bt::sample_nodes
{

// Counts remaining_ down by the time between looks. Start has to come first, because it sets the
// instant that the first Advance measures from.
void SimulatedMotion::Start(Clock::duration duration, Clock::time_point now)
{
  remaining_ = duration;
  last_look_ = now;
  holding_ = false;
}

SimulatedMotion::Step SimulatedMotion::Advance(bool stop_requested, Clock::time_point now)
{
  const Clock::duration elapsed = now - last_look_;
  // Updated during a hold too, so that held time is dropped instead of counting as progress later.
  last_look_ = now;
  if (stop_requested) {
    const bool just_stopped = !holding_;
    holding_ = true;
    return just_stopped ? Step::kHoldStarted : Step::kHolding;
  }
  if (holding_) {
    holding_ = false;
    return Step::kResumed;
  }
  // Clamped at zero: with 30 ms left, 10 ms elapsed leaves 20 and kMoving, while 40 ms gives zero
  // and kArrived.
  remaining_ = elapsed >= remaining_ ? Clock::duration::zero() : remaining_ - elapsed;
  return remaining_ == Clock::duration::zero() ? Step::kArrived : Step::kMoving;
}

}  // namespace vantrelo_arm::bt::sample_nodes

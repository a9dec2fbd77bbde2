// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// SIGINT, SIGTERM and SIGHUP as stop requests from the first moment of the
// process on: held until rclcpp's handlers can act on them, and SIGHUP (which
// rclcpp leaves alone) passed on as SIGTERM.
#ifndef ARM_TASK_CENTER__STOP_SIGNALS_HPP_
#define ARM_TASK_CENTER__STOP_SIGNALS_HPP_

namespace vantrelo_arm
{

// First thing in main, while the process has a single thread: blocks the three
// signals (every thread started from here on inherits that) and installs the
// handler rclcpp chains to and puts back when it shuts down.
void HoldStopSignals();

// Once rclcpp::init has installed its handlers: unblocks the three signals in
// the calling thread, so that one held since start-up is acted on now.
void ReleaseStopSignals();

}  // namespace vantrelo_arm

#endif  // ARM_TASK_CENTER__STOP_SIGNALS_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The rcl_action constants rclcpp_action's public API is written with: the goal
// id size and the return codes of a bad action name and a refused goal state transition.
#ifndef RCL_ACTION__TYPES_H_
#define RCL_ACTION__TYPES_H_

/// Size of a goal id (unique_identifier_msgs/UUID) in bytes.
#define UUID_SIZE 16

/// The action name is not valid (or expands to invalid service and topic names).
#define RCL_RET_ACTION_NAME_INVALID 2000

/// An event that the goal state machine does not allow in the goal's current state.
#define RCL_RET_ACTION_GOAL_EVENT_INVALID 2301

#endif  // RCL_ACTION__TYPES_H_

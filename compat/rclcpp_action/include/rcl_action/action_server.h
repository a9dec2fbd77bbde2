// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Options of an action server as rcl_action defines them: the QoS of its three
// services and two topics, and how long finished goals and results are kept.
#ifndef RCL_ACTION__ACTION_SERVER_H_
#define RCL_ACTION__ACTION_SERVER_H_

#include "rcl/allocator.h"
#include "rcl/time.h"
#include "rmw/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct rcl_action_server_options_s
{
  rmw_qos_profile_t goal_service_qos;
  rmw_qos_profile_t cancel_service_qos;
  rmw_qos_profile_t result_service_qos;
  rmw_qos_profile_t feedback_topic_qos;
  rmw_qos_profile_t status_topic_qos;
  rcl_allocator_t allocator;
  /// A goal that has reached a terminal state is forgotten, result included, once this
  /// much time has passed since it was accepted.
  rcl_duration_t result_timeout;
} rcl_action_server_options_t;

/// Services and feedback: the rmw defaults; status: rcl_action_qos_profile_status_default;
/// result_timeout: 15 minutes.
rcl_action_server_options_t rcl_action_server_get_default_options(void);

#ifdef __cplusplus
}
#endif

#endif  // RCL_ACTION__ACTION_SERVER_H_

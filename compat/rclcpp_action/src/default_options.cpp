// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// rcl_action's default server and client options.
#include "rcl_action/action_client.h"
#include "rcl_action/action_server.h"
#include "rcl_action/default_qos.h"
#include "rmw/qos_profiles.h"

extern "C" {

// Both functions here return a filled options struct by value: the services profile for goal,
// cancel and result, the general default for feedback and a dedicated profile for status. Only the
// server's options carry a result timeout.
rcl_action_server_options_t rcl_action_server_get_default_options(void)
{
  rcl_action_server_options_t options;
  options.goal_service_qos = rmw_qos_profile_services_default;
  options.cancel_service_qos = rmw_qos_profile_services_default;
  options.result_service_qos = rmw_qos_profile_services_default;
  options.feedback_topic_qos = rmw_qos_profile_default;
  options.status_topic_qos = rcl_action_qos_profile_status_default;
  options.allocator = rcl_get_default_allocator();
  // 15 minutes, 900000000000 ns; the LL suffixes keep the product in 64 bits, since it does not
  // fit in 32.
  options.result_timeout.nanoseconds = 15LL * 60LL * 1000000000LL;
  return options;
}

// Uses the same profiles as the server, since endpoints with incompatible QoS do not connect.
rcl_action_client_options_t rcl_action_client_get_default_options(void)
{
  rcl_action_client_options_t options;
  options.goal_service_qos = rmw_qos_profile_services_default;
  options.result_service_qos = rmw_qos_profile_services_default;
  options.cancel_service_qos = rmw_qos_profile_services_default;
  options.feedback_topic_qos = rmw_qos_profile_default;
  options.status_topic_qos = rcl_action_qos_profile_status_default;
  options.allocator = rcl_get_default_allocator();
  return options;
}

}  // extern "C"

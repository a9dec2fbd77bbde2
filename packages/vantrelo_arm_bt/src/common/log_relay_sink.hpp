// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The sink behind common/log_relay.hpp, placed last in the facility's logger.
#ifndef COMMON__LOG_RELAY_SINK_HPP_
#define COMMON__LOG_RELAY_SINK_HPP_

#include <spdlog/common.h>

namespace vantrelo_arm_bt
{

// The one relay sink of the process.
spdlog::sink_ptr LogRelaySink();

}  // namespace vantrelo_arm_bt

#endif  // COMMON__LOG_RELAY_SINK_HPP_

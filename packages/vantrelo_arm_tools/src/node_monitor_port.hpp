// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The tree monitoring port a running task center serves on: its "monitor_port" parameter,
// or the fixed port when it was started without one.
#ifndef NODE_MONITOR_PORT_HPP_
#define NODE_MONITOR_PORT_HPP_

#include <string>
#include <variant>

namespace vantrelo_arm_tools
{

// The port, or why it cannot be told: no parameter services of `node_name` (its leading '/'
// may be left out) within `timeout_seconds`, no answer, a parameter that is no port.
std::variant<int, std::string> node_monitor_port(std::string node_name, double timeout_seconds);

}  // namespace vantrelo_arm_tools

#endif  // NODE_MONITOR_PORT_HPP_

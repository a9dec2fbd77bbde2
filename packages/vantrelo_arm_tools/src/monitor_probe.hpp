// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Whether a ZeroMQ socket answers on a local TCP port: the behaviour-tree monitor (Groot2)
// greets every connection with the ZMTP signature.
#ifndef MONITOR_PROBE_HPP_
#define MONITOR_PROBE_HPP_

#include <chrono>
#include <string>

namespace vantrelo_arm_tools
{

// Empty when 127.0.0.1:`port` sent a ZMTP greeting within `timeout`; else what went wrong.
std::string probe_zmq_port(int port, std::chrono::milliseconds timeout);

}  // namespace vantrelo_arm_tools

#endif  // MONITOR_PROBE_HPP_

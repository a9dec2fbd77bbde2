// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// Where the Groot2 publisher listens: on the loopback interface unless the
// process's network is opened, the same switch that decides it for DDS.
#pragma once

#include <string>

namespace BT
{

// "tcp://127.0.0.1:<port>" by default; "tcp://*:<port>" (every interface) when
// ROS_LOCALHOST_ONLY is "0" or CYCLONEDDS_URI is set and not empty.
std::string groot2Endpoint(unsigned port);

}  // namespace BT

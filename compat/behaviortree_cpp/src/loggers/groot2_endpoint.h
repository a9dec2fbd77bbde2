// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// Where the Groot2 publisher listens. The monitor has no authentication and
// DDS Security does not cover it, so it has a switch of its own, apart from
// the one that opens the network for DDS.
#pragma once

#include <string>

namespace BT
{

// "127.0.0.1", or the IPv4 address in BT_GROOT2_BIND_ADDRESS ("0.0.0.0" for
// every interface). A value that is not an IPv4 address is reported on
// standard error and the loopback address is used.
std::string groot2BindAddress();

}  // namespace BT

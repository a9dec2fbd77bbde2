// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "groot2_endpoint.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <iostream>

namespace BT
{

// Reads the environment on each call and falls back to loopback, silently when the variable is
// unset or empty, with a message when inet_pton rejects it. A host name such as "localhost" is
// rejected, since only dotted IPv4 parses.
std::string groot2BindAddress()
{
  constexpr const char* kLoopback = "127.0.0.1";
  const char* value = std::getenv("BT_GROOT2_BIND_ADDRESS");
  if(value == nullptr || value[0] == '\0')
  {
    return kLoopback;
  }
  in_addr parsed{};
  if(inet_pton(AF_INET, value, &parsed) != 1)
  {
    std::cerr << "Groot2Publisher: BT_GROOT2_BIND_ADDRESS must be an IPv4 address such as "
                 "127.0.0.1 or 0.0.0.0, got '"
              << value << "': listening on " << kLoopback << " only" << std::endl;
    return kLoopback;
  }
  return value;
}

}  // namespace BT

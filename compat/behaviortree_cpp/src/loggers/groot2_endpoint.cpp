// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "groot2_endpoint.h"

#include <cstdlib>

namespace BT
{

namespace
{

// Builds a ZeroMQ bind address, reading the environment again on each call. An empty
// CYCLONEDDS_URI counts as unset, and only the exact text "0" in ROS_LOCALHOST_ONLY opens the
// network; if unset, it does not.
bool isSetAndNotEmpty(const char* name)
{
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

bool networkIsOpen()
{
  const char* localhost_only = std::getenv("ROS_LOCALHOST_ONLY");
  return isSetAndNotEmpty("CYCLONEDDS_URI") ||
         (localhost_only != nullptr && std::string(localhost_only) == "0");
}

}  // namespace

std::string groot2Endpoint(unsigned port)
{
  return std::string(networkIsOpen() ? "tcp://*:" : "tcp://127.0.0.1:") + std::to_string(port);
}

}  // namespace BT

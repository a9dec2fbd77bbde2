// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "tree/node_status.hpp"

#include <cctype>

namespace vantrelo_arm_tools
{
namespace tree
{

// Converts between the monitoring port's status bytes, the Status enum and its names. A byte from
// 10 up is split into the reset flag and a base status: 12 becomes SUCCESS with reset, while 5 and
// 15 both leave base 5 and give nullopt. status_name() holds the one table of names, which the
// lookup and the view words build on.
std::optional<NodeStatus> decode_status_byte(uint8_t value)
{
  const bool reset = value >= 10;
  const uint8_t base = reset ? static_cast<uint8_t>(value - 10) : value;
  if (base > static_cast<uint8_t>(Status::kSkipped) || (reset && value > 14)) {
    return std::nullopt;
  }
  NodeStatus decoded{static_cast<Status>(base), reset};
  // Byte 10 thus decodes to the same value as byte 0, and comparing them shows no change.
  if (decoded.status == Status::kIdle) {
    decoded.reset = false;
  }
  return decoded;
}

const char * status_name(Status status)
{
  switch (status) {
    case Status::kIdle:
      return "IDLE";
    case Status::kRunning:
      return "RUNNING";
    case Status::kSuccess:
      return "SUCCESS";
    case Status::kFailure:
      return "FAILURE";
    case Status::kSkipped:
      return "SKIPPED";
  }
  return "IDLE";
}

// The match is exact and case-sensitive: "RUNNING" is found, "running" is not.
std::optional<Status> status_from_name(const std::string & name)
{
  for (Status status :
       {Status::kIdle, Status::kRunning, Status::kSuccess, Status::kFailure, Status::kSkipped}) {
    if (name == status_name(status)) {
      return status;
    }
  }
  return std::nullopt;
}

std::string status_word(const NodeStatus & status)
{
  std::string word = status_name(status.status);
  for (char & c : word) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return status.reset ? "(" + word + ")" : word;
}

}  // namespace tree
}  // namespace vantrelo_arm_tools

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The log facility's lines for an output beyond the process (the node's /rosout):
// each line the facility writes, as a message without its counter and colours,
// with its level and call site. Lines written before the output is connected are
// held, within a bound.
#ifndef COMMON__LOG_RELAY_HPP_
#define COMMON__LOG_RELAY_HPP_

#include <spdlog/common.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantrelo_arm_bt
{

struct RelayedLine
{
  spdlog::level::level_enum level = spdlog::level::info;
  std::string text;
  std::string file;
  std::string function;
  int line = 0;
  // Set for lines that were held until the receiver connected: when they were written.
  std::optional<std::chrono::system_clock::time_point> held_since;
};

using LineReceiver = std::function<void(const RelayedLine &)>;

// Lines held while no receiver is connected; later ones are counted, and the
// receiver is told how many in one line after the held ones.
constexpr std::size_t kHeldLinesBound = 1000;

// From now on every line of the facility goes to `receiver` as well, after the
// held ones, in the order written. `receiver` runs on the logging thread, one
// line at a time; what it throws is dropped, and a line it logs itself is not
// handed back to it.
void ConnectLogRelay(LineReceiver receiver);

// Once this returns, the receiver runs no more; lines are no longer held either.
void DisconnectLogRelay();

// The message of a line the facility wrote at `level`: without the counter and
// level-tag prefix and without ANSI escape sequences.
std::string MessageOfLine(spdlog::level::level_enum level, std::string_view line);

}  // namespace vantrelo_arm_bt

#endif  // COMMON__LOG_RELAY_HPP_

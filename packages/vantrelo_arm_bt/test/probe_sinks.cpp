// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Sink identification for the probe (see probe_sinks.hpp).
#include "probe_sinks.hpp"

#include <spdlog/sinks/ansicolor_sink.h>
#include <spdlog/sinks/systemd_sink.h>

#include "log_relay_sink.hpp"

std::string SinkNames(const spdlog::logger & logger)
{
  std::string names;
  // Names follow the order of the logger's sinks, so with both outputs on and the journal
  // available the result is "console,journal,rosout".
  for (const spdlog::sink_ptr & sink : logger.sinks()) {
    if (!names.empty()) {
      names += ",";
    }
    if (std::dynamic_pointer_cast<spdlog::sinks::ansicolor_stdout_sink_mt>(sink)) {
      names += "console";
    } else if (std::dynamic_pointer_cast<spdlog::sinks::systemd_sink_mt>(sink)) {
      // The relay is recognised by identity, not type: its header exposes only a sink_ptr to the
      // one object.
      names += "journal";
    } else if (sink == vantrelo_arm_bt::LogRelaySink()) {
      names += "rosout";
    } else {
      names += "other";
    }
  }
  return names.empty() ? "none" : names;
}

bool ConsoleWouldColour(const spdlog::logger & logger)
{
  // front() on an empty vector is undefined, so this case is answered first.
  if (logger.sinks().empty()) {
    return false;
  }
  // Looking at the front is enough because set-up adds the console before any other sink; a
  // different sink there makes the cast null and the answer false.
  auto * console =
    dynamic_cast<spdlog::sinks::ansicolor_stdout_sink_mt *>(logger.sinks().front().get());
  return console != nullptr && console->should_color();
}

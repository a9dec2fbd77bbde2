// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// What kind of sinks the facility's logger holds. Apart from the probe's main
// file because identifying the journal sink needs its header, whose <syslog.h>
// must not meet the log macros.
#ifndef PROBE_SINKS_HPP_
#define PROBE_SINKS_HPP_

#include <spdlog/logger.h>

#include <string>

// "console", "journal" or "other" per sink, comma-separated, or "none".
std::string SinkNames(const spdlog::logger & logger);

// Whether the first sink is the console sink and would colour a marked range.
bool ConsoleWouldColour(const spdlog::logger & logger);

#endif  // PROBE_SINKS_HPP_

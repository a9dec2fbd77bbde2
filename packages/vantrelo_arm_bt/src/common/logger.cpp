// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Set-up of the process-wide log facility and the line prefixes. Living in a
// shared library keeps Instance() one object per process, however many plug-ins
// include the header.
#include "common/logger.hpp"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ansicolor_sink.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <utility>
#include <vector>

#include "journal_sink.hpp"
#include "log_relay_sink.hpp"

namespace
{

struct LevelName
{
  const char * name;
  spdlog::level::level_enum level;
};

// The names SPDLOG_LEVEL accepts; exact and case-sensitive.
constexpr LevelName kLevelNames[] = {
  {"trace", spdlog::level::trace}, {"debug", spdlog::level::debug},
  {"info", spdlog::level::info},   {"warning", spdlog::level::warn},
  {"error", spdlog::level::err},   {"critical", spdlog::level::critical},
};

void Announce(const char * text) { std::cout << text << std::flush; }

}  // namespace

Logger & Logger::Instance()
{
  static Logger instance("spdlog");
  return instance;
}

Logger::Logger(const std::string & name)
{
  // The library's own exceptions end set-up where they arise; what was built by
  // then stays in use, and Write() copes with a logger that was never built.
  try {
    std::vector<spdlog::sink_ptr> sinks;

    const char * to_stdout = std::getenv("SPDLOG_STDOUT");
    if (to_stdout == nullptr) {
      Announce("environment variable SPDLOG_STDOUT is not set, and set true\n");
      sinks.push_back(std::make_shared<spdlog::sinks::ansicolor_stdout_sink_mt>());
    } else if (std::strcmp(to_stdout, "true") == 0) {
      sinks.push_back(std::make_shared<spdlog::sinks::ansicolor_stdout_sink_mt>());
    } else if (std::strcmp(to_stdout, "false") != 0) {
      Announce("environment variable SPDLOG_STDOUT is invalid, and set true\n");
      sinks.push_back(std::make_shared<spdlog::sinks::ansicolor_stdout_sink_mt>());
    }

    const char * to_journal = std::getenv("SPDLOG_SYSTEMD");
    if (to_journal == nullptr) {
      Announce("environment variable SPDLOG_SYSTEMD is not set, and set false\n");
    } else if (std::strcmp(to_journal, "true") == 0) {
      if (spdlog::sink_ptr journal = vantrelo_arm_bt::MakeJournalSink()) {
        sinks.push_back(std::move(journal));
      }
    } else if (std::strcmp(to_journal, "false") != 0) {
      Announce("environment variable SPDLOG_SYSTEMD is invalid, and set false\n");
    }

    // Last, and whatever the two outputs above: /rosout is switched by the
    // node's ROS arguments, not by this environment.
    sinks.push_back(vantrelo_arm_bt::LogRelaySink());

    auto logger = std::make_shared<spdlog::logger>(name, sinks.begin(), sinks.end());
    logger->set_level(spdlog::level::info);
    logger->flush_on(spdlog::level::off);
    logger_ = logger;

    spdlog::level::level_enum level = spdlog::level::info;
    const char * level_name = std::getenv("SPDLOG_LEVEL");
    if (level_name == nullptr) {
      Announce("environment variable SPDLOG_LEVEL is not set, and set default level\n");
    } else {
      bool known = false;
      for (const LevelName & entry : kLevelNames) {
        if (std::strcmp(level_name, entry.name) == 0) {
          level = entry.level;
          known = true;
          break;
        }
      }
      if (!known) {
        Announce("environment variable SPDLOG_LEVEL is invalid, and set default level\n");
      }
    }
    level_ = level;
    logger->set_level(level);

    logger->set_formatter(
      std::make_unique<spdlog::pattern_formatter>("%v", spdlog::pattern_time_type::local, "\n"));
  } catch (const spdlog::spdlog_ex &) {
  }
}

std::string Logger::Prefix(spdlog::level::level_enum level, std::uint8_t shown)
{
  const unsigned number = shown;
  switch (level) {
    case spdlog::level::debug:
      return fmt::format("{0:3d} [DEBUG] ", number);
    case spdlog::level::info:
      return fmt::format("{0:3d} [INFO] ", number);
    case spdlog::level::warn:
      return fmt::format("{0:3d} [WARN] ", number);
    case spdlog::level::err:
      return fmt::format("{0:3d} [ERROR] ", number);
    default:
      return fmt::format("{0:3d} ", number);
  }
}

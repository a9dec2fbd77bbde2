// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Test helper: uses the log facility in a fresh process, as one test case asks,
// and reports the facility's state on standard output after its lines.
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <common/logger.hpp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "probe_header_site.hpp"
#include "probe_sinks.hpp"

namespace
{

// One line the test parses: everything about the facility that output alone
// does not show.
void PrintState()
{
  // Instance() builds the facility on first use, so this works even if the scenario logged
  // nothing.
  Logger & facility = Logger::Instance();
  const spdlog::logger & logger = *facility.logger_;
  // The two comparisons print as 0 or 1. They tell whether spdlog's registry knows a logger of
  // this name, and whether its default logger is this very object.
  std::cout << "state sinks=" << SinkNames(logger) << " level=" << facility.level_
            << " logger_level=" << static_cast<int>(logger.level())
            << " flush_level=" << static_cast<int>(logger.flush_level())
            << " name=" << logger.name() << " count=" << static_cast<int>(facility.count_.load())
            << " registered=" << (spdlog::get(logger.name()) != nullptr)
            << " default=" << (spdlog::default_logger_raw() == &logger) << "\n";
}

void LogEachLevel()
{
  // One line per level shows the threshold: SPDLOG_LEVEL=warning lets only the last two through,
  // and the default, info, drops just the first.
  LOG_DEBUG("debug line");
  LOG_INFO("info line");
  LOG_WARN("warn line");
  LOG_ERROR("error line");
}

void LogCount(int lines)
{
  for (int k = 1; k <= lines; ++k) {
    LOG_INFO("line {}", k);
  }
}

void LogColours()
{
  const std::pair<const char *, const std::string *> colours[] = {
    {"BOLD_GREEN", &BOLD_GREEN}, {"BOLD_RED", &BOLD_RED}, {"BOLD_MAGENTA", &BOLD_MAGENTA},
    {"BOLD_CYAN", &BOLD_CYAN},   {"GREEN", &GREEN},       {"BLUE", &BLUE},
    {"DIM_GREEN", &DIM_GREEN},   {"DIM_BLUE", &DIM_BLUE},
  };
  for (const auto & [name, colour] : colours) {
    // The colour's name goes in as an argument, while the escape codes are part of a format string
    // joined at run time.
    LOG_INFO(*colour + "colour {}" + RESET, name);
  }
  LOG_WARN(BOLD_RED + std::string("warn {}") + RESET, true);
  // This prints 0 when SPDLOG_STDOUT is "false", because the logger's first sink is then not the
  // console.
  std::cout << "should_color=" << ConsoleWouldColour(*Logger::Instance().logger_) << "\n";
}

void LogFormatError()
{
  LOG_INFO("before");
  try {
    // Two placeholders get one argument. As a std::string the format is not checked at compile
    // time, so the mismatch can only show when the line runs; the text printed records whether the
    // exception reaches the caller.
    LOG_INFO(std::string("{} and {}"), 1);
    std::cout << "no error\n";
  } catch (const fmt::format_error &) {
    std::cout << "format_error\n";
  }
  // Logging again after the mismatch shows whether the facility still works; this line's message
  // is "after 2.5".
  LOG_INFO(fmt::runtime(std::string("after {}")), 2.5);
  // The argument's own braces must come out unchanged, which would fail if finished text were
  // parsed as a format a second time.
  LOG_INFO("braces in an argument stay: {}", "{}");
}

void LogFromThreads(int threads, int lines)
{
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    // t is captured by value because the loop goes on changing it while the workers run.
    workers.emplace_back([t, lines] {
      for (int k = 0; k < lines; ++k) {
        LOG_INFO("thread {} line {}", t, k);
      }
    });
  }
  // Joining is required before the vector goes away, since destroying a joinable thread terminates
  // the process. It also means the state line follows all threads × lines messages.
  for (std::thread & worker : workers) {
    worker.join();
  }
}

struct ArmNode
{
  void UpdateThreadFun(const std::string & marker)
  {
    // The log call must stay directly below this one; a line put between them would make the
    // reported number wrong.
    ReportSite(__LINE__ + 1, __FUNCTION__);
    LOG_WARN("{} warn", marker);
  }
};

void handle_cancel(const std::string & marker)
{
  // The site is reported even if the level drops the debug line, so at level info the journal
  // scenario names five sites but logs four lines.
  ReportSite(__LINE__ + 1, __FUNCTION__);
  LOG_DEBUG("{} debug", marker);
  ReportSite(__LINE__ + 1, __FUNCTION__);
  LOG_INFO("{} info", marker);
}

void LogForJournal(const std::string & marker)
{
  // The marker is part of each message, so a reader can pick this run's lines out of a journal
  // shared with other processes.
  handle_cancel(marker);
  ArmNode().UpdateThreadFun(marker);
  ReportSite(__LINE__ + 1, __FUNCTION__);
  LOG_ERROR(BOLD_RED + "{} error" + RESET, marker);
  PrintfProbeInfo(marker);
}

// Whether libsystemd is in this process, after the facility's set-up.
void ReportJournalLibrary()
{
  // Set-up must come before the map is read, or a library it loads would be missed.
  Logger::Instance();
  std::ifstream maps("/proc/self/maps");
  bool mapped = false;
  for (std::string line; std::getline(maps, line);) {
    // The leading slash ties the match to the start of a file name, and the open end also accepts
    // a versioned name such as libsystemd.so.0.
    mapped = mapped || line.find("/libsystemd.so") != std::string::npos;
  }
  std::cout << "libsystemd=" << mapped << "\n";
}

int Usage()
{
  std::cerr << "usage: logger_probe levels | count N | colour | format-error | threads T N | "
               "journal MARKER | journal-library\n";
  return 2;
}

}  // namespace

int main(int argc, char ** argv)
{
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    return Usage();
  }
  const std::string & scenario = args[0];
  // Each scenario also fixes its argument count, so "count" without a number falls through to the
  // usage text and exit code 2, with no state line.
  if (scenario == "levels" && args.size() == 1) {
    LogEachLevel();
  } else if (scenario == "count" && args.size() == 2) {
    LogCount(std::stoi(args[1]));
  } else if (scenario == "colour" && args.size() == 1) {
    LogColours();
  } else if (scenario == "format-error" && args.size() == 1) {
    LogFormatError();
  } else if (scenario == "threads" && args.size() == 3) {
    LogFromThreads(std::stoi(args[1]), std::stoi(args[2]));
  } else if (scenario == "journal" && args.size() == 2) {
    LogForJournal(args[1]);
  } else if (scenario == "journal-library" && args.size() == 1) {
    ReportJournalLibrary();
  } else {
    return Usage();
  }
  // Printed last, so the counter and levels reflect everything the scenario did.
  PrintState();
  return 0;
}

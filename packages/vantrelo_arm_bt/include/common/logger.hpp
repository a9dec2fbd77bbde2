// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The process-wide log facility: numbered, level-tagged lines to standard output
// and, on request, to the systemd journal, configured from the environment.
#ifndef COMMON__LOGGER_HPP_
#define COMMON__LOGGER_HPP_

#include <fmt/format.h>
#include <spdlog/common.h>
#include <spdlog/logger.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
// <syslog.h> defines LOG_DEBUG and LOG_INFO as priority numbers. Taking it in
// first and dropping those two keeps the macros below in force whichever order a
// file includes the two headers in; files that need the syslog numbers (the
// journal sink's own header, for one) must not include this header.
#include <syslog.h>
#undef LOG_DEBUG
#undef LOG_INFO

// ANSI colour sequences for call sites that colour their own message; they travel
// inside the message text, to the console and the journal alike.
inline const std::string BOLD_GREEN = "\033[1;32m";
inline const std::string BOLD_RED = "\033[1;31m";
inline const std::string BOLD_MAGENTA = "\033[1;35m";
inline const std::string BOLD_CYAN = "\033[1;36m";
inline const std::string GREEN = "\033[0;32m";
inline const std::string BLUE = "\033[0;34m";
inline const std::string DIM_GREEN = "\033[2;32m";
inline const std::string DIM_BLUE = "\033[2;34m";
inline const std::string RESET = "\033[0m";

// One per process, reached through Instance(). Set-up reads SPDLOG_STDOUT,
// SPDLOG_SYSTEMD and SPDLOG_LEVEL once, on the first call; afterwards only
// count_ changes.
class Logger
{
public:
  static Logger & Instance();

  Logger(const Logger &) = delete;
  Logger & operator=(const Logger &) = delete;

  // Formats one line and hands it to the logger. `level` is one of spdlog's
  // level numbers debug..err (the macros below pass them). A format text that
  // does not match its arguments throws fmt::format_error before the counter moves.
  template <typename Format, typename... Args>
  void Write(
    const spdlog::source_loc & where, spdlog::level::level_enum level, const Format & format,
    const Args &... args)
  {
    const std::shared_ptr<spdlog::logger> logger = logger_;
    const std::string message = fmt::vformat(FormatText(format), fmt::make_format_args(args...));
    std::string line = Prefix(level, NextShownCount(level));
    line += message;
    if (logger) {
      logger->log(where, level, spdlog::string_view_t(line));
    }
  }

  // Written only during set-up.
  std::shared_ptr<spdlog::logger> logger_;
  // Counts the lines that level_ admits; wraps from 255 to 0.
  std::atomic<std::uint8_t> count_{0};
  // spdlog level number; lines below it are neither counted nor written.
  std::int32_t level_{spdlog::level::info};

private:
  explicit Logger(const std::string & name);

  // Counts the line if level_ admits it and returns the number it shows
  // (the count modulo 128).
  std::uint8_t NextShownCount(spdlog::level::level_enum level)
  {
    std::uint8_t count = 0;
    if (level_ <= level) {
      count = static_cast<std::uint8_t>(count_.fetch_add(1, std::memory_order_relaxed) + 1);
    } else {
      count = count_.load(std::memory_order_relaxed);
    }
    return static_cast<std::uint8_t>(count & 0x7F);
  }

  static std::string Prefix(spdlog::level::level_enum level, std::uint8_t shown);

  // Format texts come as literals, std::strings, or fmt::runtime(...) wrappers
  // (whose type differs between fmt versions but always carries `str`).
  static fmt::string_view FormatText(fmt::string_view text) { return text; }
  template <typename Runtime, typename = decltype(std::declval<const Runtime &>().str)>
  static fmt::string_view FormatText(const Runtime & runtime)
  {
    return runtime.str;
  }
};

// The call site as the journal records it: the file as the build names it, the
// line, and the bare name of the enclosing function.
#define VANTRELO_LOG_AT(level, ...)                                                             \
  ::Logger::Instance().Write(                                                                   \
    ::spdlog::source_loc{__FILE__, __LINE__, static_cast<const char *>(__FUNCTION__)}, (level), \
    __VA_ARGS__)

#define LOG_DEBUG(...) VANTRELO_LOG_AT(::spdlog::level::debug, __VA_ARGS__)
#define LOG_INFO(...) VANTRELO_LOG_AT(::spdlog::level::info, __VA_ARGS__)
#define LOG_WARN(...) VANTRELO_LOG_AT(::spdlog::level::warn, __VA_ARGS__)
#define LOG_ERROR(...) VANTRELO_LOG_AT(::spdlog::level::err, __VA_ARGS__)

#endif  // COMMON__LOGGER_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "console_output.hpp"

#include <time.h>

#include <cstdio>
#include <iomanip>
#include <mutex>
#include <sstream>

namespace vantrelo_arm_tools
{
namespace
{

// Writes armctl's lines and formats the times in them. Both the standard output and the standard
// error functions end in write_locked(), which takes this one mutex, so lines stay whole even
// where the two streams share a terminal. The mutex is created on first use, which C++ makes
// thread-safe.
std::mutex & output_mutex()
{
  static std::mutex mutex;
  return mutex;
}

void write_locked(std::FILE * stream, const std::string & line)
{
  std::lock_guard<std::mutex> lock(output_mutex());
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

}  // namespace

std::string time_of_day(std::chrono::system_clock::time_point when)
{
  const auto since_epoch = when.time_since_epoch();
  const auto whole_seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
  // What is left after the whole seconds: 5.234 s since the epoch gives 5 and 234.
  const auto millis =
    std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch - whole_seconds).count();
  const std::time_t seconds = static_cast<std::time_t>(whole_seconds.count());
  std::tm local{};
  localtime_r(&seconds, &local);
  std::ostringstream out;
  // The fill character stays set, but setw() holds for one field only and is repeated.
  out << std::setfill('0') << std::setw(2) << local.tm_hour << ':' << std::setw(2) << local.tm_min
      << ':' << std::setw(2) << local.tm_sec << '.' << std::setw(3) << millis;
  return out.str();
}

void print_line(const std::string & text) { write_locked(stdout, text); }

void print_stamped_line(const std::string & text)
{
  print_line("[" + time_of_day(std::chrono::system_clock::now()) + "] " + text);
}

void print_diagnostic(const std::string & text) { write_locked(stderr, "armctl: " + text); }

std::string seconds_text(double seconds)
{
  std::ostringstream out;
  out << std::fixed << std::setprecision(3) << seconds;
  return out.str();
}

}  // namespace vantrelo_arm_tools

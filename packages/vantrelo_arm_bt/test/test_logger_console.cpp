// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The log facility as standard output shows it: set-up from the environment,
// line numbers, prefixes, colour sequences and format errors. Every case runs
// the probe in a fresh process, because set-up happens once per process.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "probe_process.hpp"

namespace
{

// Runs the probe with a chosen mode and environment, then compares what it printed with text built
// here. The usual path is an Environment into RunProbe, a check of the exit code, and an expected
// list of lines that State closes and Joined turns into one string. Comparing whole outputs this
// way also catches extra, missing or reordered lines. The journal-library and thread cases search
// or parse single lines instead, because their output is not compared as one text. This constant
// gives all three variables accepted values, so no set-up message comes before the log lines.
const Environment kQuiet{
  {"SPDLOG_STDOUT", "true"}, {"SPDLOG_SYSTEMD", "false"}, {"SPDLOG_LEVEL", "info"}};

// `sinks` are the outputs the environment chose; the /rosout relay follows
// them in every case.
std::string State(const std::string & sinks, int level, int count)
{
  // The level is printed twice because the facility's own level and the logger's must agree.
  // State("none", 2, 3) starts "state sinks=rosout level=2 logger_level=2" and carries count=3.
  // Callers pass a count already reduced modulo 256.
  return fmt::format(
    "state sinks={} level={} logger_level={} flush_level=6 name=spdlog count={} registered=0 "
    "default=0",
    sinks == "none" ? "rosout" : sinks + ",rosout", level, level, count);
}

// Every line gets a newline, the last one too, so a comparison with the result also checks that
// the output ends in one.
std::string Joined(const std::vector<std::string> & lines)
{
  std::string text;
  for (const std::string & line : lines) {
    text += line + "\n";
  }
  return text;
}

TEST(LogFacility, CountsLinesModulo128AcrossTheWrap)
{
  const int lines = 260;  // past the 7-bit wrap twice and the 8-bit wrap once
  const ProbeRun run = RunProbe({"count", std::to_string(lines)}, kQuiet);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> expected;
  for (int k = 1; k <= lines; ++k) {
    // The number is padded to three columns and restarts from 0, not 1: k = 127 gives "127", k =
    // 128 gives "  0" and k = 129 gives "  1".
    expected.push_back(fmt::format("{:3d} [INFO] line {}", k % 128, k));
  }
  expected.push_back(State("console", 2, lines % 256));
  EXPECT_EQ(run.out, Joined(expected));
  const std::vector<std::string> out = Lines(run.out);
  // Guards the fixed indexes below, the highest of which is 128. The literal lines pin the wrap
  // without relying on the formula that built the expected text.
  ASSERT_GE(out.size(), 129u);
  EXPECT_EQ(out[0], "  1 [INFO] line 1");
  EXPECT_EQ(out[126], "127 [INFO] line 127");
  EXPECT_EQ(out[127], "  0 [INFO] line 128");
  EXPECT_EQ(out[128], "  1 [INFO] line 129");
}

TEST(LogFacility, SuppressedLinesAreNotCounted)
{
  Environment env = kQuiet;
  // Debug and info fall below this level. The warn line still gets number 1 and the final count is
  // 2, so a suppressed line uses up no number.
  env["SPDLOG_LEVEL"] = "warning";
  const ProbeRun run = RunProbe({"levels"}, env);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(
    run.out, Joined({"  1 [WARN] warn line", "  2 [ERROR] error line", State("console", 3, 2)}));
}

// One row of the set-up table: the variables given to the probe and what must follow from them.
// `messages` lists the set-up messages in the order they are printed, and `level` is the numeric
// level, from 0 for trace to 5 for critical, which also decides which probe lines are expected.
struct SetUpCase
{
  const char * name;
  std::map<std::string, std::optional<std::string>> env;  // nullopt: variable not set
  std::vector<std::string> messages;
  // Written as State expects it: a comma-separated list without the relay, or the word "none".
  std::string sinks;
  int level;
};

const char * const kStdoutUnset = "environment variable SPDLOG_STDOUT is not set, and set true";
const char * const kStdoutInvalid = "environment variable SPDLOG_STDOUT is invalid, and set true";
const char * const kSystemdUnset = "environment variable SPDLOG_SYSTEMD is not set, and set false";
const char * const kSystemdInvalid =
  "environment variable SPDLOG_SYSTEMD is invalid, and set false";
const char * const kLevelUnset =
  "environment variable SPDLOG_LEVEL is not set, and set default level";
const char * const kLevelInvalid =
  "environment variable SPDLOG_LEVEL is invalid, and set default level";

// An empty optional makes the run loop leave the variable out of the environment, which must give
// the "is not set" message rather than the "is invalid" one.
const std::optional<std::string> kUnset;

// Builds a row whose three values are all accepted, hence the empty message list. The numeric
// level is passed separately so that the table states the mapping itself, such as "warning" to 3.
SetUpCase Valid(
  const char * name, const char * out, const char * journal, const char * level,
  const std::string & sinks, int level_number)
{
  return {
    name,
    {{"SPDLOG_STDOUT", out}, {"SPDLOG_SYSTEMD", journal}, {"SPDLOG_LEVEL", level}},
    {},
    sinks,
    level_number};
}

// Builds a row in which only the level is refused: one message, and the level falls back to 2
// (info) while the other two settings keep their effect.
SetUpCase BadLevel(const char * name, const char * level)
{
  return {
    name,
    {{"SPDLOG_STDOUT", "true"}, {"SPDLOG_SYSTEMD", "false"}, {"SPDLOG_LEVEL", level}},
    {kLevelInvalid},
    "console",
    2};
}

// What set-up makes of the three variables, and what the probe's four lines
// (debug, info, warn, error) then look like.
TEST(LogFacility, SetUpFollowsTheEnvironment)
{
  // Each variable falls back on its own, and messages come in the order stdout, systemd, level
  // whatever mix of causes they have. Values must match exactly: "warning" is accepted, while
  // "warn", "WARNING" and "debug " with its blank are not.
  const std::vector<SetUpCase> cases = {
    {"all unset",
     {{"SPDLOG_STDOUT", kUnset}, {"SPDLOG_SYSTEMD", kUnset}, {"SPDLOG_LEVEL", kUnset}},
     {kStdoutUnset, kSystemdUnset, kLevelUnset},
     "console",
     2},
    Valid("all valid, console only", "true", "false", "info", "console", 2),
    Valid("console and journal, debug", "true", "true", "debug", "console,journal", 1),
    Valid("journal only", "false", "true", "info", "journal", 2),
    Valid("no sink at all", "false", "false", "info", "none", 2),
    {"console off, rest unset",
     {{"SPDLOG_STDOUT", "false"}, {"SPDLOG_SYSTEMD", kUnset}, {"SPDLOG_LEVEL", kUnset}},
     {kSystemdUnset, kLevelUnset},
     "none",
     2},
    {"stdout empty",
     {{"SPDLOG_STDOUT", ""}, {"SPDLOG_SYSTEMD", "false"}, {"SPDLOG_LEVEL", "info"}},
     {kStdoutInvalid},
     "console",
     2},
    {"stdout capitals",
     {{"SPDLOG_STDOUT", "FALSE"}, {"SPDLOG_SYSTEMD", "false"}, {"SPDLOG_LEVEL", "info"}},
     {kStdoutInvalid},
     "console",
     2},
    {"stdout numeric",
     {{"SPDLOG_STDOUT", "0"}, {"SPDLOG_SYSTEMD", "false"}, {"SPDLOG_LEVEL", "info"}},
     {kStdoutInvalid},
     "console",
     2},
    {"systemd empty",
     {{"SPDLOG_STDOUT", "true"}, {"SPDLOG_SYSTEMD", ""}, {"SPDLOG_LEVEL", "info"}},
     {kSystemdInvalid},
     "console",
     2},
    {"systemd capitals",
     {{"SPDLOG_STDOUT", "true"}, {"SPDLOG_SYSTEMD", "True"}, {"SPDLOG_LEVEL", "info"}},
     {kSystemdInvalid},
     "console",
     2},
    {"systemd unset",
     {{"SPDLOG_STDOUT", "true"}, {"SPDLOG_SYSTEMD", kUnset}, {"SPDLOG_LEVEL", "info"}},
     {kSystemdUnset},
     "console",
     2},
    {"level unset",
     {{"SPDLOG_STDOUT", "true"}, {"SPDLOG_SYSTEMD", "false"}, {"SPDLOG_LEVEL", kUnset}},
     {kLevelUnset},
     "console",
     2},
    Valid("level trace", "true", "false", "trace", "console", 0),
    Valid("level warning", "true", "false", "warning", "console", 3),
    Valid("level error", "true", "false", "error", "console", 4),
    Valid("level critical", "true", "false", "critical", "console", 5),
    BadLevel("level warn", "warn"),
    BadLevel("level err", "err"),
    BadLevel("level off", "off"),
    BadLevel("level WARNING", "WARNING"),
    BadLevel("level Info", "Info"),
    BadLevel("level empty", ""),
    BadLevel("level with a blank", "debug "),
    {"everything invalid",
     {{"SPDLOG_STDOUT", "yes"}, {"SPDLOG_SYSTEMD", "no"}, {"SPDLOG_LEVEL", "loud"}},
     {kStdoutInvalid, kSystemdInvalid, kLevelInvalid},
     "console",
     2},
    {"mixed",
     {{"SPDLOG_STDOUT", "on"}, {"SPDLOG_SYSTEMD", kUnset}, {"SPDLOG_LEVEL", "INFO"}},
     {kStdoutInvalid, kSystemdUnset, kLevelInvalid},
     "console",
     2},
  };
  const std::vector<std::pair<int, std::string>> probe_lines = {
    {1, "[DEBUG] debug line"},
    {2, "[INFO] info line"},
    {3, "[WARN] warn line"},
    {4, "[ERROR] error line"}};

  for (const SetUpCase & c : cases) {
    SCOPED_TRACE(c.name);
    Environment env;
    for (const auto & [name, value] : c.env) {
      if (value) {
        env[name] = *value;
      }
    }
    const ProbeRun run = RunProbe({"levels"}, env);
    ASSERT_EQ(run.exit_code, 0) << run.err;

    // Set-up messages are expected on standard output even when the console sink is off, as in the
    // row "console off, rest unset".
    std::vector<std::string> expected = c.messages;
    int count = 0;
    for (const auto & [level, text] : probe_lines) {
      if (level >= c.level) {
        // Counts admitted lines whether or not the console shows them. "journal only" at level 2
        // therefore expects no log line on standard output but still count=3, and "level critical"
        // expects count=0.
        ++count;
        // A substring test, so "console,journal" qualifies too, while "journal" and "none" do not.
        if (c.sinks.find("console") != std::string::npos) {
          expected.push_back(fmt::format("{:3d} {}", count, text));
        }
      }
    }
    expected.push_back(State(c.sinks, c.level, count));
    EXPECT_EQ(run.out, Joined(expected));
  }
}

std::vector<std::string> ColourLines()
{
  const std::vector<std::pair<std::string, std::string>> colours = {
    {"BOLD_GREEN", "\033[1;32m"}, {"BOLD_RED", "\033[1;31m"}, {"BOLD_MAGENTA", "\033[1;35m"},
    {"BOLD_CYAN", "\033[1;36m"},  {"GREEN", "\033[0;32m"},    {"BLUE", "\033[0;34m"},
    {"DIM_GREEN", "\033[2;32m"},  {"DIM_BLUE", "\033[2;34m"},
  };
  std::vector<std::string> lines;
  int count = 0;
  for (const auto & [name, sequence] : colours) {
    // The number and level stand outside the coloured part, and the reset sequence ends the line.
    // The first line is "  1 [INFO] ", then the BOLD_GREEN sequence, "colour BOLD_GREEN" and the
    // reset.
    lines.push_back(fmt::format("{:3d} [INFO] {}colour {}\033[0m", ++count, sequence, name));
  }
  // Ninth line after the eight colours, which is why both callers expect a count of 9.
  lines.push_back(fmt::format("{:3d} [WARN] \033[1;31mwarn true\033[0m", ++count));
  return lines;
}

// libsystemd (and the libraries it needs) is loaded with the journal sink only,
// so a process that logs to the console does not carry it.
TEST(LogFacility, LoadsTheJournalLibraryOnlyForTheJournal)
{
  const struct
  {
    const char * systemd;
    const char * sinks;
    const char * expected;
  } cases[] = {
    {"false", "console,rosout", "libsystemd=0"},
    {"", "console,rosout", "libsystemd=0"},
    {"true", "console,journal,rosout", "libsystemd=1"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(std::string("SPDLOG_SYSTEMD=") + c.systemd);
    const ProbeRun run = RunProbe(
      {"journal-library"},
      {{"SPDLOG_STDOUT", "true"}, {"SPDLOG_SYSTEMD", c.systemd}, {"SPDLOG_LEVEL", "info"}});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<std::string> out = Lines(run.out);
    EXPECT_NE(std::find(out.begin(), out.end(), c.expected), out.end()) << run.out;
    // The trailing blank closes the sink list, so the whole list has to match and not just its
    // beginning.
    EXPECT_NE(run.out.find(std::string("state sinks=") + c.sinks + " "), std::string::npos)
      << run.out;
    EXPECT_EQ(run.err, "");
  }
}

TEST(LogFacility, ColourSequencesPassThroughUnchanged)
{
  const ProbeRun run = RunProbe({"colour"}, kQuiet);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> expected = ColourLines();
  expected.push_back("should_color=0");
  expected.push_back(State("console", 2, 9));
  EXPECT_EQ(run.out, Joined(expected));
}

// On a colour-capable terminal the console sink would colour a marked range of
// the pattern; the bare-message pattern marks none, so the bytes stay the same.
TEST(LogFacility, ConsoleAddsNoColourOnAColourTerminal)
{
  Environment env = kQuiet;
  // Together with the terminal, this makes the probe report should_color=1, where the plain run
  // above expects 0. The coloured lines must be the same in both.
  env["TERM"] = "xterm-256color";
  const ProbeRun run = RunProbeOnTerminal({"colour"}, env);
  ASSERT_EQ(run.exit_code, 0) << run.out;
  std::vector<std::string> expected = ColourLines();
  expected.push_back("should_color=1");
  expected.push_back(State("console", 2, 9));
  EXPECT_EQ(run.out, Joined(expected));
}

TEST(LogFacility, SetUpMessagesReachATerminalInOrder)
{
  // None of the three variables is set, so all three messages appear and the default level, info,
  // drops the debug line. The info line is therefore number 1.
  Environment env{{"TERM", "xterm-256color"}};
  const ProbeRun run = RunProbeOnTerminal({"levels"}, env);
  ASSERT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(
    run.out, Joined(
               {kStdoutUnset, kSystemdUnset, kLevelUnset, "  1 [INFO] info line",
                "  2 [WARN] warn line", "  3 [ERROR] error line", State("console", 2, 3)}));
}

TEST(LogFacility, FormatErrorReachesTheCallerBeforeTheCounterMoves)
{
  const ProbeRun run = RunProbe({"format-error"}, kQuiet);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The failed call prints no log line and takes no number: "before" is 1 and the next good line
  // is 2. The last line shows that braces inside an argument are not read as a format.
  EXPECT_EQ(
    run.out, Joined(
               {"  1 [INFO] before", "format_error", "  2 [INFO] after 2.5",
                "  3 [INFO] braces in an argument stay: {}", State("console", 2, 3)}));
}

TEST(LogFacility, ConcurrentLinesStayWholeAndEachNumberIsUsedOnce)
{
  const int threads = 8;
  const int per_thread = 500;
  const ProbeRun run =
    RunProbe({"threads", std::to_string(threads), std::to_string(per_thread)}, kQuiet);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> out = Lines(run.out);
  // One line per call plus the closing state line. It must hold before back() and pop_back() are
  // used.
  ASSERT_EQ(out.size(), static_cast<std::size_t>(threads * per_thread + 1));
  // 4000 % 256 is 160, whereas the displayed numbers wrap at 128, so the reported count follows
  // the wider wrap.
  EXPECT_EQ(out.back(), State("console", 2, (threads * per_thread) % 256));
  out.pop_back();

  // Matches the whole line, so two lines run together or cut short fail. The number takes exactly
  // three columns, and std::stoi skips its leading blanks.
  const std::regex line(R"(^([ \d]{2}\d) \[INFO\] thread (\d+) line (\d+)$)");
  std::map<int, int> shown_numbers;
  std::set<std::pair<int, int>> seen;
  for (const std::string & text : out) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(text, match, line)) << "malformed line: " << text;
    ++shown_numbers[std::stoi(match[1])];
    // emplace reports false for a thread and line pair already seen. With the size check above,
    // this means 4000 different lines arrived.
    EXPECT_TRUE(seen.emplace(std::stoi(match[2]), std::stoi(match[3])).second)
      << "repeated: " << text;
  }
  std::map<int, int> expected_numbers;
  for (int k = 1; k <= threads * per_thread; ++k) {
    // 4000 is 31 * 128 + 32, so the numbers 1 to 32 are due 32 times each and the others, 0
    // included, 31 times. Comparing tallies leaves the order in which the threads' lines appear
    // open.
    ++expected_numbers[k % 128];
  }
  EXPECT_EQ(shown_numbers, expected_numbers);
}

}  // namespace

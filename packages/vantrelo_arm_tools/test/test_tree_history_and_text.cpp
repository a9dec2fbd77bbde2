// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// armctl tree's logic without a port: runs cut from status changes, the
// record reader's errors, and the text made safe for terminals and markup.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "hex_text.hpp"
#include "tree/record_file.hpp"
#include "tree/run_history.hpp"
#include "tree/untrusted_text.hpp"

namespace vantrelo_arm_tools
{
namespace tree
{
namespace
{

// Feeds the run history, the record reader and the text helpers directly, without a port.
// RunHistory takes the number of nodes and the number of runs to keep; calls to on_status and
// on_entry, given in time order, drive it, and node 0 is the root whose changes open and close a
// run. The reader tests write a small record to a temporary file and compare the RecordError that
// read_record throws. The text tests are plain input and output pairs. The tests with many cases
// are parameterized, so each case runs and is reported under its own name.
const NodeStatus kRunning{Status::kRunning, false};
const NodeStatus kSuccess{Status::kSuccess, false};
const NodeStatus kFailure{Status::kFailure, false};

TEST(RunHistory, ARunLastsFromTheRootsStartToItsEndWithEveryChangeInside)
{
  RunHistory history(2, 10);
  history.on_status(0.0, 0, NodeStatus{});
  history.on_entry(0.5, "status_code", 102500000);
  history.on_status(1.0, 0, kRunning);
  history.on_status(1.1, 1, kRunning);
  history.on_entry(1.2, "status_code", 777);
  history.on_status(1.3, 1, kFailure);
  history.on_status(1.4, 0, kFailure);
  history.on_status(2.0, 1, NodeStatus{Status::kFailure, true});

  ASSERT_EQ(history.runs().size(), 1u);
  const tree::Run & run = history.runs().front();
  EXPECT_EQ(run.number, 1);
  EXPECT_FALSE(run.joined_late);
  EXPECT_EQ(run.start, 1.0);
  EXPECT_EQ(run.end, 1.4);
  EXPECT_EQ(run.outcome, kFailure);
  // Taken before the root's own start is applied, so node 0 is not yet running here.
  EXPECT_EQ(run.initial, (std::vector<NodeStatus>{NodeStatus{}, NodeStatus{}}));
  EXPECT_EQ(run.initial_entries.at("status_code"), 102500000);
  EXPECT_EQ(run.changes.size(), 4u) << "the change after the end belongs to no run";
  ASSERT_EQ(run.entry_changes.size(), 1u);
  EXPECT_EQ(run.entry_changes[0].value, 777);
  // The change at 2.0 belongs to no run but still updates the current statuses.
  EXPECT_EQ(history.current()[1], (NodeStatus{Status::kFailure, true}));
}

// Without an earlier status of the root, nobody can tell when it began, so its first run is marked
// as joined late. The second start follows a seen success and is a real start.
TEST(RunHistory, ARootFirstSeenRunningJoinedLate)
{
  RunHistory history(1, 10);
  history.on_status(0.0, 0, kRunning);
  history.on_status(0.5, 0, kSuccess);
  history.on_status(1.0, 0, kRunning);
  ASSERT_EQ(history.runs().size(), 2u);
  EXPECT_TRUE(history.runs()[0].joined_late);
  EXPECT_FALSE(history.runs()[1].joined_late);
  // A run still going has no end, which differs from an end at time 0.
  EXPECT_FALSE(history.runs()[1].end.has_value());
}

TEST(RunHistory, KeepsTheNewestRunsAndCountsTheDroppedOnes)
{
  // Keeps two runs. Five are made, so 1 to 3 are dropped and 4 and 5 stay; numbers are not reused
  // or shifted when runs are dropped.
  RunHistory history(1, 2);
  for (int i = 0; i < 5; ++i) {
    history.on_status(i, 0, kRunning);
    history.on_status(i + 0.5, 0, kSuccess);
  }
  ASSERT_EQ(history.runs().size(), 2u);
  EXPECT_EQ(history.runs().front().number, 4);
  EXPECT_EQ(history.dropped_runs(), 3);
}

TEST(RunHistory, IgnoresANodeOutsideTheTree)
{
  // The tree has one node, so index 5 is past its end and -1 before its start. Neither may write
  // to the status list or make it grow.
  RunHistory history(1, 2);
  history.on_status(0.0, 5, kRunning);
  history.on_status(0.0, -1, kRunning);
  EXPECT_EQ(history.current(), std::vector<NodeStatus>{NodeStatus{}});
}

constexpr const char * kTreeLine =
  R"({"event":"tree","t":0,"nodes":[{"uid":1,"name":"root","type":"Sequence","parent":-1}]})";

struct RecordCase
{
  // Becomes part of both the test name and the file name, so it must be unique and hold only
  // letters, digits or underscores.
  const char * name;
  std::string content;
  // The whole message after the file name.
  std::string message;
};

// GoogleTest finds this through the type's namespace, so it has to stay next to RecordCase.
// Without it, a failure would print the struct as raw bytes.
void PrintTo(const RecordCase & c, std::ostream * out) { *out << c.name; }

class RecordReader : public ::testing::TestWithParam<RecordCase>
{
};

TEST_P(RecordReader, NamesTheLineAndWhatIsWrong)
{
  const std::string path = ::testing::TempDir() + "/record_" + std::to_string(::getpid()) + "_" +
                           GetParam().name + ".jsonl";
  // The unnamed stream is destroyed at the end of this statement, so the file is complete before
  // it is read.
  std::ofstream(path) << GetParam().content;
  try {
    read_record(path, 10);
    FAIL() << "no error for " << GetParam().content;
  } catch (const RecordError & error) {
    // Compared whole, unlike a substring search, so the path, the line and the wording are all
    // fixed.
    EXPECT_EQ(std::string(error.what()), path + GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
  Cases, RecordReader,
  ::testing::Values(
    RecordCase{
      "Empty", "\n  \n", ": no tree in the record (is it a file of armctl tree --record?)"},
    RecordCase{
      "StatusBeforeTree", R"({"event":"status","t":1,"uid":1,"status":"RUNNING"})",
      " line 1: a status change before the tree"},
    RecordCase{
      "UnknownEvent", std::string(kTreeLine) + "\n" + R"({"event":"jump","t":1})",
      " line 2: unknown event 'jump'"},
    RecordCase{
      "UnknownUid",
      std::string(kTreeLine) + "\n" + R"({"event":"status","t":1,"uid":9,"status":"RUNNING"})",
      " line 2: uid 9 is not a node of the tree"},
    RecordCase{
      "UnknownStatus",
      std::string(kTreeLine) + "\n\n" + R"({"event":"status","t":1,"uid":1,"status":"DONE"})",
      " line 3: unknown status 'DONE'"},
    RecordCase{
      "TreeWithoutNodes", R"({"event":"tree","t":0,"nodes":[]})", " line 1: a tree without nodes"},
    RecordCase{
      "ChildBeforeParent",
      R"({"event":"tree","t":0,"nodes":[{"uid":1,"name":"r","type":"S","parent":1}]})",
      " line 1: node 0 names parent 1: parents come before their children and only the first "
      "node is the root"}),
  [](const auto & info) { return std::string(info.param.name); });

TEST(RecordReaderJson, NotJsonIsAnErrorOfItsLine)
{
  const std::string path =
    ::testing::TempDir() + "/record_" + std::to_string(::getpid()) + "_not_json.jsonl";
  std::ofstream(path) << kTreeLine << "\n{\"event\":\n";
  try {
    read_record(path, 10);
    FAIL();
  } catch (const RecordError & error) {
    // rfind with position 0 tests for a prefix. What follows it is left open, so the test does not
    // depend on the JSON parser's wording.
    EXPECT_EQ(std::string(error.what()).rfind(path + " line 2: ", 0), 0u) << error.what();
  }
}

struct TextCase
{
  const char * name;
  std::string text;
  // Expected from terminal_safe, which puts one '?' in place of each control character.
  std::string terminal;
  // Expected from markup_escape, which also replaces the characters that have a meaning in markup.
  std::string markup;
};

void PrintTo(const TextCase & c, std::ostream * out) { *out << c.name; }

class UntrustedText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(UntrustedText, CannotControlTheTerminalOrTheMarkup)
{
  EXPECT_EQ(terminal_safe(GetParam().text), GetParam().terminal);
  EXPECT_EQ(markup_escape(GetParam().text), GetParam().markup);
}

// Tabs differ: the terminal text replaces them, the markup keeps them. A C1 control takes two
// bytes in UTF-8 and becomes a single '?'. The literals are split before "b" because b is a hex
// digit and would otherwise be read as part of the escape \x85.
INSTANTIATE_TEST_SUITE_P(
  Cases, UntrustedText,
  ::testing::Values(
    TextCase{"Plain", "grab_trash", "grab_trash", "grab_trash"},
    TextCase{"EscapeSequence", "\x1b[2Jx\x7f", "?[2Jx?", "?[2Jx?"},
    TextCase{"TabAndNewline", "a\tb\nc", "a?b?c", "a\tb?c"},
    // U+0085 (NEL) is a C1 control; U+00E9 is a letter.
    TextCase{
      "C1ControlInUtf8",
      "a\xc2\x85"
      "b\xc3\xa9",
      "a?b\xc3\xa9",
      "a\xc2\x85"
      "b\xc3\xa9"},
    TextCase{
      "MarkupCharacters", R"(<a href="x">'&')", R"(<a href="x">'&')",
      "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;"}),
  [](const auto & info) { return std::string(info.param.name); });

// The byte 0xff cannot occur in UTF-8 and becomes U+FFFD, the bytes ef bf bd. By default
// nlohmann's dump throws on such a string, so one bad value could otherwise stop the output.
// safe_dump keeps the JSON quotes, value_text drops them for strings.
TEST(UntrustedValues, StringsAsTheyAreOtherValuesAsCompactJsonInvalidUtf8Replaced)
{
  EXPECT_EQ(value_text("init_mode"), "init_mode");
  EXPECT_EQ(value_text(102500000), "102500000");
  EXPECT_EQ(value_text(nlohmann::json{{"x", 1}}), R"({"x":1})");
  EXPECT_EQ(value_text(std::string("a\xff")), "a\xef\xbf\xbd");
  EXPECT_EQ(safe_dump(std::string("a\xff")), "\"a\xef\xbf\xbd\"");
}

TEST(HexText, TwoLowerCaseDigitsPerByte)
{
  // The length is given because the first byte is zero; built from the literal alone, the string
  // would be empty. Bytes below 0x10 keep their leading zero.
  EXPECT_EQ(hex_text(std::string("\x00\x7f\xff", 3)), "007fff");
  EXPECT_EQ(hex_text(std::array<uint8_t, 2>{0xab, 0x01}), "ab01");
  EXPECT_EQ(hex_text(std::string()), "");
}

}  // namespace
}  // namespace tree
}  // namespace vantrelo_arm_tools

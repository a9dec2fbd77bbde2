// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Reading a record back: lines a recording never writes (values nested
// deeper than any blackboard value, numbers out of a uid's range) are refused
// with the file and line, not turned into a crash or another node's events.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tree/record_file.hpp"

namespace vantrelo_arm_tools
{
namespace tree
{
namespace
{

constexpr char kStart[] = R"({"event":"start","t":0})";

std::string tree_line(const std::string & root_uid, const std::string & child_parent = "0")
{
  return R"({"event":"tree","t":0,"main_tree":"Main","nodes":[)"
         R"({"uid":)" +
         root_uid +
         R"(,"name":"root","type":"Sequence","kind":"control","parent":-1},)"
         R"({"uid":2,"name":"leaf","type":"AlwaysSuccess","kind":"action","parent":)" +
         child_parent + "}]}";
}

std::string nested_array(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

class RecordFile : public ::testing::Test
{
protected:
  void TearDown() override { std::remove(path_.c_str()); }

  // The error of reading `lines` as a record, "" when it is read.
  std::string error_of(const std::vector<std::string> & lines)
  {
    {
      std::ofstream out(path_);
      for (const auto & line : lines) {
        out << line << '\n';
      }
    }
    try {
      read_record(path_, 10);
    } catch (const RecordError & error) {
      return error.what();
    }
    return "";
  }

  const std::string path_ =
    ::testing::TempDir() + "armctl_record_" + std::to_string(::getpid()) + ".jsonl";
};

TEST_F(RecordFile, ReadsValuesAndUidsARecordingWrites)
{
  const std::string status = R"({"event":"status","t":1,"uid":65535,"status":"RUNNING"})";
  EXPECT_EQ(
    error_of(
      {kStart, tree_line("65535"), status,
       R"({"event":"entry","t":1.5,"key":"k","value":)" + nested_array(60) + "}"}),
    "");
}

TEST_F(RecordFile, RefusesDeepValuesAndOutOfRangeNumbersWithTheLine)
{
  struct Case
  {
    std::vector<std::string> lines;
    std::string expected_in_error;
  };
  const std::string entry = R"({"event":"entry","t":1,"key":"k","value":)";
  const std::vector<Case> cases{
    // Deep enough to overflow the stack of whatever walks it after parsing.
    {{kStart, tree_line("1"), entry + nested_array(100000) + "}"},
     "line 3: objects and arrays nested deeper than 64 levels"},
    {{kStart, tree_line("1"), entry + R"({"a":)" + nested_array(80) + "}}"},
     "line 3: objects and arrays nested deeper than 64 levels"},
    // Before the tree, too: a line is checked before its event is looked at.
    {{kStart, entry + nested_array(65) + "}"}, "line 2: objects and arrays nested"},
    // 65537 would wrap to uid 1, 4294967297 to parent 1.
    {{kStart, tree_line("65537")}, "line 2: uid 65537 is not an integer in 0..65535"},
    {{kStart, tree_line("-1")}, "line 2: uid -1 is not an integer in 0..65535"},
    {{kStart, tree_line("1.5")}, "line 2: uid 1.5 is not an integer in 0..65535"},
    {{kStart, tree_line("\"1\"")}, "line 2: uid \"1\" is not an integer in 0..65535"},
    {{kStart, tree_line("1", "4294967296")}, "line 2: parent 4294967296 is not an integer"},
    {{kStart, tree_line("1", "18446744073709551615")}, "line 2: parent 18446744073709551615 is"},
    {{kStart, tree_line("1"), R"({"event":"status","t":1,"uid":65538,"status":"RUNNING"})"},
     "line 3: uid 65538 is not an integer in 0..65535"},
  };
  for (const auto & c : cases) {
    const std::string error = error_of(c.lines);
    EXPECT_NE(error.find(path_ + " " + c.expected_in_error), std::string::npos)
      << "expected '" << c.expected_in_error << "', got '" << error << "'";
  }
}

}  // namespace
}  // namespace tree
}  // namespace vantrelo_arm_tools

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// PrintfTrashInfo's eleven lines, byte for byte as the console gets them, and
// the call site they carry to the journal.
#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>

#include <common/utils.hpp>
#include <mutex>
#include <regex>
#include <sstream>
#include <vector>

#include "bt_test_support.hpp"

namespace
{

// Captures what PrintfTrashInfo writes to standard output, cuts it into lines and strips the log
// prefix, so that the text tests compare only the coloured messages. The last test instead hangs a
// recording sink on the shared logger and looks at the source file and function each log record
// carries.
std::vector<std::string> Lines(const std::string & text)
{
  std::vector<std::string> lines;
  std::istringstream stream(text);
  // getline drops the newline, and a final newline adds no empty line: "a\nb\n" gives two lines, a
  // and b.
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(line);
  }
  return lines;
}

// The message of a console line, after its "<n> [INFO] " prefix.
std::string Message(const std::string & line)
{
  static const std::regex prefix(R"(^[ 0-9]{3} \[INFO\] )");
  std::smatch match;
  if (!std::regex_search(line, match, prefix)) {
    ADD_FAILURE() << "not an INFO line: " << line;
    return line;
  }
  return match.suffix();
}

std::vector<std::string> PrintedMessages(const vantrelo_protocol::msg::TrashInfo & trash)
{
  testing::internal::CaptureStdout();
  PrintfTrashInfo(trash);
  std::vector<std::string> messages;
  for (const auto & line : Lines(testing::internal::GetCapturedStdout())) {
    messages.push_back(Message(line));
  }
  return messages;
}

TEST(PrintfTrashInfo, WritesElevenColouredLinesFieldByField)
{
  vantrelo_protocol::msg::TrashInfo trash;
  trash.class_id = 255;
  trash.location = 3;
  trash.mainaxis_type = 0;
  trash.is_transparent = true;
  trash.map_pose.position.x = 1.5;
  trash.map_pose.position.y = -2.25;
  // These three pin fixed notation with six decimals: 0.123456789 rounds to 0.123457, -0.0000004
  // becomes -0.000000 with its sign kept, and 12345.5 is padded with zeros.
  trash.grab_pose.position.x = 0.123456789;
  trash.grab_pose.position.y = -0.0000004;
  trash.grab_pose.position.z = 12345.5;
  // Four different components, so the expected text shows that w is printed before x, y and z.
  trash.grab_pose.orientation.x = 0.1;
  trash.grab_pose.orientation.y = 0.2;
  trash.grab_pose.orientation.z = 0.3;
  trash.grab_pose.orientation.w = 0.9;
  trash.obb_pose.position.z = 0.75;
  trash.obb_pose.orientation.w = -1.0;
  trash.obb_size.x = 0.3;
  trash.obb_size.y = 0.2;
  trash.obb_size.z = 0.1;

  const std::vector<std::string> expected{
    "\033[0;34mclass_id: 255\033[0m",
    "\033[2;34mlocation: 3\033[0m",
    "\033[2;34mmainaxis_type: 0\033[0m",
    "\033[2;34mis_transparent: true\033[0m",
    "\033[2;32mmap_pose/pos:(1.500000, -2.250000, 0.000000)\033[0m",
    // A default orientation: w is 1 and comes first.
    "\033[2;32mmap_pose/ori:(1.000000, 0.000000, 0.000000, 0.000000)\033[0m",
    "\033[0;32mgrab_pose/pos:(0.123457, -0.000000, 12345.500000)\033[0m",
    "\033[0;32mgrab_pose/ori:(0.900000, 0.100000, 0.200000, 0.300000)\033[0m",
    "\033[2;34mobb_pose/pos:(0.000000, 0.000000, 0.750000)\033[0m",
    "\033[2;34mobb_pose/ori:(-1.000000, 0.000000, 0.000000, 0.000000)\033[0m",
    "\033[2;34mobb_size:(0.300000, 0.200000, 0.100000)\033[0m",
  };
  EXPECT_EQ(PrintedMessages(trash), expected);
}

TEST(PrintfTrashInfo, WritesSmallNumbersAsDigitsAndFalseAsText)
{
  vantrelo_protocol::msg::TrashInfo trash;
  trash.class_id = 0;
  trash.location = 65;  // 'A' if it were printed as a character
  trash.mainaxis_type = 10;
  trash.is_transparent = false;

  const auto messages = PrintedMessages(trash);
  // Stops the test here if lines are missing, before the indexing below could run past the end.
  ASSERT_EQ(messages.size(), 11U);
  EXPECT_EQ(messages[0], "\033[0;34mclass_id: 0\033[0m");
  EXPECT_EQ(messages[1], "\033[2;34mlocation: 65\033[0m");
  EXPECT_EQ(messages[2], "\033[2;34mmainaxis_type: 10\033[0m");
  EXPECT_EQ(messages[3], "\033[2;34mis_transparent: false\033[0m");
}

// Records the call site of every line the logger hands to its sinks.
class SiteSink : public spdlog::sinks::base_sink<std::mutex>
{
public:
  std::vector<std::pair<std::string, std::string>> sites;  // file, function

protected:
  // base_sink calls this with its mutex held, so sites needs no lock of its own.
  void sink_it_(const spdlog::details::log_msg & msg) override
  {
    // A record logged without a source location has null pointers here, from which a std::string
    // must not be built.
    sites.emplace_back(
      msg.source.filename != nullptr ? msg.source.filename : "",
      msg.source.funcname != nullptr ? msg.source.funcname : "");
  }
  void flush_() override {}
};

TEST(PrintfTrashInfo, LinesNameTheUtilityHeaderAndTheFunction)
{
  // The logger is shared, so the sink is taken off again after the call. spdlog does not guard
  // this list against other threads, so nothing else may log while it changes.
  auto & sinks = Logger::Instance().logger_->sinks();
  auto site_sink = std::make_shared<SiteSink>();
  sinks.push_back(site_sink);
  PrintedMessages(vantrelo_protocol::msg::TrashInfo());
  sinks.pop_back();

  ASSERT_EQ(site_sink->sites.size(), 11U);
  for (const auto & [file, function] : site_sink->sites) {
    const std::string header = "common/utils.hpp";
    // Compares only the end of the path, as the directory before it depends on the build. For
    // "/a/common/utils.hpp", 19 - 16 starts the comparison at 3; a shorter name is compared whole,
    // since the unsigned subtraction would wrap round.
    EXPECT_EQ(file.substr(file.size() >= header.size() ? file.size() - header.size() : 0), header);
    EXPECT_EQ(function, "PrintfTrashInfo");
  }
}

}  // namespace

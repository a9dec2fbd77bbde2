// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The facility's lines as the relay hands them on (to /rosout in the node):
// clean text, held before a receiver connects, within the bound. The relay is
// one per process, so its life from the first line on is one test, in order.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/log_relay.hpp"
#include "common/logger.hpp"

namespace
{

using vantrelo_arm_bt::MessageOfLine;
using vantrelo_arm_bt::RelayedLine;

struct CleaningCase
{
  spdlog::level::level_enum level;
  std::string line;
  std::string message;
};

TEST(LogRelayText, DropsTheCounterTheLevelTagAndEscapeSequences)
{
  const std::vector<CleaningCase> cases = {
    {spdlog::level::info, "  7 [INFO] Received cancel request", "Received cancel request"},
    {spdlog::level::debug, "127 [DEBUG] x", "x"},
    {spdlog::level::warn, "  0 [WARN] Waiting", "Waiting"},
    {spdlog::level::err, " 12 [ERROR] \033[1;31mArm task failed to compelte.\033[0m",
     "Arm task failed to compelte."},
    {spdlog::level::info, "  3 [INFO] \033[2;34mlocation: 0\033[0m and \033[1;35mmore\033[0m",
     "location: 0 and more"},
    // A tag that is not the line's own level belongs to the message.
    {spdlog::level::info, "  1 [WARN] text", "[WARN] text"},
    // Only the first tag is the prefix.
    {spdlog::level::info, "  1 [INFO] [INFO] nested", "[INFO] nested"},
    {spdlog::level::critical, "  5 bare", "bare"},
    // Not a facility line: kept, escapes still dropped, a cut-off sequence too.
    {spdlog::level::info, "no prefix \033[0m", "no prefix "},
    {spdlog::level::info, "  1 [INFO] cut \033[1;3", "cut "},
    {spdlog::level::info, "  1 [INFO] lone \033", "lone "},
    {spdlog::level::info, "", ""},
  };
  for (const auto & c : cases) {
    EXPECT_EQ(MessageOfLine(c.level, c.line), c.message) << c.line;
  }
}

TEST(LogRelay, HoldsLinesUntilConnectedThenHandsOnEachInOrder)
{
  const std::size_t extra = 7;
  for (std::size_t i = 0; i < vantrelo_arm_bt::kHeldLinesBound + extra; ++i) {
    LOG_INFO("held {}", i);
  }
  // Below the facility's level (info): neither held nor handed on.
  LOG_DEBUG("suppressed");

  std::vector<RelayedLine> received;
  vantrelo_arm_bt::ConnectLogRelay([&received](const RelayedLine & line) {
    received.push_back(line);
    // A line the receiver logs itself reaches the other outputs only.
    LOG_WARN("from the receiver");
  });
  ASSERT_EQ(received.size(), vantrelo_arm_bt::kHeldLinesBound + 1);
  for (std::size_t i = 0; i < vantrelo_arm_bt::kHeldLinesBound; ++i) {
    ASSERT_EQ(received[i].text, "held " + std::to_string(i));
    ASSERT_TRUE(received[i].held_since.has_value());
  }
  const RelayedLine & notice = received.back();
  EXPECT_EQ(notice.level, spdlog::level::warn);
  EXPECT_EQ(
    notice.text, "7 lines logged before /rosout was ready were dropped; the first 1000 were kept");

  received.clear();
  const int line = __LINE__ + 1;
  LOG_ERROR(BOLD_RED + "live {}" + RESET, 1);
  LOG_DEBUG("suppressed");
  LOG_WARN("live {}", 2);
  ASSERT_EQ(received.size(), 2U);
  EXPECT_EQ(received[0].text, "live 1");
  EXPECT_EQ(received[0].level, spdlog::level::err);
  EXPECT_EQ(received[0].line, line);
  EXPECT_EQ(received[0].function, "TestBody");
  EXPECT_EQ(received[0].file, __FILE__);
  EXPECT_FALSE(received[0].held_since.has_value());
  EXPECT_EQ(received[1].text, "live 2");
  EXPECT_EQ(received[1].level, spdlog::level::warn);

  // A receiver that throws loses that line only.
  vantrelo_arm_bt::ConnectLogRelay([&received](const RelayedLine & line) {
    received.push_back(line);
    throw std::runtime_error("publisher gone");
  });
  received.clear();
  LOG_INFO("first");
  LOG_INFO("second");
  EXPECT_EQ(received.size(), 2U);

  // Once disconnected, nothing is handed on or held any more.
  vantrelo_arm_bt::DisconnectLogRelay();
  received.clear();
  LOG_INFO("after");
  vantrelo_arm_bt::ConnectLogRelay(
    [&received](const RelayedLine & line) { received.push_back(line); });
  EXPECT_TRUE(received.empty());
  vantrelo_arm_bt::DisconnectLogRelay();
}

}  // namespace

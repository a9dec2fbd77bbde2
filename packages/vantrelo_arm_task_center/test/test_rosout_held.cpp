// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Lines the log facility writes before the node exists reach /rosout once
// the node's publisher does, ahead of the later ones. The node is built in
// this process, so that the test can log before it; a subscriber of its own
// reads /rosout over DDS.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <rclcpp/rclcpp.hpp>
#include <string>
#include <vector>

#include "common/logger.hpp"
#include "rosout_listener.hpp"
#include "rosout_log.hpp"
#include "vantrelo_arm_task_center/arm_task_center.hpp"
#include "vantrelo_arm_test_support/task_center_setup.hpp"

using namespace std::chrono_literals;
using test_support::Log;

TEST(RosoutHeldLines, LinesLoggedBeforeTheNodeExistedArriveFirst)
{
  test_support::TaskCenterSetup setup;
  test_support::InitRosAsTheNode(setup, "test_rosout_held");

  const auto before = std::chrono::system_clock::now();
  LOG_INFO("logged before the node existed");
  LOG_WARN(BOLD_RED + "also before, in colour {}" + RESET, 2);

  test_support::RosoutListener listener("vantrelo_arm_task_center");
  auto node = std::make_shared<vantrelo_arm::ArmTaskCenter>();
  {
    vantrelo_arm::RosoutLog rosout(*node, true);
    LOG_ERROR("logged once the node's publisher exists");
    ASSERT_TRUE(listener.WaitForFacilityLines(3, 10s));
  }
  LOG_INFO("logged after the node let go of /rosout");

  const std::vector<Log> lines = listener.FacilityLines();
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_EQ(lines[0].msg, "logged before the node existed");
  EXPECT_EQ(lines[0].level, Log::INFO);
  EXPECT_EQ(lines[1].msg, "also before, in colour 2");
  EXPECT_EQ(lines[1].level, Log::WARN);
  EXPECT_EQ(lines[2].msg, "logged once the node's publisher exists");
  EXPECT_EQ(lines[2].level, Log::ERROR);
  for (const Log & line : lines) {
    EXPECT_EQ(line.file, __FILE__);
    EXPECT_EQ(line.function, "TestBody");
  }
  // A held line keeps the time it was written at.
  const auto held_stamp = std::chrono::system_clock::time_point(
    std::chrono::seconds(lines[0].stamp.sec) + std::chrono::nanoseconds(lines[0].stamp.nanosec));
  EXPECT_GE(held_stamp, before - 1ms);
  EXPECT_LT(held_stamp, before + 1s);

  rclcpp::shutdown();
  node.reset();
}

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A test that meets armctl over DDS: ROS is initialised once per test
// program, and each test gets a node of its own that is served once the
// test's endpoints exist.
#ifndef ROS_TEST_FIXTURE_HPP_
#define ROS_TEST_FIXTURE_HPP_

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "background_spin.hpp"
#include "rclcpp/rclcpp.hpp"

namespace vantrelo_arm_tools
{
namespace test
{

class RosTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { rclcpp::init(0, nullptr); }

  static void TearDownTestSuite() { rclcpp::shutdown(); }

  void SetUp() override { node_ = std::make_shared<rclcpp::Node>("armctl_test"); }

  void TearDown() override
  {
    spin_.reset();
    node_.reset();
  }

  // Serves node_ from now on; call after creating the test's endpoints.
  void start_spinning() { spin_ = std::make_unique<BackgroundSpin>(node_, 4); }

  // A name no other test of the program uses, so no endpoint of an earlier
  // test (still known to DDS discovery) is mistaken for this test's.
  static std::string unique_name(const std::string & prefix)
  {
    return prefix + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  rclcpp::Node::SharedPtr node_;
  std::unique_ptr<BackgroundSpin> spin_;
};

}  // namespace test
}  // namespace vantrelo_arm_tools

#endif  // ROS_TEST_FIXTURE_HPP_

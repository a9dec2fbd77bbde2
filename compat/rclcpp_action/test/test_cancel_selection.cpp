// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A cancel request selects goals and gets its return code by rcl_action's table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "action_msgs/srv/cancel_goal.hpp"
#include "cancel_selection.hpp"

namespace
{

using action_msgs::srv::CancelGoal;
using rclcpp_action::GoalUUID;
using rclcpp_action::detail::CancelCandidate;
using rclcpp_action::detail::select_goals_to_cancel;

// Runs select_goals_to_cancel() on a fixed table of candidates and compares the return code and
// the selected goals. Selected goals are positions in the table, not ids, so goal 1 is position 0.
// The ids built here differ in their first byte, and their fixed last byte keeps them apart from
// kZero whatever n is.
GoalUUID id(uint8_t n)
{
  GoalUUID uuid{};
  uuid[0] = n;
  uuid[15] = 0xa5;
  return uuid;
}

const GoalUUID kZero{};

// Goals 1, 2, 3 accepted at 100, 200, 300 ns; goal 4 at 400 ns has already ended.
const std::vector<CancelCandidate> kTable = {
  {id(1), 100, true},
  {id(2), 200, true},
  {id(3), 300, true},
  {id(4), 400, false},
};

// An id and a stamp select independently and the results are joined. With id(3) and stamp 100,
// goal 1 qualifies because 100 is not after 100, goal 3 qualifies by its id although it was
// accepted at 300, and goal 2 at 200 matches neither, which gives {0, 2}.
TEST(CancelSelection, FollowsTheCancelGoalTable)
{
  const struct
  {
    std::string what;
    GoalUUID goal_id;
    int64_t stamp;
    int8_t code;
    // The vectors are compared element by element, so the selection must also come in table order.
    std::vector<size_t> goals;
  } cases[] = {
    {"zero id, zero stamp: every active goal",
     kZero,
     0,
     CancelGoal::Response::ERROR_NONE,
     {0, 1, 2}},
    {"zero id, stamp: goals accepted at or before it",
     kZero,
     200,
     CancelGoal::Response::ERROR_NONE,
     {0, 1}},
    {"zero id, stamp before every goal: nothing", kZero, 50, CancelGoal::Response::ERROR_NONE, {}},
    {"zero id, stamp after the ended goal: it is skipped",
     kZero,
     1000,
     CancelGoal::Response::ERROR_NONE,
     {0, 1, 2}},
    {"id, zero stamp: that goal", id(3), 0, CancelGoal::Response::ERROR_NONE, {2}},
    {"id and stamp: that goal and the older ones",
     id(3),
     100,
     CancelGoal::Response::ERROR_NONE,
     {0, 2}},
    {"unknown id, zero stamp", id(9), 0, CancelGoal::Response::ERROR_UNKNOWN_GOAL_ID, {}},
    {"ended goal's id, zero stamp", id(4), 0, CancelGoal::Response::ERROR_GOAL_TERMINATED, {}},
    {"unknown id with a stamp: only the stamp counts",
     id(9),
     200,
     CancelGoal::Response::ERROR_NONE,
     {0, 1}},
  };
  for (const auto & c : cases) {
    const auto selection = select_goals_to_cancel(kTable, c.goal_id, c.stamp);
    // EXPECT lets the remaining cases run after a mismatch, and the text names the case that
    // failed.
    EXPECT_EQ(c.code, selection.return_code) << c.what;
    EXPECT_EQ(c.goals, selection.goals) << c.what;
  }
}

TEST(CancelSelection, EmptyServerHasNothingToCancel)
{
  const std::vector<CancelCandidate> none;
  EXPECT_TRUE(select_goals_to_cancel(none, kZero, 0).goals.empty());
  // Naming a goal is an error when the table is empty, whereas the cancel-everything request above
  // just selects nothing.
  EXPECT_EQ(
    CancelGoal::Response::ERROR_UNKNOWN_GOAL_ID,
    select_goals_to_cancel(none, id(1), 0).return_code);
}

}  // namespace

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The goal state machine allows exactly rcl_action's transitions, and a refused one raises
// rclcpp's RCLError with rcl_action's message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "action_msgs/msg/goal_status.hpp"
#include "goal_record.hpp"
#include "goal_state_machine.hpp"
#include "rclcpp/exceptions.hpp"

namespace
{

using action_msgs::msg::GoalStatus;
using rclcpp_action::detail::GoalEvent;
using rclcpp_action::detail::GoalRecord;
using rclcpp_action::detail::transition_goal_state;

// Checks the goal state machine against a hand-written table of its eight legal moves, first
// through the bare transition function and then through GoalRecord. A lookup in the table yields
// the expected target, with kUnknown standing for a refusal, and the tests walk the states and
// events as a grid so that refused pairs are covered as well as legal ones. Tests on a record
// build a fresh one for each case and drive it to its starting state first, because an ended
// record cannot be moved back. The loops count through the status constants, so they rely on these
// being consecutive from kUnknown to kAborted.
constexpr int8_t kUnknown = GoalStatus::STATUS_UNKNOWN;
constexpr int8_t kAccepted = GoalStatus::STATUS_ACCEPTED;
constexpr int8_t kExecuting = GoalStatus::STATUS_EXECUTING;
constexpr int8_t kCanceling = GoalStatus::STATUS_CANCELING;
constexpr int8_t kSucceeded = GoalStatus::STATUS_SUCCEEDED;
constexpr int8_t kCanceled = GoalStatus::STATUS_CANCELED;
constexpr int8_t kAborted = GoalStatus::STATUS_ABORTED;

const GoalEvent kEvents[] = {
  GoalEvent::EXECUTE, GoalEvent::CANCEL_GOAL, GoalEvent::SUCCEED, GoalEvent::ABORT,
  GoalEvent::CANCELED};

struct Transition
{
  int8_t from;
  GoalEvent event;
  int8_t to;
};

// The only legal moves; every other (state, event) pair must be refused.
const std::vector<Transition> kLegal = {
  {kAccepted, GoalEvent::EXECUTE, kExecuting},      {kAccepted, GoalEvent::CANCEL_GOAL, kCanceling},
  {kExecuting, GoalEvent::CANCEL_GOAL, kCanceling}, {kExecuting, GoalEvent::SUCCEED, kSucceeded},
  {kExecuting, GoalEvent::ABORT, kAborted},         {kCanceling, GoalEvent::SUCCEED, kSucceeded},
  {kCanceling, GoalEvent::ABORT, kAborted},         {kCanceling, GoalEvent::CANCELED, kCanceled},
};

// Searches the table for the pair and gives its target. kUnknown can double as "refused" because
// no row ends there: (kAccepted, EXECUTE) gives kExecuting, while (kExecuting, EXECUTE) has no row
// and gives kUnknown.
int8_t expected_target(int8_t from, GoalEvent event)
{
  for (const Transition & legal : kLegal) {
    if (legal.from == from && legal.event == event) {
      return legal.to;
    }
  }
  return kUnknown;
}

// Drives a fresh record into `state` along legal transitions.
void bring_to(GoalRecord & record, int8_t state)
{
  // A new record starts as ACCEPTED, so that case needs no event. kUnknown has no case and falls
  // through to FAIL(), which ends only this helper and not the calling test.
  switch (state) {
    case kAccepted:
      return;
    case kExecuting:
      record.update(GoalEvent::EXECUTE);
      return;
    case kCanceling:
      record.update(GoalEvent::CANCEL_GOAL);
      return;
    case kSucceeded:
      record.update(GoalEvent::EXECUTE);
      record.update(GoalEvent::SUCCEED);
      return;
    case kAborted:
      record.update(GoalEvent::EXECUTE);
      record.update(GoalEvent::ABORT);
      return;
    case kCanceled:
      record.update(GoalEvent::CANCEL_GOAL);
      record.update(GoalEvent::CANCELED);
      return;
  }
  FAIL() << "no path to state " << static_cast<int>(state);
}

TEST(GoalStateMachine, AllowsExactlyTheLegalTransitions)
{
  // Seven states times five events make 35 pairs: 8 must give their target and the other 27 must
  // give kUnknown. kUnknown is included as a source and has no legal way out.
  for (int8_t from = kUnknown; from <= kAborted; ++from) {
    for (const GoalEvent event : kEvents) {
      EXPECT_EQ(expected_target(from, event), transition_goal_state(from, event))
        << "from " << static_cast<int>(from) << " with event " << static_cast<int>(event);
    }
  }
}

TEST(GoalStateMachine, RefusedTransitionRaisesRclErrorAndKeepsTheState)
{
  // Starts at kAccepted because bring_to() has no path to kUnknown. Of the 30 remaining pairs the
  // 8 legal ones are skipped, which leaves 22 refusals.
  for (int8_t from = kAccepted; from <= kAborted; ++from) {
    for (const GoalEvent event : kEvents) {
      if (kUnknown != expected_target(from, event)) {
        continue;
      }
      GoalRecord record(action_msgs::msg::GoalInfo{});
      bring_to(record, from);
      const std::string expected_prefix =
        std::string("goal_handle attempted invalid transition from state ") +
        rclcpp_action::detail::goal_state_description(from) + " with event " +
        rclcpp_action::detail::goal_event_description(event);
      try {
        record.update(event);
        ADD_FAILURE() << expected_prefix << ": no exception";
      } catch (const rclcpp::exceptions::RCLError & error) {
        // Searching backwards from position 0 can match only at the start, so the message must
        // begin with the prefix but may go on with anything.
        EXPECT_EQ(0u, std::string(error.what()).rfind(expected_prefix, 0)) << error.what();
      }
      // Stands after the try block, so a refused update() must leave the old state behind.
      EXPECT_EQ(from, record.state());
    }
  }
}

TEST(GoalStateMachine, NamesStatesAndEventsAsRclAction)
{
  EXPECT_STREQ("EXECUTING", rclcpp_action::detail::goal_state_description(kExecuting));
  EXPECT_STREQ("SUCCEEDED", rclcpp_action::detail::goal_state_description(kSucceeded));
  EXPECT_STREQ(
    "CANCEL_GOAL", rclcpp_action::detail::goal_event_description(GoalEvent::CANCEL_GOAL));
  EXPECT_STREQ("CANCELED", rclcpp_action::detail::goal_event_description(GoalEvent::CANCELED));
}

TEST(GoalStateMachine, TryCancelingEndsActiveGoalsOnly)
{
  // An accepted or executing goal ends as CANCELED in a single call, although the table reaches
  // that state only through CANCELING. Ended goals return false and keep the state they ended in.
  const struct
  {
    int8_t from;
    bool canceled;
    int8_t after;
  } cases[] = {
    {kAccepted, true, kCanceled},    {kExecuting, true, kCanceled}, {kCanceling, true, kCanceled},
    {kSucceeded, false, kSucceeded}, {kAborted, false, kAborted},   {kCanceled, false, kCanceled},
  };
  for (const auto & c : cases) {
    GoalRecord record(action_msgs::msg::GoalInfo{});
    bring_to(record, c.from);
    EXPECT_EQ(c.canceled, record.try_canceling()) << "from " << static_cast<int>(c.from);
    EXPECT_EQ(c.after, record.state()) << "from " << static_cast<int>(c.from);
    EXPECT_FALSE(record.is_active());
  }
}

}  // namespace

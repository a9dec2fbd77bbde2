// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The status codes the sample arm nodes leave in "status_code", and the trash
// classes that make the simulated arm fail, so a goal can choose the outcome.
#ifndef SAMPLE_NODES__STATUS_CODES_HPP_
#define SAMPLE_NODES__STATUS_CODES_HPP_

#include <cstddef>
#include <cstdint>

namespace vantrelo_arm::bt::sample_nodes
{

// The task ran to its end: trash grabbed, released, arm back at the observe pose.
constexpr int32_t kTaskSucceeded = 102500200;
// Every grab attempt closed the gripper on nothing.
constexpr int32_t kGrabMissed = 102502001;
// Every grab attempt found the trash out of the arm's reach.
constexpr int32_t kGrabOutOfReach = 102502002;
// A joint set is not one finite value per arm joint: the arm was not moved.
constexpr int32_t kInvalidJointSet = 102502003;
// The trash fell beside the bin while being placed.
constexpr int32_t kPlaceDropped = 102502004;
// The goal asked for a task the tree does not perform.
constexpr int32_t kUnsupportedTaskMode = 102502005;

// Trash classes for which the simulation fails; every other class succeeds.
constexpr uint8_t kClassGrabMissed = 250;
constexpr uint8_t kClassGrabOutOfReach = 251;
constexpr uint8_t kClassPlaceDropped = 252;

// The simulated arm has six joints.
constexpr std::size_t kArmJointCount = 6;

}  // namespace vantrelo_arm::bt::sample_nodes

#endif  // SAMPLE_NODES__STATUS_CODES_HPP_

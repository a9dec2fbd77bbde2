// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// What the detectors send while the arm is idle: an object 5 m away on every
// detector topic of every peer, at 10 Hz, for as long as the feeder lives.
#ifndef DETECTOR_FEEDER_HPP_
#define DETECTOR_FEEDER_HPP_

#include <atomic>
#include <thread>
#include <vector>

#include "vantrelo_arm_test_support/ros_peer.hpp"

namespace task_center_bench
{

class FarObjectFeeder
{
public:
  explicit FarObjectFeeder(std::vector<test_support::RosPeer *> peers);
  ~FarObjectFeeder();
  FarObjectFeeder(const FarObjectFeeder &) = delete;
  FarObjectFeeder & operator=(const FarObjectFeeder &) = delete;

private:
  std::vector<test_support::RosPeer *> peers_;
  std::atomic_bool stop_{false};
  std::thread thread_;
};

}  // namespace task_center_bench

#endif  // DETECTOR_FEEDER_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The object-proximity monitor: detector callbacks keep one flag per topic,
// the worker combines them every cycle and asks the robot to stop.
#include <cmath>
#include <common/logger.hpp>
#include <limits>

#include "task_center_diagnostics.hpp"
#include "vantrelo_arm_task_center/arm_task_center.hpp"
#include "vantrelo_protocol/fixed_names.hpp"

namespace vantrelo_arm
{

namespace
{

// Each detector message is reduced under update_mutex_ to two values in its topic's slot, a
// too-close flag and a nearest distance. A separate worker loop rebuilds one stop state from the
// flags, roughly every 100 ms. It passes that state to the diagnostics and the blackboard and,
// while it is true, publishes a stop request in each cycle and a rate-limited exception report.
constexpr std::chrono::milliseconds kWorkerPause{100};
constexpr std::chrono::seconds kExceptionReportGap{3};
constexpr int32_t kObjectTooCloseErrorNumber = 102501003;

}  // namespace

void ArmTaskCenter::ObjectsDetectCallback(
  const std::shared_ptr<const ObjectList> msg, uint64_t index)
{
  // Counted ahead of the early return, so that empty lists and messages between tasks still keep
  // the topic fresh in the health report.
  diagnostics_->DetectorMessage(index);
  if (!task_running_ || msg->objects.empty()) {
    non_finite_distance_warned_[index] = 0;
    std::lock_guard<std::mutex> lock(update_mutex_);
    object_too_close_[index] = false;
    // Infinity stands for nothing near, the opposite end from the negative infinity stored below
    // for an object of unknown position.
    nearest_object_distance_[index] = std::numeric_limits<float>::infinity();
    return;
  }

  float min_distance = std::numeric_limits<float>::max();
  const vantrelo_protocol::msg::Object * unknown_distance = nullptr;
  for (const auto & object : msg->objects) {
    // A detector that cannot tell where an object is must not let the arm
    // move on: such an object counts as too close.
    if (!std::isfinite(object.x) || !std::isfinite(object.y)) {
      if (unknown_distance == nullptr) {
        // Points into the message, which msg keeps alive until the warning below has read it.
        unknown_distance = &object;
      }
      continue;
    }
    const auto x = static_cast<float>(object.x);
    const auto y = static_cast<float>(object.y);
    // Only x and y count, measured from the origin of the object's coordinates: x = 0.3 and y =
    // 0.4 give 0.5.
    const float distance = std::sqrt(x * x + y * y);
    if (distance < min_distance) {
      min_distance = distance;
    }
  }
  LOG_DEBUG("Index: {} Objects around minimum distance : {}", index, min_distance);

  if (unknown_distance == nullptr) {
    non_finite_distance_warned_[index] = 0;
  } else if (non_finite_distance_warned_[index] == 0) {
    // One warning per run of bad messages; a message with finite positions only, or the early
    // return above, arms it again.
    non_finite_distance_warned_[index] = 1;
    LOG_WARN(
      "Index: {} topic '{}' reports an object whose distance is not a finite number (x: {}, y: "
      "{}): counted as too close until the topic reports finite distances only.",
      index, object_subs_[index]->get_topic_name(), unknown_distance->x, unknown_distance->y);
  }

  std::lock_guard<std::mutex> lock(update_mutex_);
  // The comparison is strict: with a threshold of 0.5, an object at exactly 0.5 does not count as
  // too close.
  object_too_close_[index] = unknown_distance != nullptr || env_stop_threshold_ > min_distance;
  nearest_object_distance_[index] =
    unknown_distance != nullptr ? -std::numeric_limits<float>::infinity() : min_distance;
}

void ArmTaskCenter::UpdateThreadFun()
{
  while (true) {
    if (!rclcpp::ok()) {
      return;
    }

    {
      std::lock_guard<std::mutex> lock(update_mutex_);
      // Rebuilt from false in each cycle, so the stop state clears by itself once no topic is
      // flagged.
      env_detect_stop_ = false;
      for (const bool too_close : object_too_close_) {
        if (too_close) {
          env_detect_stop_ = true;
          break;
        }
      }
    }

    diagnostics_->StopState(env_detect_stop_);

    // init() creates the blackboard after this thread has started.
    if (const BT::Blackboard::Ptr blackboard = std::atomic_load(&blackboard_)) {
      try {
        blackboard->set<bool>(vantrelo_protocol::fixed_names::kStopFlagKey, env_detect_stop_);
      } catch (const std::exception & e) {
        LOG_ERROR("Cannot write 'env_detect_stop_' to the blackboard: {}", e.what());
      }
    }

    if (env_detect_stop_) {
      LOG_DEBUG("env_detect_stop_ = {}", env_detect_stop_);
      LOG_DEBUG("Obejects in area detected !");

      ExceptionHandle exception_report;
      exception_report.errornum = kObjectTooCloseErrorNumber;
      std_msgs::msg::String stop_request;
      stop_request.data = "Stop";

      // A failed publish must not end the safety monitor.
      try {
        arm_stop_pub_->publish(stop_request);
        if (first_exception_report_) {
          // Set before the first report, so that the gap check below does not send a second one in
          // the same cycle. The first-report flag falls only after the publish returns, so a
          // publish that throws is tried again in the next cycle.
          last_exception_report_time_ = std::chrono::system_clock::now();
          exception_handle_pub_->publish(exception_report);
          first_exception_report_ = false;
        }
        const auto now = std::chrono::system_clock::now();
        if (now - last_exception_report_time_ >= kExceptionReportGap) {
          exception_handle_pub_->publish(exception_report);
          last_exception_report_time_ = now;
        }
      } catch (const std::exception & e) {
        LOG_ERROR("Publishing the stop request failed: {}", e.what());
      }
    }

    {
      std::lock_guard<std::mutex> lock(update_mutex_);
      // Read under the lock at the end of the cycle, so a request to stop the thread lets the
      // current pass finish and may wait out one pause.
      if (update_thread_stop_) {
        return;
      }
    }
    std::this_thread::sleep_for(kWorkerPause);
  }
}

}  // namespace vantrelo_arm

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "task_center_diagnostics.hpp"

#include <unistd.h>

#include <common/logger.hpp>
#include <utility>

namespace vantrelo_arm
{

namespace
{

// Collects the node's health facts from several threads and publishes them as diagnostic arrays.
// Writers change facts_ or detectors_ under facts_mutex_, release it and then call Publish, which
// takes publish_mutex_ first and facts_mutex_ inside it. Calling Publish with facts_mutex_ still
// held would therefore deadlock. Arrays go out on a timer, at once when a task starts or finishes,
// and otherwise only when a status level has changed.
constexpr char kDiagnosticsTopic[] = "/diagnostics";
constexpr char kHardwareIdParameter[] = "hardware_id";
// Deeper than one so that an array sent at once on a change is not replaced
// by the periodic one before a slow reader took it.
constexpr std::size_t kDiagnosticsDepth = 10;

double SecondsBetween(
  std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

TaskCenterDiagnostics::TaskCenterDiagnostics(rclcpp::Node & node, DiagnosticsSources sources)
: clock_(node.get_clock()), sources_(std::move(sources))
{
  facts_.node_name = node.get_name();
  facts_.node_full_name = node.get_fully_qualified_name();
  facts_.hardware_id = HostName();
  // Leaves the host name in place when the parameter is not set, which makes it the default.
  node.get_parameter(kHardwareIdParameter, facts_.hardware_id);
  facts_.action_name = sources_.action_name;
  facts_.stop_topic = sources_.stop_topic;
  facts_.exception_service =
    sources_.exception_service ? sources_.exception_service->get_service_name() : "";
  facts_.detector_stale_after_s = std::chrono::duration<double>(kDetectorStaleAfter).count();
  // facts_.detectors, detectors_ and sources_.detectors share one order and one length; the other
  // methods use the same index for all three.
  for (const auto & subscription : sources_.detectors) {
    DetectorHealth detector;
    detector.topic = subscription->get_topic_name();
    facts_.detectors.push_back(detector);
  }
  detectors_.resize(sources_.detectors.size());
  period_start_ = Clock::now();

  publisher_ = node.create_publisher<diagnostic_msgs::msg::DiagnosticArray>(
    kDiagnosticsTopic, rclcpp::QoS(kDiagnosticsDepth));
  // Its own group: a long action callback in the default group does not
  // hold the health report back.
  timer_group_ = node.create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive, true);
  // Created last, when the publisher and the facts that PublishPeriodic uses are in place.
  timer_ = node.create_wall_timer(
    kPeriod, [this] { PublishPeriodic(); }, timer_group_);
}

void TaskCenterDiagnostics::TreeLoaded(const std::string & file)
{
  {
    std::lock_guard<std::mutex> lock(facts_mutex_);
    facts_.tree = TreeHealth::kLoaded;
    facts_.tree_file = file;
    // Drops the reason left by an earlier TreeMissing, so that a loaded tree is not reported with
    // an old problem.
    facts_.tree_problem.clear();
  }
  PublishIfLevelChanged();
}

void TaskCenterDiagnostics::TreeMissing(const std::string & file, const std::string & reason)
{
  {
    std::lock_guard<std::mutex> lock(facts_mutex_);
    facts_.tree = TreeHealth::kMissing;
    facts_.tree_file = file;
    facts_.tree_problem = reason;
  }
  PublishIfLevelChanged();
}

void TaskCenterDiagnostics::MonitorListening(unsigned port)
{
  {
    std::lock_guard<std::mutex> lock(facts_mutex_);
    facts_.monitor = MonitorHealth::kListening;
    facts_.monitor_port = port;
    facts_.monitor_problem.clear();
  }
  PublishIfLevelChanged();
}

void TaskCenterDiagnostics::MonitorFailed(unsigned port, const std::string & reason)
{
  {
    std::lock_guard<std::mutex> lock(facts_mutex_);
    facts_.monitor = MonitorHealth::kFailed;
    facts_.monitor_port = port;
    facts_.monitor_problem = reason;
  }
  PublishIfLevelChanged();
}

// Publishes whatever the levels are, since a task start need not change one and would otherwise
// show only in the next periodic array.
void TaskCenterDiagnostics::TaskStarted(int32_t task_mode)
{
  {
    std::lock_guard<std::mutex> lock(facts_mutex_);
    facts_.task_running = true;
    facts_.task_mode = task_mode;
    task_start_ = Clock::now();
  }
  PublishNow();
}

void TaskCenterDiagnostics::TaskFinished(
  bool success, int32_t status_code, const std::string & error)
{
  {
    std::lock_guard<std::mutex> lock(facts_mutex_);
    FinishedTask last;
    last.success = success;
    last.status_code = status_code;
    last.error = error;
    // Worked out before task_running is cleared below. A finish without a recorded start gets 0,
    // as task_start_ would not belong to it; a run of 1.5 s gives 1500.
    last.duration_ms =
      facts_.task_running ? SecondsBetween(task_start_, Clock::now()) * 1000.0 : 0.0;
    facts_.last_task = std::move(last);
    facts_.task_running = false;
    ++facts_.tasks_run;
  }
  PublishNow();
}

void TaskCenterDiagnostics::DetectorMessage(std::size_t index)
{
  bool was_stale = false;
  {
    std::lock_guard<std::mutex> lock(facts_mutex_);
    // The index must be the topic's position in sources_.detectors; at() throws for one out of
    // range.
    Detector & detector = detectors_.at(index);
    const auto now = Clock::now();
    // Judged before last_message is overwritten. The first message of a topic counts as a return
    // from stale too, and only such a return can trigger a publish here, which spares building an
    // array for every message.
    was_stale = !detector.last_message || now - *detector.last_message > kDetectorStaleAfter;
    detector.last_message = now;
    ++detector.messages;
  }
  if (was_stale) {
    PublishIfLevelChanged();
  }
}

void TaskCenterDiagnostics::StopState(bool stop_requested)
{
  {
    std::lock_guard<std::mutex> lock(facts_mutex_);
    // The proximity worker reports its state in each cycle; only a change goes further.
    if (facts_.stop_requested == stop_requested) {
      return;
    }
    facts_.stop_requested = stop_requested;
  }
  PublishIfLevelChanged();
}

void TaskCenterDiagnostics::PublishPeriodic() { Publish(When::kPeriodic); }

void TaskCenterDiagnostics::PublishIfLevelChanged() { Publish(When::kOnLevelChange); }

void TaskCenterDiagnostics::PublishNow() { Publish(When::kNow); }

void TaskCenterDiagnostics::Publish(When when)
{
  // Held from building to publishing, so that concurrent callers send their arrays in the order
  // they were built and published_levels_ matches the latest one.
  std::lock_guard<std::mutex> publish_lock(publish_mutex_);
  // The writers are the task thread, the proximity worker and callbacks,
  // none of which may end over a health report.
  try {
    // Only the timer starts a new rate period. Arrays sent in between repeat the last rates, as a
    // period cut short by an event would give erratic ones.
    if (when == When::kPeriodic) {
      StartRatePeriod();
    }
    const diagnostic_msgs::msg::DiagnosticArray array = BuildArray();
    std::vector<uint8_t> levels;
    levels.reserve(array.status.size());
    for (const auto & status : array.status) {
      levels.push_back(status.level);
    }
    // Levels are compared position by position; a changed text or number at the same level waits
    // for the next periodic array.
    if (when == When::kOnLevelChange && levels == published_levels_) {
      return;
    }
    published_levels_ = std::move(levels);
    publisher_->publish(array);
  } catch (const std::exception & e) {
    // At shutdown the publisher and the graph may already be gone.
    if (rclcpp::ok()) {
      LOG_ERROR("Publishing /diagnostics failed: {}", e.what());
    }
  }
}

void TaskCenterDiagnostics::StartRatePeriod()
{
  std::lock_guard<std::mutex> lock(facts_mutex_);
  const auto now = Clock::now();
  const double elapsed_s = SecondsBetween(period_start_, now);
  for (Detector & detector : detectors_) {
    // Messages since the period began over the time elapsed: a count going from 40 to 60 in 2 s
    // gives 10 Hz. With no time elapsed the rate is 0 instead of a division by zero.
    detector.rate_hz =
      elapsed_s > 0.0
        ? static_cast<double>(detector.messages - detector.messages_at_period_start) / elapsed_s
        : 0.0;
    detector.messages_at_period_start = detector.messages;
  }
  period_start_ = now;
}

diagnostic_msgs::msg::DiagnosticArray TaskCenterDiagnostics::BuildArray()
{
  // Asked of the graph before the facts are locked: the writers never wait for it.
  const bool exception_service_ready =
    sources_.exception_service && sources_.exception_service->service_is_ready();
  std::vector<std::size_t> publishers;
  publishers.reserve(sources_.detectors.size());
  for (const auto & subscription : sources_.detectors) {
    publishers.push_back(subscription->get_publisher_count());
  }

  diagnostic_msgs::msg::DiagnosticArray array;
  array.header.stamp = clock_->now();
  HealthFacts facts;
  {
    std::lock_guard<std::mutex> lock(facts_mutex_);
    // One reading of the clock for the task time and the message ages, so that they agree within
    // an array.
    const auto now = Clock::now();
    facts_.exception_service_ready = exception_service_ready;
    facts_.task_running_s = facts_.task_running ? SecondsBetween(task_start_, now) : 0.0;
    for (std::size_t i = 0; i < detectors_.size(); ++i) {
      DetectorHealth & shown = facts_.detectors[i];
      const Detector & detector = detectors_[i];
      shown.publishers = publishers[i];
      shown.messages = detector.messages;
      shown.rate_hz = detector.rate_hz;
      // Without a first message there is no age to compute, and the field keeps its initial value.
      if (detector.last_message) {
        shown.last_message_age_s = SecondsBetween(*detector.last_message, now);
      }
    }
    // Copied so that the statuses are built from a consistent snapshot after the lock is released,
    // without holding up the writers.
    facts = facts_;
  }
  array.status = HealthStatuses(facts);
  return array;
}

std::string TaskCenterDiagnostics::HostName()
{
  char name[256] = {};
  // One byte less than the zeroed buffer is offered, so the name stays terminated even if it is
  // cut off. A failed call or an empty name gives the fallback text.
  if (::gethostname(name, sizeof(name) - 1) != 0 || name[0] == '\0') {
    return "unknown host";
  }
  return name;
}

}  // namespace vantrelo_arm

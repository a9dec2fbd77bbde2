// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Publisher, subscription and timer bases: the DDS endpoints behind them and
// the type-erased halves of publish and take.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "rclcpp/core/large_sample_memory.hpp"
#include "rclcpp/core/malformed_sample_warnings.hpp"
#include "rclcpp/core/node_core.hpp"
#include "rclcpp/core/steady_time.hpp"
#include "rclcpp/dds/cdr.hpp"
#include "rclcpp/dds/endpoints.hpp"
#include "rclcpp/dds/sample_size_limits.hpp"
#include "rclcpp/exceptions.hpp"
#include "rclcpp/logging.hpp"
#include "rclcpp/publisher.hpp"
#include "rclcpp/subscription.hpp"
#include "rclcpp/timer.hpp"
#include "rcutils/error_handling.h"

namespace rclcpp
{

namespace detail
{

// Ties publishers and subscriptions to DDS writers and readers, and gives timers their schedule.
// Publishing serializes a type-erased message with its member table and writes the bytes. In the
// other direction the reader's listener marks the subscription ready, an executor claims it, and
// execute takes one sample and hands its bytes to handle_sample. Timers have no listener: the
// executor compares their due time with the clock and claims them when it has passed. Endpoints
// are registered with the participant after creation and unregistered before they are destroyed.
const dds::MessageMembers * message_members(const rosidl_message_type_support_t * type_support)
{
  return static_cast<const dds::MessageMembers *>(type_support->data);
}

class PublisherImpl
{
public:
  // Shared ownership keeps the node core, and through it the participant, reachable in the
  // publisher's destructor even if the node itself has gone.
  std::shared_ptr<NodeCore> node;
  const dds::MessageMembers * members;
  std::string topic;
  rclcpp::QoS qos;
  std::unique_ptr<dds::Writer> writer;

  PublisherImpl(
    const std::shared_ptr<NodeCore> & node_arg, const dds::MessageMembers * members_arg,
    const std::string & topic_arg, const rclcpp::QoS & qos_arg)
  : node(node_arg), members(members_arg), topic(topic_arg), qos(qos_arg)
  {
  }
};

class SubscriptionImpl
{
public:
  std::shared_ptr<NodeCore> node;
  const dds::MessageMembers * members;
  std::string topic;
  rclcpp::QoS qos;
  std::unique_ptr<dds::Reader> reader;
  MalformedSampleWarnings malformed_warnings;
  MalformedSampleWarnings oversized_warnings;

  SubscriptionImpl(
    const std::shared_ptr<NodeCore> & node_arg, const dds::MessageMembers * members_arg,
    const std::string & topic_arg, const rclcpp::QoS & qos_arg)
  : node(node_arg),
    members(members_arg),
    topic(topic_arg),
    qos(qos_arg),
    malformed_warnings(node_arg->logger(), "topic '" + topic_arg + "'"),
    oversized_warnings(
      node_arg->logger(), "topic '" + topic_arg + "'", std::chrono::seconds(5), "oversized samples")
  {
  }
};

}  // namespace detail

PublisherBase::PublisherBase(
  const std::shared_ptr<detail::NodeCore> & node,
  const rosidl_message_type_support_t * type_support, const std::string & topic_name,
  const rclcpp::QoS & qos)
: impl_(std::make_unique<detail::PublisherImpl>(
    node, detail::message_members(type_support), node->resolve(topic_name, false, "publisher"),
    qos))
{
  const auto & profile = qos.get_rmw_qos_profile();
  impl_->writer = std::make_unique<dds::Writer>(
    node->participant()->handle(),
    dds::topic_dds_name(impl_->topic, profile.avoid_ros_namespace_conventions), impl_->members,
    dds::EndpointOptions{profile, "", false});
  // The last argument tells the kinds apart: false for a writer, true for a reader. The destructor
  // must pass the same value.
  node->participant()->add_endpoint(node->graph_id(), impl_->writer->handle(), false);
}

PublisherBase::~PublisherBase()
{
  // This runs in the destructor's body, while impl_ still owns the writer and its handle is valid.
  impl_->node->participant()->remove_endpoint(
    impl_->node->graph_id(), impl_->writer->handle(), false);
}

const char * PublisherBase::get_topic_name() const { return impl_->topic.c_str(); }

size_t PublisherBase::get_subscription_count() const { return impl_->writer->matched_count(); }

rclcpp::QoS PublisherBase::get_actual_qos() const { return impl_->qos; }

void PublisherBase::publish_message(const void * message)
{
  // As rcl: a publisher whose context has shut down publishes nothing, silently.
  if (!impl_->node->context()->is_valid()) {
    return;
  }
  std::vector<unsigned char> bytes;
  try {
    bytes = dds::serialize_message(impl_->members, message);
  } catch (const dds::CdrError & e) {
    // The text is set before the throw because throw_from_rcl_error builds its exception from the
    // current error state.
    RCUTILS_SET_ERROR_MSG(e.what());
    exceptions::throw_from_rcl_error(RCL_RET_ERROR, "failed to publish message");
  }
  const dds_return_t ret = impl_->writer->write(bytes);
  // The context may shut down between the first check and the write. A failure then is dropped
  // silently, like a publish after shutdown.
  if (ret < 0 && impl_->node->context()->is_valid()) {
    RCUTILS_SET_ERROR_MSG(dds_strretcode(ret));
    exceptions::throw_from_rcl_error(RCL_RET_ERROR, "failed to publish message");
  }
}

SubscriptionBase::SubscriptionBase(
  const std::shared_ptr<detail::NodeCore> & node,
  const rosidl_message_type_support_t * type_support, const std::string & topic_name,
  const rclcpp::QoS & qos, const SubscriptionOptionsBase & options,
  const rclcpp::CallbackGroup::SharedPtr & group)
: Executable(group),
  impl_(std::make_unique<detail::SubscriptionImpl>(
    node, detail::message_members(type_support), node->resolve(topic_name, false, "subscription"),
    qos))
{
  const auto & profile = qos.get_rmw_qos_profile();
  // The listener may fire as soon as the reader exists, before the subscription is listed in its
  // group. It then sets the ready flag, and the wake in register_in_group makes an executor look.
  // The captured pointer stays usable for notify_ready because impl_, with the reader, is
  // destroyed before the Executable base.
  impl_->reader = std::make_unique<dds::Reader>(
    node->participant()->handle(),
    dds::topic_dds_name(impl_->topic, profile.avoid_ros_namespace_conventions), impl_->members,
    dds::EndpointOptions{profile, "", options.ignore_local_publications},
    [this] { notify_ready(); });
  node->participant()->add_endpoint(node->graph_id(), impl_->reader->handle(), true);
}

SubscriptionBase::~SubscriptionBase()
{
  impl_->node->participant()->remove_endpoint(
    impl_->node->graph_id(), impl_->reader->handle(), true);
}

const char * SubscriptionBase::get_topic_name() const { return impl_->topic.c_str(); }

size_t SubscriptionBase::get_publisher_count() const { return impl_->reader->matched_count(); }

rclcpp::QoS SubscriptionBase::get_actual_qos() const { return impl_->qos; }

void SubscriptionBase::execute()
{
  detail::LargeSampleMemory memory;
  std::vector<unsigned char> bytes;
  dds_sample_info_t info;
  size_t refused_size = 0;
  // Being claimed as ready does not guarantee a sample, so an empty take ends the call without a
  // callback.
  if (!impl_->reader->take(bytes, info, refused_size)) {
    return;
  }
  // The claim cleared the ready flag and one call takes one sample, so the flag must be set again
  // or the queued rest would wait for the next arrival. Doing it before handle_sample lets a
  // reentrant group work on the next sample in parallel.
  if (impl_->reader->has_data()) {
    stay_ready_for_queued_samples();
  }
  // A refused sample counts by its refused size, so with no bytes and a refused size of 300000 the
  // 262144-byte threshold is still reached.
  memory.note(std::max(bytes.size(), refused_size));
  if (refused_size > 0) {
    if (impl_->oversized_warnings.admit()) {
      RCLCPP_WARN(
        impl_->node->logger(),
        "dropped a message of %zu bytes on topic '%s': above the limit of %zu bytes for its type",
        refused_size, impl_->topic.c_str(),
        dds::received_sample_size_limit(dds::dds_type_name(impl_->members)));
    }
    return;
  }
  rmw_message_info_t rmw_info{};
  rmw_info.source_timestamp = info.source_timestamp;
  // This is the wall-clock time of the take, so time spent in the reader's queue counts as before
  // reception.
  rmw_info.received_timestamp = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
  rmw_info.publication_sequence_number = 0;
  rmw_info.reception_sequence_number = 0;
  rmw_info.publisher_gid.implementation_identifier = "rmw_cyclonedds_cpp";
  // The handle fills the first bytes of the gid; the rest stay zero from the initialization of
  // rmw_info.
  std::memcpy(
    rmw_info.publisher_gid.data, &info.publication_handle, sizeof(info.publication_handle));
  handle_sample(bytes.data(), bytes.size(), MessageInfo(rmw_info));
}

// Turns any standard exception from decoding into a false return and a rate-limited warning, so
// one bad sample does not unwind into the executor. After false, message may be partly filled and
// should not be used.
bool SubscriptionBase::deserialize(const unsigned char * data, size_t size, void * message) const
{
  try {
    dds::deserialize_message(impl_->members, data, size, message);
    return true;
  } catch (const std::exception & e) {
    if (impl_->malformed_warnings.admit()) {
      RCLCPP_WARN(
        impl_->node->logger(), "dropped a malformed message on topic '%s' (%zu bytes): %s",
        impl_->topic.c_str(), size, e.what());
    }
    return false;
  }
}

// The first firing is due one full period after construction.
TimerBase::TimerBase(
  std::chrono::nanoseconds period, const rclcpp::CallbackGroup::SharedPtr & group)
: Executable(group),
  period_ns_(period.count()),
  next_due_ns_(detail::steady_now_ns() + period.count())
{
}

TimerBase::~TimerBase() = default;

// No wake is needed: a thread already waiting for this timer at worst wakes at the old time and
// finds it not ready.
void TimerBase::cancel() { canceled_.store(true); }

bool TimerBase::is_canceled() { return canceled_.load(); }

void TimerBase::reset()
{
  // The new due time is stored before the timer is enabled again, so another thread cannot see it
  // active with its old, perhaps long past, time. The wake makes a waiting executor recompute how
  // long to sleep.
  next_due_ns_.store(detail::steady_now_ns() + period_ns_);
  canceled_.store(false);
  wake_executor();
}

bool TimerBase::is_steady() { return true; }

std::chrono::nanoseconds TimerBase::time_until_trigger()
{
  // The result is negative for an overdue timer, and a canceled one still reports its stored due
  // time.
  return std::chrono::nanoseconds(next_due_ns_.load() - detail::steady_now_ns());
}

bool TimerBase::is_ready(int64_t now_ns) const
{
  return !canceled_.load() && now_ns >= next_due_ns_.load();
}

// The check and the store are separate steps; ExecutorCore makes this call under its lock, which
// keeps two of its threads from claiming the same firing.
bool TimerBase::try_claim(int64_t now_ns)
{
  if (!is_ready(now_ns)) {
    return false;
  }
  const int64_t due = next_due_ns_.load();
  int64_t next = due + period_ns_;
  // With due 100, period 10 and now 125, next is first 110 and becomes 125 + (10 - 5) = 130. At
  // exactly 120 it also becomes 130, so next is always later than now. A zero period skips this,
  // avoiding a division by zero, and stays due.
  if (period_ns_ > 0 && next <= now_ns) {
    // Missed periods are skipped, keeping the phase of the schedule.
    next = now_ns + (period_ns_ - (now_ns - due) % period_ns_);
  }
  next_due_ns_.store(next);
  return true;
}

int64_t TimerBase::due_ns() const
{
  // The maximum drops a canceled timer out of the executor's search for the earliest due time.
  return canceled_.load() ? std::numeric_limits<int64_t>::max() : next_due_ns_.load();
}

void TimerBase::execute() { execute_callback(); }

}  // namespace rclcpp

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Endpoint naming, QoS mapping and the reader/writer wrappers.
#include "rclcpp/dds/endpoints.hpp"

#include <chrono>
#include <cstdio>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "dds/ddsi/ddsi_serdata.h"
#include "rclcpp/dds/opaque_sertype.hpp"
#include "rclcpp/dds/wire_distro.hpp"

namespace rclcpp::dds
{

// Turns ROS endpoint names, types and QoS profiles into Cyclone entities and moves already encoded
// samples through them. Writer and Reader each create a topic first, then build a QoS from the
// endpoint options, then create the DDS entity with a listener that holds a raw pointer to the
// wrapper. Cyclone's threads call back through that pointer to stamp the latest match and, for a
// Reader, to run the data callback, while the wrapper's owner calls write or take. Destruction
// deletes the DDS entity before its topic.
std::string topic_dds_name(const std::string & name, bool avoid)
{
  return avoid ? name : "rt" + name;
}

// The suffix applies in both cases: "/add" becomes "rq/addRequest", or "/addRequest" when the
// prefix is avoided.
std::string request_dds_name(const std::string & name, bool avoid)
{
  return (avoid ? name : "rq" + name) + "Request";
}

std::string reply_dds_name(const std::string & name, bool avoid)
{
  return (avoid ? name : "rr" + name) + "Reply";
}

// Namespace "std_msgs::msg" and name "String" give "std_msgs::msg::dds_::String_".
std::string dds_type_name(const rosidl_typesupport_introspection_cpp::MessageMembers * members)
{
  return std::string(members->message_namespace_) + "::dds_::" + members->message_name_ + "_";
}

std::string endpoint_id_user_data(const std::string & key, const std::array<uint8_t, 16> & id)
{
  std::ostringstream out;
  // The width covers only the first byte, padded with a space, while hex stays in force for the
  // rest: bytes 1f, 02, 0a come out as 1f.2.a. Without the casts a uint8_t would be streamed as a
  // character.
  out << key << "=" << std::hex << std::setw(2) << static_cast<int>(id[0]);
  for (size_t i = 1; i < id.size(); ++i) {
    out << "." << static_cast<int>(id[i]);
  }
  out << ";";
  return out.str();
}

std::string user_data_value(const std::string & user_data, const std::string & key)
{
  size_t pos = 0;
  while (pos < user_data.size()) {
    size_t end = user_data.find(';', pos);
    if (end == std::string::npos) {
      // The last pair may lack its semicolon; pos then lands past the size and the loop stops.
      end = user_data.size();
    }
    const std::string pair = user_data.substr(pos, end - pos);
    const size_t eq = pair.find('=');
    // The whole key must match, so "id" does not find "clientid=1f". Pairs without an equals sign
    // are skipped, and the first match wins.
    if (eq != std::string::npos && pair.compare(0, eq, key) == 0 && eq == key.size()) {
      return pair.substr(eq + 1);
    }
    pos = end + 1;
  }
  return std::string();
}

namespace
{

bool unspecified(const rmw_time_t & t) { return t.sec == 0 && t.nsec == 0; }

dds_duration_t to_dds(const rmw_time_t & t)
{
  // Keeps the multiplication below within int64: DDS_INFINITY is the largest int64, so the limit
  // is 9223372036 - 1 = 9223372035 s. From there on the duration is infinite; below it, more than
  // a second of headroom is left for nsec.
  const uint64_t max_sec = static_cast<uint64_t>(DDS_INFINITY / DDS_NSECS_IN_SEC) - 1;
  if (t.sec >= max_sec) {
    return DDS_INFINITY;
  }
  return static_cast<dds_duration_t>(t.sec) * DDS_NSECS_IN_SEC +
         static_cast<dds_duration_t>(t.nsec);
}

// The mapping of rmw_cyclonedds' create_readwrite_qos.
dds_qos_t * make_qos(
  const EndpointOptions & options,
  const rosidl_typesupport_introspection_cpp::MessageMembers * type)
{
  const rmw_qos_profile_t & q = options.qos;
  dds_qos_t * qos = dds_create_qos();
  dds_history_kind_t history_kind = DDS_HISTORY_KEEP_LAST;
  // Keep-last needs a depth of at least 1, so an unset depth of 0 becomes 1.
  int32_t depth = q.depth == 0 ? 1 : static_cast<int32_t>(q.depth);
  if (q.history == RMW_QOS_POLICY_HISTORY_KEEP_ALL) {
    history_kind = DDS_HISTORY_KEEP_ALL;
    depth = DDS_LENGTH_UNLIMITED;
  }
  dds_qset_history(qos, history_kind, depth);
  // Anything but an explicit best effort, system default included, becomes reliable with an
  // unlimited blocking time, so a write may wait while the writer's cache is full.
  if (q.reliability == RMW_QOS_POLICY_RELIABILITY_BEST_EFFORT) {
    dds_qset_reliability(qos, DDS_RELIABILITY_BEST_EFFORT, 0);
  } else {
    dds_qset_reliability(qos, DDS_RELIABILITY_RELIABLE, DDS_INFINITY);
  }
  if (q.durability == RMW_QOS_POLICY_DURABILITY_TRANSIENT_LOCAL) {
    dds_qset_durability(qos, DDS_DURABILITY_TRANSIENT_LOCAL);
    // The durability service has a history setting of its own, so the endpoint's kind and depth
    // are repeated for the samples kept for late joiners.
    dds_qset_durability_service(
      qos, 0, history_kind, depth, DDS_LENGTH_UNLIMITED, DDS_LENGTH_UNLIMITED,
      DDS_LENGTH_UNLIMITED);
  } else {
    dds_qset_durability(qos, DDS_DURABILITY_VOLATILE);
  }
  // A zero duration means unspecified: the policy is left at its DDS default rather than set to
  // expire samples at once.
  if (!unspecified(q.lifespan)) {
    dds_qset_lifespan(qos, to_dds(q.lifespan));
  }
  if (!unspecified(q.deadline)) {
    dds_qset_deadline(qos, to_dds(q.deadline));
  }
  const dds_duration_t lease =
    unspecified(q.liveliness_lease_duration) ? DDS_INFINITY : to_dds(q.liveliness_lease_duration);
  if (q.liveliness == RMW_QOS_POLICY_LIVELINESS_MANUAL_BY_TOPIC) {
    dds_qset_liveliness(qos, DDS_LIVELINESS_MANUAL_BY_TOPIC, lease);
  } else {
    dds_qset_liveliness(qos, DDS_LIVELINESS_AUTOMATIC, lease);
  }
  // Turns off auto-dispose, so a writer that goes away does not mark its instances as disposed at
  // the readers.
  dds_qset_writer_data_lifecycle(qos, false);
  if (options.ignore_local) {
    dds_qset_ignorelocal(qos, DDS_IGNORELOCAL_PARTICIPANT);
  }
  const std::string user_data = endpoint_user_data(kWireDistro, options.user_data, type);
  if (!user_data.empty()) {
    dds_qset_userdata(qos, user_data.data(), user_data.size());
  }
  // Must agree with the encapsulation header CdrWriter puts on each sample.
  const dds_data_representation_id_t xcdr1 = DDS_DATA_REPRESENTATION_XCDR1;
  dds_qset_data_representation(qos, 1, &xcdr1);
  return qos;
}

// Frees the QoS on each way out of the constructors, the throwing one included.
struct QosHolder
{
  dds_qos_t * qos;
  ~QosHolder() { dds_delete_qos(qos); }
};

dds_entity_t create_topic(
  dds_entity_t participant, const std::string & topic, const std::string & type_name)
{
  struct ddsi_sertype * sertype = create_opaque_sertype(type_name);
  const dds_entity_t handle =
    dds_create_topic_sertype(participant, topic.c_str(), &sertype, nullptr, nullptr, nullptr);
  if (handle < 0) {
    throw std::runtime_error(
      "could not create DDS topic '" + topic + "' of type '" + type_name +
      "': " + dds_strretcode(handle));
  }
  return handle;
}

}  // namespace

Writer::Writer(
  dds_entity_t participant, const std::string & topic,
  const rosidl_typesupport_introspection_cpp::MessageMembers * type,
  const EndpointOptions & options)
: topic_(create_topic(participant, topic, dds_type_name(type))), writer_(0), instance_handle_(0)
{
  QosHolder qos{make_qos(options, type)};
  dds_listener_t * listener = dds_create_listener(this);
  dds_lset_publication_matched(listener, &Writer::on_publication_matched);
  // A match callback can run before this assignment is done; it touches only last_match_ns_, which
  // is already initialised.
  writer_ = dds_create_writer(participant, topic_, qos.qos, listener);
  dds_delete_listener(listener);
  if (writer_ < 0) {
    const std::string reason = dds_strretcode(writer_);
    // No destructor runs when a constructor throws, so the topic has to be deleted here.
    dds_delete(topic_);
    throw std::runtime_error("could not create DDS writer on '" + topic + "': " + reason);
  }
  dds_get_instance_handle(writer_, &instance_handle_);
}

Writer::~Writer()
{
  dds_delete(writer_);
  dds_delete(topic_);
}

dds_return_t Writer::write(const std::vector<unsigned char> & sample)
{
  // Passes the caller's bytes by pointer, so they must stay unchanged until dds_write returns.
  const OutgoingSample outgoing{sample.data(), sample.size()};
  return dds_write(writer_, &outgoing);
}

namespace
{

int64_t steady_ns()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
           std::chrono::steady_clock::now().time_since_epoch())
    .count();
}

}  // namespace

void Writer::on_publication_matched(
  dds_entity_t, const dds_publication_matched_status_t status, void * arg)
{
  // A lost match reports a negative change and leaves the time of the latest new match alone.
  if (status.current_count_change > 0) {
    static_cast<Writer *>(arg)->last_match_ns_.store(steady_ns());
  }
}

void Reader::on_subscription_matched(
  dds_entity_t, const dds_subscription_matched_status_t status, void * arg)
{
  if (status.current_count_change > 0) {
    static_cast<Reader *>(arg)->last_match_ns_.store(steady_ns());
  }
}

size_t Writer::matched_count() const
{
  dds_publication_matched_status_t status;
  if (dds_get_publication_matched_status(writer_, &status) < 0) {
    return 0;
  }
  return status.current_count;
}

Reader::Reader(
  dds_entity_t participant, const std::string & topic,
  const rosidl_typesupport_introspection_cpp::MessageMembers * type,
  const EndpointOptions & options, std::function<void()> on_data)
: on_data_(std::move(on_data)),
  topic_(create_topic(participant, topic, dds_type_name(type))),
  reader_(0)
{
  QosHolder qos{make_qos(options, type)};
  dds_listener_t * listener = dds_create_listener(this);
  dds_lset_data_available(listener, &Reader::on_data_available);
  dds_lset_subscription_matched(listener, &Reader::on_subscription_matched);
  // Data may arrive before the constructor returns, so on_data_ is declared, and thus initialised,
  // ahead of the reader.
  reader_ = dds_create_reader(participant, topic_, qos.qos, listener);
  dds_delete_listener(listener);
  if (reader_ < 0) {
    const std::string reason = dds_strretcode(reader_);
    dds_delete(topic_);
    throw std::runtime_error("could not create DDS reader on '" + topic + "': " + reason);
  }
  queued_ = dds_create_readcondition(reader_, DDS_ANY_STATE);
}

Reader::~Reader()
{
  // Deleting the reader waits for a listener call in progress, so on_data_
  // outlives every call.
  dds_delete(reader_);
  dds_delete(topic_);
}

void Reader::on_data_available(dds_entity_t, void * arg) { static_cast<Reader *>(arg)->on_data_(); }

bool Reader::take(
  std::vector<unsigned char> & sample, dds_sample_info_t & info, size_t & refused_size)
{
  // Samples without valid data, such as dispose notices, are released and skipped until a valid
  // one turns up or the queue is empty.
  for (;;) {
    struct ddsi_serdata * serdata = nullptr;
    const dds_return_t n = dds_takecdr(reader_, &serdata, 1, &info, DDS_ANY_STATE);
    // An error also ends up here and looks like an empty queue; sample and refused_size then keep
    // their old values.
    if (n <= 0) {
      return false;
    }
    const bool valid = info.valid_data;
    if (valid) {
      // Both reads must come before the unref below, which gives up the reference the take handed
      // over.
      refused_size = opaque_serdata_refused_size(serdata);
      sample = opaque_serdata_bytes(serdata);
    }
    ddsi_serdata_unref(serdata);
    if (valid) {
      return true;
    }
  }
}

// The condition accepts any state, so samples without valid data count too: true may still be
// followed by a take that returns false.
bool Reader::has_data() const
{
  // Without the condition (it could not be made), taking again tells.
  return queued_ <= 0 || dds_triggered(queued_) > 0;
}

size_t Reader::matched_count() const
{
  dds_subscription_matched_status_t status;
  // A failed query counts as no matches.
  if (dds_get_subscription_matched_status(reader_, &status) < 0) {
    return 0;
  }
  return status.current_count;
}

}  // namespace rclcpp::dds

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Participant creation and the ros_discovery_info snapshot of its nodes.
#include "rclcpp/dds/participant.hpp"

#include <cstring>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "rclcpp/dds/cdr.hpp"
#include "rclcpp/dds/endpoints.hpp"
#include "rclcpp/dds/opaque_sertype.hpp"
#include "rclcpp/exceptions.hpp"
#include "rcutils/error_handling.h"
#include "rmw_dds_common/msg/participant_entities_info.hpp"
#include "rosidl_typesupport_introspection_cpp/message_type_support_decl.hpp"

namespace rclcpp::dds
{

// Creates the DDS participant and keeps a table of its nodes and their endpoints' gids, published
// whole on ros_discovery_info. The constructor prepares security, participant, topic and writer in
// that order, then sends a first snapshot without nodes. Later changes to the table are made under
// `mutex_`, which is held until the new snapshot is written, so snapshots go out in the order of
// the changes. Gids are copied as whole arrays into the message, hence this check of their size at
// build time.
static_assert(
  std::tuple_size<decltype(rmw_dds_common::msg::Gid::data)>::value == kGidSize,
  "rmw_dds_common was built for another distro's wire conventions than rclcpp "
  "(COMPAT_WIRE_DISTRO)");

Gid gid_of(dds_entity_t entity)
{
  // Starts as zeros, which supplies the padding behind the GUID and is also the result when the
  // entity has no GUID to give.
  Gid gid{};
  dds_guid_t guid;
  if (dds_get_guid(entity, &guid) == DDS_RETCODE_OK) {
    std::memcpy(gid.data(), guid.v, sizeof(guid.v));
  }
  return gid;
}

namespace
{

const MessageMembers * discovery_members()
{
  return static_cast<const MessageMembers *>(
    rosidl_typesupport_introspection_cpp::get_message_type_support_handle<
      rmw_dds_common::msg::ParticipantEntitiesInfo>()
      ->data);
}

}  // namespace

Participant::Participant(
  uint32_t domain_id, const std::string & enclave, const SecurityOptions & security)
: domain_(Domain::acquire(domain_id)), participant_(0), discovery_topic_(0), discovery_writer_(0)
{
  const std::string user_data = "enclave=" + enclave + ";";
  dds_qos_t * qos = dds_create_qos();
  dds_qset_userdata(qos, user_data.data(), user_data.size());
  const SecuritySetup setup = configure_qos_for_security(qos, security);
  const bool secured = setup == SecuritySetup::secured;
  // Files that contradict each other stop creation under either strategy; a merely unsecured setup
  // does so only when security is enforced.
  if (setup == SecuritySetup::invalid || (!secured && security.enforce)) {
    dds_delete_qos(qos);
    exceptions::throw_from_rcl_error(RCL_RET_ERROR, "failed to initialize rcl node");
  }
  participant_ = dds_create_participant(domain_id, qos, nullptr);
  dds_delete_qos(qos);
  if (participant_ < 0 && secured) {
    // Cyclone's security plug-ins log the reason (a certificate, a signature,
    // a document) themselves.
    RCUTILS_SET_ERROR_MSG_WITH_FORMAT_STRING(
      "rmw_create_node: failed to create DDS participant with the security files in '%s': %s",
      security.secure_root.c_str(), dds_strretcode(participant_));
    exceptions::throw_from_rcl_error(RCL_RET_ERROR, "failed to initialize rcl node");
  }
  if (participant_ < 0) {
    throw std::runtime_error(
      "could not create DDS participant in domain " + std::to_string(domain_id) + ": " +
      dds_strretcode(participant_));
  }
  gid_ = gid_of(participant_);

  struct ddsi_sertype * sertype = create_opaque_sertype(dds_type_name(discovery_members()));
  discovery_topic_ = dds_create_topic_sertype(
    participant_, "ros_discovery_info", &sertype, nullptr, nullptr, nullptr);
  dds_qos_t * wqos = dds_create_qos();
  dds_qset_reliability(wqos, DDS_RELIABILITY_RELIABLE, DDS_INFINITY);
  dds_qset_durability(wqos, DDS_DURABILITY_TRANSIENT_LOCAL);
  // Each sample is a full snapshot of a keyless topic, so keeping the last one is enough for a
  // reader that joins late.
  dds_qset_history(wqos, DDS_HISTORY_KEEP_LAST, 1);
  dds_qset_writer_data_lifecycle(wqos, false);
  const dds_data_representation_id_t xcdr1 = DDS_DATA_REPRESENTATION_XCDR1;
  dds_qset_data_representation(wqos, 1, &xcdr1);
  const std::string discovery_user_data = endpoint_user_data(kWireDistro, "", discovery_members());
  if (!discovery_user_data.empty()) {
    dds_qset_userdata(wqos, discovery_user_data.data(), discovery_user_data.size());
  }
  // A failed topic's error code is passed on as the writer's, so the one check below covers both.
  discovery_writer_ = discovery_topic_ < 0
                        ? discovery_topic_
                        : dds_create_writer(participant_, discovery_topic_, wqos, nullptr);
  dds_delete_qos(wqos);
  if (discovery_writer_ < 0) {
    const std::string reason = dds_strretcode(discovery_writer_);
    // The destructor does not run when the constructor throws, so the participant is deleted by
    // hand, after the reason was saved.
    dds_delete(participant_);
    throw std::runtime_error("could not create the ros_discovery_info writer: " + reason);
  }
  // No lock is needed yet: no other thread can know this object before the constructor returns.
  publish_graph_locked();
}

// Deleting the participant also deletes its topic and writer. `domain_` is released after this
// body, so the domain outlives them.
Participant::~Participant() { dds_delete(participant_); }

std::array<uint8_t, 16> Participant::next_endpoint_id()
{
  std::lock_guard<std::mutex> lock(mutex_);
  std::array<uint8_t, 16> id{};
  std::memcpy(id.data(), gid_.data(), 12);
  // Counts from 1, most significant byte first: 258 becomes 0, 0, 1, 2.
  const uint32_t n = ++endpoint_counter_;
  id[12] = static_cast<uint8_t>(n >> 24);
  id[13] = static_cast<uint8_t>(n >> 16);
  id[14] = static_cast<uint8_t>(n >> 8);
  id[15] = static_cast<uint8_t>(n);
  return id;
}

uint64_t Participant::add_node(const std::string & namespace_, const std::string & name)
{
  std::lock_guard<std::mutex> lock(mutex_);
  // Ids are not reused, so a stale one finds no node instead of a newer node.
  const uint64_t id = next_node_++;
  nodes_[id] = NodeEntry{namespace_, name, {}, {}};
  publish_graph_locked();
  return id;
}

void Participant::remove_node(uint64_t node)
{
  std::lock_guard<std::mutex> lock(mutex_);
  // The node's endpoints leave the graph with it; an unknown id changes nothing but still
  // publishes.
  nodes_.erase(node);
  publish_graph_locked();
}

void Participant::add_endpoint(uint64_t node, dds_entity_t entity, bool is_reader)
{
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = nodes_.find(node);
  if (it == nodes_.end()) {
    return;
  }
  (is_reader ? it->second.readers : it->second.writers).insert(gid_of(entity));
  publish_graph_locked();
}

// Call this before the entity is deleted: its gid is asked from Cyclone again, and a deleted
// entity would give zeros that match no entry. If the node is already gone, nothing is left to
// remove.
void Participant::remove_endpoint(uint64_t node, dds_entity_t entity, bool is_reader)
{
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = nodes_.find(node);
  if (it == nodes_.end()) {
    return;
  }
  (is_reader ? it->second.readers : it->second.writers).erase(gid_of(entity));
  publish_graph_locked();
}

// The caller holds `mutex_`, except in the constructor. The message is rebuilt from `nodes_` each
// time, with nodes in the order they were added.
void Participant::publish_graph_locked()
{
  rmw_dds_common::msg::ParticipantEntitiesInfo info;
  info.gid.data = gid_;
  for (const auto & [id, node] : nodes_) {
    rmw_dds_common::msg::NodeEntitiesInfo entry;
    entry.node_namespace = node.namespace_;
    entry.node_name = node.name;
    for (const Gid & gid : node.readers) {
      rmw_dds_common::msg::Gid g;
      g.data = gid;
      entry.reader_gid_seq.push_back(g);
    }
    for (const Gid & gid : node.writers) {
      rmw_dds_common::msg::Gid g;
      g.data = gid;
      entry.writer_gid_seq.push_back(g);
    }
    info.node_entities_info_seq.push_back(std::move(entry));
  }
  const std::vector<unsigned char> bytes = serialize_message(discovery_members(), &info);
  const OutgoingSample sample{bytes.data(), bytes.size()};
  // The sample only points at the local `bytes`; that is enough because serdata_from_sample copies
  // them during the write.
  dds_write(discovery_writer_, &sample);
}

}  // namespace rclcpp::dds

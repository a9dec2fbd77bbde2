// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The one DDS participant of a context, and the graph description it publishes
// on ros_discovery_info so that ROS 2 tools see our nodes and their endpoints.
#ifndef RCLCPP__DDS__PARTICIPANT_HPP_
#define RCLCPP__DDS__PARTICIPANT_HPP_

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "dds/dds.h"
#include "rclcpp/dds/domain.hpp"
#include "rclcpp/dds/security.hpp"
#include "rclcpp/dds/wire_distro.hpp"

namespace rclcpp::dds
{

// Humble's rmw keeps 24 bytes a gid, Jazzy's 16: ros_discovery_info carries them so.
constexpr size_t kGidSize = kWireDistro == WireDistro::jazzy ? 16 : 24;
using Gid = std::array<uint8_t, kGidSize>;

// A DDS entity's ROS gid: its 16-byte GUID, padded with zero bytes.
Gid gid_of(dds_entity_t entity);

class Participant
{
public:
  // Throws RCLError when security was asked for and cannot be set up.
  Participant(uint32_t domain_id, const std::string & enclave, const SecurityOptions & security);
  ~Participant();
  Participant(const Participant &) = delete;
  Participant & operator=(const Participant &) = delete;

  dds_entity_t handle() const { return participant_; }

  // The 16-byte client/service id of rmw_cyclonedds: the first 12 bytes of the
  // participant's GUID, then a big-endian counter of this participant.
  std::array<uint8_t, 16> next_endpoint_id();

  uint64_t add_node(const std::string & namespace_, const std::string & name);
  void remove_node(uint64_t node);
  void add_endpoint(uint64_t node, dds_entity_t entity, bool is_reader);
  void remove_endpoint(uint64_t node, dds_entity_t entity, bool is_reader);

private:
  struct NodeEntry
  {
    std::string namespace_;
    std::string name;
    std::set<Gid> readers;
    std::set<Gid> writers;
  };
  void publish_graph_locked();

  std::shared_ptr<Domain> domain_;
  dds_entity_t participant_;
  dds_entity_t discovery_topic_;
  dds_entity_t discovery_writer_;
  Gid gid_;
  std::mutex mutex_;
  uint32_t endpoint_counter_ = 0;
  uint64_t next_node_ = 1;
  std::map<uint64_t, NodeEntry> nodes_;
};

}  // namespace rclcpp::dds

#endif  // RCLCPP__DDS__PARTICIPANT_HPP_

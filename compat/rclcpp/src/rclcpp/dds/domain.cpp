// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Domain selection and the loopback-only Cyclone configuration.
#include "rclcpp/dds/domain.hpp"

#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>

#include "rclcpp/dds/sample_size_limits.hpp"

namespace rclcpp::dds
{

namespace
{

// Unicast discovery on 127.0.0.1 only: no multicast, nothing leaves the host.
// ParticipantIndex auto bounds the participants per domain and host; isolated
// tests each get their own domain.
const char * const loopback_elements =
  "<General><Interfaces><NetworkInterface address=\"127.0.0.1\"/></Interfaces>"
  "<AllowMulticast>false</AllowMulticast></General>"
  "<Discovery><ParticipantIndex>auto</ParticipantIndex>"
  "<MaxAutoParticipantIndex>30</MaxAutoParticipantIndex>"
  "<Peers><Peer address=\"127.0.0.1\"/></Peers></Discovery>";

// Cyclone drops a larger sample at its first fragment, before assembling it;
// the per-type limits below this one are ours (sample_size_limits.hpp).
std::string sample_size_element()
{
  return "<Internal><MaxSampleSize>" + std::to_string(kMaxSampleSize) +
         " B</MaxSampleSize></Internal>";
}

std::string configuration(const std::string & elements)
{
  return "<CycloneDDS xmlns=\"https://cdds.io/config\"><Domain Id=\"any\">" + elements +
         "</Domain></CycloneDDS>";
}

std::string env(const char * name)
{
  const char * value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

uint32_t domain_id_from_environment()
{
  const std::string value = env("ROS_DOMAIN_ID");
  if (value.empty()) {
    return 0;
  }
  char * end = nullptr;
  const unsigned long id = std::strtoul(value.c_str(), &end, 10);  // NOLINT(runtime/int)
  if (*end != '\0' || value[0] == '-' || value[0] == '+' || id > 232) {
    throw std::runtime_error("ROS_DOMAIN_ID is not a domain id from 0 to 232: '" + value + "'");
  }
  return static_cast<uint32_t>(id);
}

std::optional<std::string> domain_configuration()
{
  if (!env("CYCLONEDDS_URI").empty()) {
    return std::nullopt;
  }
  if (env("ROS_LOCALHOST_ONLY") == "0") {
    return configuration(sample_size_element());
  }
  return configuration(loopback_elements + sample_size_element());
}

std::shared_ptr<Domain> Domain::acquire(uint32_t domain_id)
{
  static std::mutex mutex;
  static std::map<uint32_t, std::weak_ptr<Domain>> domains;
  std::lock_guard<std::mutex> lock(mutex);
  if (auto existing = domains[domain_id].lock()) {
    return existing;
  }
  dds_entity_t handle = 0;
  if (const auto config = domain_configuration()) {
    handle = dds_create_domain(domain_id, config->c_str());
    // Already created in this process by another DDS user: join it as it is.
    if (handle == DDS_RETCODE_PRECONDITION_NOT_MET) {
      handle = 0;
    }
    if (handle < 0) {
      throw std::runtime_error(
        "could not create DDS domain " + std::to_string(domain_id) + ": " + dds_strretcode(handle));
    }
  }
  std::shared_ptr<Domain> domain(new Domain(domain_id, handle));
  domains[domain_id] = domain;
  return domain;
}

Domain::Domain(uint32_t id, dds_entity_t handle) : id_(id), handle_(handle) {}

Domain::~Domain()
{
  if (handle_ > 0) {
    dds_delete(handle_);
  }
}

}  // namespace rclcpp::dds

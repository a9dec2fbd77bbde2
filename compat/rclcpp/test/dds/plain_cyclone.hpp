// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Test helper: a plain Cyclone DDS participant in the test's domain, with
// reliable readers and writers of idlc-generated types, to see our traffic as
// any DDS application would.
#ifndef DDS__PLAIN_CYCLONE_HPP_
#define DDS__PLAIN_CYCLONE_HPP_

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "dds/dds.h"
#include "rclcpp/dds/domain.hpp"

namespace rclcpp_test
{

class PlainParticipant
{
public:
  // Joins the domain rclcpp already configured (loopback only): create a node first.
  PlainParticipant()
  : participant_(
      dds_create_participant(rclcpp::dds::domain_id_from_environment(), nullptr, nullptr))
  {
    if (participant_ < 0) {
      throw std::runtime_error("could not create a plain participant");
    }
  }
  ~PlainParticipant() { dds_delete(participant_); }
  PlainParticipant(const PlainParticipant &) = delete;
  PlainParticipant & operator=(const PlainParticipant &) = delete;

  dds_entity_t handle() const { return participant_; }

  dds_entity_t reader(const dds_topic_descriptor_t * type, const std::string & topic) const
  {
    return dds_create_reader(participant_, make_topic(type, topic), reliable().get(), nullptr);
  }

  dds_entity_t writer(const dds_topic_descriptor_t * type, const std::string & topic) const
  {
    return dds_create_writer(participant_, make_topic(type, topic), reliable().get(), nullptr);
  }

  static bool matched_reader(dds_entity_t reader)
  {
    dds_subscription_matched_status_t status;
    return dds_get_subscription_matched_status(reader, &status) == 0 && status.current_count > 0;
  }

  static bool matched_writer(dds_entity_t writer)
  {
    dds_publication_matched_status_t status;
    return dds_get_publication_matched_status(writer, &status) == 0 && status.current_count > 0;
  }

  // Takes one sample into `sample` (an idlc type), waiting up to `timeout`.
  static bool take(dds_entity_t reader, void * sample, std::chrono::milliseconds timeout)
  {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    void * samples[1] = {sample};
    dds_sample_info_t info;
    while (std::chrono::steady_clock::now() < deadline) {
      if (dds_take(reader, samples, &info, 1, 1) == 1 && info.valid_data) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

private:
  struct Qos
  {
    dds_qos_t * qos;
    ~Qos() { dds_delete_qos(qos); }
    dds_qos_t * get() const { return qos; }
  };

  static Qos reliable()
  {
    Qos q{dds_create_qos()};
    dds_qset_reliability(q.qos, DDS_RELIABILITY_RELIABLE, DDS_INFINITY);
    dds_qset_history(q.qos, DDS_HISTORY_KEEP_LAST, 10);
    return q;
  }

  dds_entity_t make_topic(const dds_topic_descriptor_t * type, const std::string & topic) const
  {
    return dds_create_topic(participant_, type, topic.c_str(), nullptr, nullptr);
  }

  dds_entity_t participant_;
};

}  // namespace rclcpp_test

#endif  // DDS__PLAIN_CYCLONE_HPP_

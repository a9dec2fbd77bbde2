// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A Cyclone DDS sertype whose samples are CDR bytes our own serializer wrote:
// Cyclone only carries them, so one sertype serves every ROS type.
#ifndef RCLCPP__DDS__OPAQUE_SERTYPE_HPP_
#define RCLCPP__DDS__OPAQUE_SERTYPE_HPP_

#include <cstddef>
#include <string>
#include <vector>

#include "dds/dds.h"

namespace rclcpp::dds
{

// What dds_write takes for this sertype: a complete serialized sample.
struct OutgoingSample
{
  const unsigned char * data;
  size_t size;
};

// A new keyless, XCDR1-only sertype named `type_name`; ownership passes to
// dds_create_topic_sertype. Received samples above the type's limit
// (received_sample_size_limit) are refused before their bytes are copied.
struct ddsi_sertype * create_opaque_sertype(const std::string & type_name);

// The bytes (encapsulation header included) of a serdata of this sertype.
const std::vector<unsigned char> & opaque_serdata_bytes(const struct ddsi_serdata * serdata);

// The size of a received sample that was refused for its size (its bytes are
// empty), or 0.
size_t opaque_serdata_refused_size(const struct ddsi_serdata * serdata);

}  // namespace rclcpp::dds

#endif  // RCLCPP__DDS__OPAQUE_SERTYPE_HPP_

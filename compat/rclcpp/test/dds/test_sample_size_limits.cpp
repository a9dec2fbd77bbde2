// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// What our sertype keeps of a received sample: its bytes up to its type's limit
// (small for the parameter services and events, generous otherwise), only its
// size above it, so a reader's history never holds an oversized sample.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dds/ddsi/ddsi_serdata.h"
#include "dds/ddsi/ddsi_sertype.h"
#include "rclcpp/dds/opaque_sertype.hpp"
#include "rclcpp/dds/sample_size_limits.hpp"

namespace
{

using rclcpp::dds::kMaxSampleSize;
using rclcpp::dds::kParameterSampleSize;

TEST(SampleSizeLimits, SamplesAboveTheirTypesLimitAreKeptAsTheirSizeOnly)
{
  struct Case
  {
    const char * type_name;
    size_t size;
    bool kept;
  };
  const Case cases[] = {
    {"rcl_interfaces::srv::dds_::SetParameters_Request_", kParameterSampleSize, true},
    {"rcl_interfaces::srv::dds_::SetParameters_Request_", kParameterSampleSize + 1, false},
    {"rcl_interfaces::srv::dds_::GetParameters_Response_", kParameterSampleSize + 1, false},
    {"rcl_interfaces::msg::dds_::ParameterEvent_", kParameterSampleSize + 1, false},
    {"rcl_interfaces::msg::dds_::Log_", kParameterSampleSize + 1, true},
    {"vantrelo_protocol::msg::dds_::ObjectList_", kMaxSampleSize, true},
    {"vantrelo_protocol::msg::dds_::ObjectList_", kMaxSampleSize + 1, false},
  };
  for (const auto & c : cases) {
    const std::string shown = std::string(c.type_name) + ", " + std::to_string(c.size) + " B";
    struct ddsi_sertype * type = rclcpp::dds::create_opaque_sertype(c.type_name);
    std::vector<unsigned char> bytes(c.size, 0x5a);
    ddsrt_iovec_t iov;
    iov.iov_base = bytes.data();
    iov.iov_len = static_cast<ddsrt_iov_len_t>(bytes.size());
    struct ddsi_serdata * data = ddsi_serdata_from_ser_iov(type, SDK_DATA, 1, &iov, bytes.size());
    ASSERT_NE(data, nullptr) << shown;
    if (c.kept) {
      EXPECT_EQ(rclcpp::dds::opaque_serdata_refused_size(data), 0U) << shown;
      EXPECT_EQ(rclcpp::dds::opaque_serdata_bytes(data).size(), (c.size + 3) & ~size_t{3}) << shown;
    } else {
      EXPECT_EQ(rclcpp::dds::opaque_serdata_refused_size(data), c.size) << shown;
      EXPECT_TRUE(rclcpp::dds::opaque_serdata_bytes(data).empty()) << shown;
    }
    ddsi_serdata_unref(data);
    // A dispose carrying a key of that size is no different.
    struct ddsi_serdata * key = ddsi_serdata_from_ser_iov(type, SDK_KEY, 1, &iov, bytes.size());
    ASSERT_NE(key, nullptr) << shown;
    EXPECT_EQ(rclcpp::dds::opaque_serdata_bytes(key).empty(), !c.kept) << shown;
    ddsi_serdata_unref(key);
    type->ops->free(type);
  }
}

}  // namespace

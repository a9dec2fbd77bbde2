// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Which DDS domain and configuration a context gets from the environment:
// ROS_DOMAIN_ID, and loopback-only unless ROS_LOCALHOST_ONLY=0 or CYCLONEDDS_URI.
// Whether Cyclone accepts these documents is seen by every DDS test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "rclcpp/dds/domain.hpp"

namespace
{

// A null value removes the variable, so a table row can tell "unset" from "set to an empty
// string". The overwrite flag of 1 matters because each row has to replace what the row before it
// left in the environment.
void set(const char * name, const char * value)
{
  if (value == nullptr) {
    unsetenv(name);
  } else {
    setenv(name, value, 1);
  }
}

TEST(DomainSelection, DomainIdComesFromRosDomainId)
{
  struct Case
  {
    const char * value;
    // The expected domain id; nullopt marks a value that has to be refused with an exception.
    std::optional<uint32_t> id;
  };
  // Unset and empty both give domain 0. The accepted range ends at 232, so 233 is refused, and the
  // whole text must be plain digits: a sign, as in "+3", or trailing letters, as in "12abc", are
  // refused too.
  const Case cases[] = {
    {nullptr, 0u},
    {"", 0u},
    {"7", 7u},
    {"232", 232u},
    {"233", std::nullopt},
    {"-1", std::nullopt},
    {"+3", std::nullopt},
    {"x", std::nullopt},
    {"12abc", std::nullopt},
  };
  for (const auto & c : cases) {
    set("ROS_DOMAIN_ID", c.value);
    const std::string shown = c.value ? c.value : "(unset)";
    if (c.id) {
      EXPECT_EQ(rclcpp::dds::domain_id_from_environment(), *c.id) << shown;
    } else {
      try {
        rclcpp::dds::domain_id_from_environment();
        ADD_FAILURE() << shown << " was accepted";
      } catch (const std::runtime_error & e) {
        // The message has to quote the refused value, for example '233', so that a user can see
        // which setting was wrong.
        EXPECT_NE(std::string(e.what()).find("'" + shown + "'"), std::string::npos) << e.what();
      }
    }
  }
  set("ROS_DOMAIN_ID", nullptr);
}

TEST(DomainSelection, LoopbackUnlessTheEnvironmentOpensIt)
{
  // Without a URI of the caller's, both defaults bound the sample size as documented.
  struct Case
  {
    const char * localhost_only;
    const char * uri;
    // Whether a configuration is returned at all. When this is false the loopback column is not
    // looked at.
    bool configured;
    bool loopback;
  };
  // The last two rows show the precedence: once CYCLONEDDS_URI is set no document is produced,
  // even with ROS_LOCALHOST_ONLY=1.
  const Case cases[] = {
    {nullptr, nullptr, true, true},
    {"1", nullptr, true, true},
    {"0", nullptr, true, false},
    {nullptr, "file:///etc/cyclonedds.xml", false, false},
    {"1", "file:///etc/cyclonedds.xml", false, false},
  };
  for (const auto & c : cases) {
    set("ROS_LOCALHOST_ONLY", c.localhost_only);
    set("CYCLONEDDS_URI", c.uri);
    const auto config = rclcpp::dds::domain_configuration();
    const std::string shown = std::string("ROS_LOCALHOST_ONLY=") +
                              (c.localhost_only ? c.localhost_only : "(unset)") +
                              " CYCLONEDDS_URI=" + (c.uri ? c.uri : "(unset)");
    // A fatal assertion, since the checks below dereference config and make sense only if its
    // presence is as expected.
    ASSERT_EQ(config.has_value(), c.configured) << shown;
    if (!config) {
      continue;
    }
    EXPECT_NE(
      config->find("<Internal><MaxSampleSize>4194304 B</MaxSampleSize></Internal>"),
      std::string::npos)
      << shown << ": " << *config;
    // All three fragments must be present to count as loopback: the interface, multicast switched
    // off, and the peer, which unicast discovery needs once multicast is gone.
    const bool loopback =
      config->find("<NetworkInterface address=\"127.0.0.1\"/>") != std::string::npos &&
      config->find("<AllowMulticast>false</AllowMulticast>") != std::string::npos &&
      config->find("<Peer address=\"127.0.0.1\"/>") != std::string::npos;
    EXPECT_EQ(loopback, c.loopback) << shown << ": " << *config;
  }
  set("ROS_LOCALHOST_ONLY", nullptr);
  set("CYCLONEDDS_URI", nullptr);
}

}  // namespace

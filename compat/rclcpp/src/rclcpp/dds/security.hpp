// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// DDS Security as ROS 2 configures it: rcl finds the enclave's directory in
// the keystore from ROS_SECURITY_*, rmw_cyclonedds hands its files to Cyclone's
// built-in authentication, access control and cryptography plug-ins.
#ifndef RCLCPP__DDS__SECURITY_HPP_
#define RCLCPP__DDS__SECURITY_HPP_

#include <optional>
#include <string>

#include "dds/dds.h"

namespace rclcpp::dds
{

struct SecurityOptions
{
  // ROS_SECURITY_STRATEGY is "Enforce": no start without valid enclave files.
  bool enforce = false;
  // The enclave's directory, empty when security is off or none was found.
  std::string secure_root;
};

// rcl_validate_enclave_name: the enclave follows the namespace rules (which
// also keeps it inside the keystore). Sets the rcutils error state and
// returns false when it does not.
bool validate_enclave_name(const std::string & enclave);

// rcl_get_security_options_from_environment for the given enclave. Under
// Enforce a missing enclave directory sets the rcutils error state (rcl's text)
// and returns nothing; otherwise it logs a warning and runs unsecured.
std::optional<SecurityOptions> security_options_from_environment(const std::string & enclave);

enum class SecuritySetup {
  unsecured,
  secured,
  // The enclave's files are there but do not go together: no start, whatever the strategy.
  invalid,
};

// rmw_cyclonedds' configure_qos_for_security: the enclave's files as "file:"
// URIs and the plug-in libraries as participant properties. Unsecured when
// there is no enclave directory or a required file is missing (under Enforce a
// missing file also sets the rcutils error state, otherwise it is logged);
// invalid, with the rcutils error state set, when key.pem is not the private
// key of cert.pem.
SecuritySetup configure_qos_for_security(dds_qos_t * qos, const SecurityOptions & options);

}  // namespace rclcpp::dds

#endif  // RCLCPP__DDS__SECURITY_HPP_

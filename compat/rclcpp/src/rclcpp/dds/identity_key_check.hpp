// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Whether an enclave's private key belongs to its identity certificate.
// Cyclone's authentication plug-in does not check it: a participant with
// another identity's key starts, and every handshake with it then fails on
// its peers' side only.
#ifndef RCLCPP__DDS__IDENTITY_KEY_CHECK_HPP_
#define RCLCPP__DDS__IDENTITY_KEY_CHECK_HPP_

#include <optional>
#include <string>

namespace rclcpp::dds
{

// True when the PEM private key in `key_path` is the key of the PEM certificate
// in `certificate_path` (the same public key); nothing when either cannot be
// read as such (an encrypted key too): Cyclone then refuses it with its reason.
std::optional<bool> private_key_matches_certificate(
  const std::string & certificate_path, const std::string & key_path);

}  // namespace rclcpp::dds

#endif  // RCLCPP__DDS__IDENTITY_KEY_CHECK_HPP_

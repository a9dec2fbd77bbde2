// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A DDS Security keystore for a test, made the way integrators make one: by the
// workspace's scripts/make-keystore, in a temporary directory removed with it.
#ifndef PROCESS_TEST_SUPPORT__KEYSTORE_HPP_
#define PROCESS_TEST_SUPPORT__KEYSTORE_HPP_

#include <string>
#include <vector>

namespace test_support
{

class Keystore
{
public:
  // Runs `make-keystore OPTIONS... DIR ENCLAVE...` (with the caller's
  // environment, so ROS_DOMAIN_ID chooses the domain the documents allow);
  // throws std::runtime_error with the script's error output when it fails.
  explicit Keystore(
    const std::vector<std::string> & enclaves, const std::vector<std::string> & options = {});
  // Runs the script again on the same keystore: more enclaves, e.g. of another role.
  void Add(const std::vector<std::string> & enclaves, const std::vector<std::string> & options);
  ~Keystore();
  Keystore(const Keystore &) = delete;
  Keystore & operator=(const Keystore &) = delete;

  // The keystore: what ROS_SECURITY_KEYSTORE names.
  std::string path() const;

private:
  std::string root_;
};

}  // namespace test_support

#endif  // PROCESS_TEST_SUPPORT__KEYSTORE_HPP_

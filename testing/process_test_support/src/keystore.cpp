// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "process_test_support/keystore.hpp"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "process_test_support/child_process.hpp"

namespace test_support
{

Keystore::Keystore(
  const std::vector<std::string> & enclaves, const std::vector<std::string> & options)
{
  std::string pattern = (std::filesystem::temp_directory_path() / "keystore_XXXXXX").string();
  // mkdtemp replaces the X's in place, so from here on `pattern` holds the name of the directory
  // it created.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp " + pattern + " failed");
  }
  root_ = pattern;
  // A constructor that throws never gets its destructor run, so the directory has to be removed
  // here before the error goes on.
  try {
    Add(enclaves, options);
  } catch (...) {
    std::filesystem::remove_all(root_);
    throw;
  }
}

void Keystore::Add(
  const std::vector<std::string> & enclaves, const std::vector<std::string> & options)
{
  // Arguments go to the script as they are: no shell reads them.
  std::vector<std::string> args = options;
  args.push_back(path());
  args.insert(args.end(), enclaves.begin(), enclaves.end());
  ChildProcess script(MAKE_KEYSTORE, args);
  const std::optional<int> status = script.WaitExit(std::chrono::seconds(120));
  // An empty optional also compares unequal to 0, so a timeout throws just as a non-zero exit
  // does; unwinding then destroys `script`, which kills it if still running.
  if (status != 0) {
    throw std::runtime_error(
      std::string("make-keystore ") +
      (status ? "exited with " + std::to_string(*status) : "did not finish within 120 s") + ": " +
      script.Stderr());
  }
}

Keystore::~Keystore() { std::filesystem::remove_all(root_); }

// Only `root_` is created in this class; `ks` below it is left to the script.
std::string Keystore::path() const { return root_ + "/ks"; }

}  // namespace test_support

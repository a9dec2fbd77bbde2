// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "bt_test_support.hpp"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace bt_test
{

std_msgs::msg::Float64MultiArray Joints(const std::vector<double> & values)
{
  std_msgs::msg::Float64MultiArray joints;
  joints.data = values;
  return joints;
}

TempDir::TempDir()
{
  const char * base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/bt_test_XXXXXX";
  // mkdtemp rewrites the six X's inside this buffer, so afterwards pattern is the name of the
  // directory actually created.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary directory from " + pattern);
  }
  path_ = pattern;
}

TempDir::~TempDir()
{
  // The error_code overload reports a failed removal instead of throwing; an exception leaving a
  // destructor would end the test process.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string & name, const std::string & content) const
{
  const std::string path = path_ + "/" + name;
  // An ofstream does not create directories, so a name such as "trees/a.xml" needs its "trees"
  // directory made first.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream file(path);
  file << content;
  if (!file) {
    throw std::runtime_error("cannot write " + path);
  }
  return path;
}

}  // namespace bt_test

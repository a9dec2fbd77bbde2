// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Seconds to read a parameter file of many parameters (default 80,000) given
// as --ros-args --params-file, and to build a node that declares them all
// from its overrides: params_file_load [parameters].
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <rclcpp/rclcpp.hpp>
#include <string>
#include <vector>

namespace
{

double seconds_since(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Integers, doubles, strings and short arrays in turn, in nested groups.
std::string write_params_file(int64_t count)
{
  char path[] = "/tmp/params_file_load_XXXXXX";
  // mkstemp writes the final name into path, which must therefore be a writable array, and creates
  // the file. The descriptor is closed because the stream opens the file again by name.
  const int fd = mkstemp(path);
  if (fd < 0) {
    std::perror("mkstemp");
    std::exit(1);
  }
  close(fd);
  std::ofstream file(path);
  file << "/**:\n  ros__parameters:\n";
  for (int64_t i = 0; i < count; ++i) {
    // Starts a group every 1000 parameters while the p numbers run on: p1000 is the first entry of
    // group_1. main() builds the last name by the same rule.
    if (i % 1000 == 0) {
      file << "    group_" << i / 1000 << ":\n";
    }
    file << "      p" << i << ": ";
    // For example, 4 is written as 4, 5 as 5.5, 6 as text_6 and 7 as [7, 8].
    switch (i % 4) {
      case 0:
        file << i << "\n";
        break;
      case 1:
        file << i << ".5\n";
        break;
      case 2:
        file << "text_" << i << "\n";
        break;
      default:
        file << "[" << i << ", " << i + 1 << "]\n";
    }
  }
  return path;
}

}  // namespace

int main(int argc, char ** argv)
{
  const int64_t count = argc > 1 ? std::atoll(argv[1]) : 80000;
  const std::string path = write_params_file(count);
  std::vector<std::string> args{"params_file_load", "--ros-args", "--params-file", path};
  std::vector<char *> c_args;
  for (auto & arg : args) {
    c_args.push_back(arg.data());
  }

  auto start = std::chrono::steady_clock::now();
  rclcpp::init(static_cast<int>(c_args.size()), c_args.data());
  const double init_s = seconds_since(start);

  start = std::chrono::steady_clock::now();
  auto node = std::make_shared<rclcpp::Node>(
    "params_file_load",
    rclcpp::NodeOptions().automatically_declare_parameters_from_overrides(true));
  const double node_s = seconds_since(start);
  const std::string last =
    "group_" + std::to_string((count - 1) / 1000) + ".p" + std::to_string(count - 1);
  rclcpp::Parameter last_parameter;
  const bool declared = count == 0 || node->get_parameter(last, last_parameter);

  std::printf("parameters in the file:          %" PRId64 "\n", count);
  std::printf("rclcpp::init with --params-file: %.3f s\n", init_s);
  std::printf(
    "node declaring them all:         %.3f s (last one %s)\n", node_s,
    declared ? "declared" : "MISSING");
  // For scripts (bench/compare): `figure <name> <value>`.
  std::printf("figure params_init_s %.6g\nfigure params_node_s %.6g\n", init_s, node_s);
  node.reset();
  rclcpp::shutdown();
  std::remove(path.c_str());
  return 0;
}

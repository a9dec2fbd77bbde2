// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// One armctl verb: its options live in a CLI11 subcommand; it is checked
// before ROS starts (so a mistyped value never reaches the network) and run
// once ROS is initialised.
#ifndef SUBCOMMAND_HPP_
#define SUBCOMMAND_HPP_

#include "CLI/CLI.hpp"

namespace vantrelo_arm_tools
{

class Subcommand
{
public:
  virtual ~Subcommand() = default;

  Subcommand(const Subcommand &) = delete;
  Subcommand & operator=(const Subcommand &) = delete;

  // The command line named this verb.
  bool chosen() const { return app_->parsed(); }

  // Checks and converts the parsed option values; throws UsageError.
  virtual void prepare() {}

  // Does the work with ROS initialised; returns an ExitCode.
  virtual int run() = 0;

  // The verb takes SIGINT and SIGTERM itself (stop_signal_watch.hpp): they are
  // held from before ROS starts and rclcpp's handlers are not installed.
  virtual bool takes_stop_signals() const { return false; }

protected:
  explicit Subcommand(CLI::App * app) : app_(app) {}

  CLI::App * app_;
};

}  // namespace vantrelo_arm_tools

#endif  // SUBCOMMAND_HPP_

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// `armctl tree`: a live view of the arm's behaviour tree through the node's
// monitoring port, in the terminal (--once for one snapshot), in the browser
// (--serve), as a record of every status change (--record), and the timeline
// of a record drawn offline (--render ... --svg).
#ifndef TREE_COMMAND_HPP_
#define TREE_COMMAND_HPP_

#include <string>

#include "subcommand.hpp"
#include "vantrelo_protocol/fixed_names.hpp"

namespace vantrelo_arm_tools
{

class TreeCommand : public Subcommand
{
public:
  explicit TreeCommand(CLI::App & armctl);

  void prepare() override;
  int run() override;

private:
  int render_record() const;
  int watch();

  std::string host_{"127.0.0.1"};
  int port_{vantrelo_protocol::fixed_names::kMonitorPort};
  // The node whose "monitor_port" parameter names the port, in place of --port.
  std::string node_name_;
  double timeout_seconds_{2.0};
  double duration_seconds_{0.0};
  bool once_{false};
  bool serve_{false};
  std::string listen_{"127.0.0.1:8667"};
  std::string listen_host_;
  int listen_port_{0};
  std::string record_path_;
  std::string render_path_;
  std::string svg_path_;
};

}  // namespace vantrelo_arm_tools

#endif  // TREE_COMMAND_HPP_

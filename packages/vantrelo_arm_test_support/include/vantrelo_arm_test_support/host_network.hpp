// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Several "hosts" on this machine for tests that run the node and its peers
// on different computers: one network namespace per host, each joined by a
// veth pair to a bridge in a namespace of its own (the link), with addresses
// the test gives them. The link can lose packets or be cut for one host;
// a host can be killed. Everything is removed when the object goes, and a
// run that was killed leaves nothing behind for long: the next run removes it.
#ifndef VANTRELO_ARM_TEST_SUPPORT__HOST_NETWORK_HPP_
#define VANTRELO_ARM_TEST_SUPPORT__HOST_NETWORK_HPP_

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "process_test_support/child_process.hpp"

namespace test_support
{

struct Host
{
  std::string name;
  std::string netns;
  std::string address;
  std::string bridge_port;
};

class HostNetwork
{
public:
  // How long a participant stays known without a sign of life: longer than the
  // link is ever cut, so a cut alone forgets nobody.
  static constexpr std::chrono::seconds kLeaseDuration{8};

  // Why hosts cannot be built on this machine (not root, no `ip netns`, no nft),
  // or an empty string.
  static std::string Unavailable();
  // Removes the namespaces of earlier runs of this test whose process is gone,
  // after killing what still runs inside them.
  static void RemoveStale();

  // Builds one host per name (10.231.0.1, .2, ... in that order) and the link.
  // Throws std::runtime_error naming the command that failed.
  explicit HostNetwork(const std::vector<std::string> & host_names);
  ~HostNetwork();
  HostNetwork(const HostNetwork &) = delete;
  HostNetwork & operator=(const HostNetwork &) = delete;

  const Host & host(const std::string & name) const;
  // ROS_LOCALHOST_ONLY=0 and a Cyclone configuration that discovers and
  // sends on the host's veth only, unicast, with the test's hosts as peers.
  std::map<std::string, std::string> DdsEnvironment(const std::string & name) const;
  // Starts `program` inside the host; it is killed if the test process dies.
  std::unique_ptr<ChildProcess> Start(
    const std::string & name, const std::string & program, const std::vector<std::string> & args,
    const std::map<std::string, std::string> & env) const;
  // Moves the calling thread (and the threads it starts later) into the host.
  void Enter(const std::string & name) const;

  // The link drops `percent` % of the frames it forwards, in both directions.
  void Lose(int percent) const;
  // The link forwards nothing to or from the host.
  void Cut(const std::string & name) const;
  // The link forwards everything again.
  void Restore() const;
  // SIGKILL to every process in the host.
  void Kill(const std::string & name) const;

private:
  void Remove();
  void RunInLink(const std::vector<std::string> & nft_args) const;

  std::string prefix_;
  std::string link_netns_;
  std::vector<Host> hosts_;
};

}  // namespace test_support

#endif  // VANTRELO_ARM_TEST_SUPPORT__HOST_NETWORK_HPP_

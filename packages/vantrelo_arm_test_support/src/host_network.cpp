// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "vantrelo_arm_test_support/host_network.hpp"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace test_support
{

namespace
{

using namespace std::chrono_literals;

// Starts each namespace name, followed by the pid and a dash, as in atcnet1234-link. RemoveStale
// parses this same shape, so the pattern there and the prefix built in the constructor must change
// together.
constexpr const char * kNamePrefix = "atcnet";
// The name can be the same in every host because each one has its own namespace, which also lets
// one DDS configuration fit all of them.
constexpr const char * kHostInterface = "veth0";
constexpr const char * kBridge = "br0";
constexpr const char * kLinkTable = "atcnet_link";
constexpr const char * kLinkChain = "link_filter";

// Looks in fixed directories rather than PATH and returns the first executable match, or an empty
// string, which Unavailable reports as a missing tool.
std::string FindTool(const std::string & name)
{
  for (const char * dir : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"}) {
    const std::string path = std::string(dir) + "/" + name;
    if (access(path.c_str(), X_OK) == 0) {
      return path;
    }
  }
  return "";
}

std::string Joined(const std::vector<std::string> & argv)
{
  std::string text;
  for (const auto & arg : argv) {
    text += (text.empty() ? "" : " ") + arg;
  }
  return text;
}

// Runs a command to its end; returns its standard output lines, throws when it fails.
std::vector<std::string> Run(const std::vector<std::string> & argv)
{
  ChildProcess process(argv.front(), {argv.begin() + 1, argv.end()});
  const auto status = process.WaitExit(30s);
  // A timeout gives an empty status, which also differs from 0, so it throws like a failed command
  // does.
  if (status != std::optional<int>(0)) {
    throw std::runtime_error(
      "`" + Joined(argv) + "` failed (" +
      (status ? "exit status " + std::to_string(*status) : std::string("no exit within 30 s")) +
      "): " + process.Stderr());
  }
  return process.StdoutLines();
}

std::vector<std::string> Ip(const std::vector<std::string> & args)
{
  std::vector<std::string> argv{FindTool("ip")};
  argv.insert(argv.end(), args.begin(), args.end());
  return Run(argv);
}

// Namespace files to unmount if the test is ended by a signal: fixed storage,
// as the handler may only make system calls.
constexpr int kMaxRegistered = 8;
char registered_paths[kMaxRegistered][128];
// Raised only after the path at that index is written, so a handler that interrupts registration
// never reads a half-written entry.
std::atomic<int> registered_count{0};

// `ip netns add` mounts the namespace on a file, so the mount has to go before the file can be
// unlinked. The lazy detach works even while the mount is busy.
void RemoveRegisteredOnSignal(int signal_number)
{
  for (int i = 0; i < registered_count.load(); ++i) {
    umount2(registered_paths[i], MNT_DETACH);
    unlink(registered_paths[i]);
  }
  // Processes still inside the namespaces die with this one (see Start).
  signal(signal_number, SIG_DFL);
  // With the default action restored, the process still ends by this signal, so its parent sees
  // the real cause of death.
  raise(signal_number);
}

// Called before the namespace is created, so no signal can fall between creation and registration;
// for a path that doesn't exist yet, the handler's calls just fail. Entries are never taken out,
// and beyond kMaxRegistered names nothing is recorded.
void RegisterForSignals(const std::string & netns)
{
  // A static initializer runs once per process, so later registrations only add a path.
  static const bool installed = [] {
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV}) {
      struct sigaction action
      {
      };
      action.sa_handler = RemoveRegisteredOnSignal;
      sigaction(s, &action, nullptr);
    }
    return true;
  }();
  (void)installed;
  const int index = registered_count.load();
  if (index < kMaxRegistered) {
    std::snprintf(
      registered_paths[index], sizeof(registered_paths[index]), "/run/netns/%s", netns.c_str());
    registered_count.store(index + 1);
  }
}

void KillProcessesIn(const std::string & netns)
{
  for (const auto & line : Ip({"netns", "pids", netns})) {
    const pid_t pid = static_cast<pid_t>(std::stol(line));
    // The test process can be listed here itself after Enter, and must not kill itself.
    if (pid != getpid()) {
      kill(pid, SIGKILL);
    }
  }
}

// Processes are killed first because a namespace lives on while one is inside, even without its
// name. Swallowing errors lets the destructor and the constructor's cleanup call this.
void DeleteNamespace(const std::string & netns)
{
  try {
    KillProcessesIn(netns);
    Ip({"netns", "del", netns});
  } catch (const std::exception &) {
    // Already gone, or held by a process that just died: nothing else to do.
  }
}

}  // namespace

std::string HostNetwork::Unavailable()
{
  if (geteuid() != 0) {
    return "network namespaces need root (euid " + std::to_string(geteuid()) + ")";
  }
  for (const char * tool : {"ip", "nft", "setpriv"}) {
    if (FindTool(tool).empty()) {
      return std::string("`") + tool + "` is not installed (iproute2, nftables, util-linux)";
    }
  }
  try {
    Ip({"netns", "list"});
  } catch (const std::exception & e) {
    return std::string("`ip netns` does not work here: ") + e.what();
  }
  return "";
}

void HostNetwork::RemoveStale()
{
  // The name ends at the first blank because `ip netns list` may add an id: "atcnet1234-link (id:
  // 0)" yields the name atcnet1234-link and the owner 1234.
  const std::regex ours(std::string("^") + kNamePrefix + "([0-9]+)-\\S+");
  for (const auto & line : Ip({"netns", "list"})) {
    std::smatch match;
    if (!std::regex_search(line, match, ours)) {
      continue;
    }
    const pid_t owner = static_cast<pid_t>(std::stol(match[1].str()));
    // Signal 0 only tests whether the pid exists. Any error but ESRCH means the process may be
    // alive, so its namespaces are kept.
    if (owner != getpid() && kill(owner, 0) != 0 && errno == ESRCH) {
      DeleteNamespace(match[0].str());
    }
  }
}

HostNetwork::HostNetwork(const std::vector<std::string> & host_names)
: prefix_(std::string(kNamePrefix) + std::to_string(getpid()) + "-")
{
  RemoveStale();
  link_netns_ = prefix_ + "link";
  try {
    RegisterForSignals(link_netns_);
    Ip({"netns", "add", link_netns_});
    Ip({"-n", link_netns_, "link", "add", kBridge, "type", "bridge"});
    // No IPv6 link-local addresses: the hosts use only the addresses given here.
    Ip({"-n", link_netns_, "link", "set", kBridge, "addrgenmode", "none", "up"});
    for (std::size_t i = 0; i < host_names.size(); ++i) {
      // For pid 1234, a first host "arm" gets namespace atcnet1234-arm, a final address octet of 1
      // and port p-arm. Linux limits interface names to 15 characters, which leaves 13 for the
      // host name.
      Host host{
        host_names[i], prefix_ + host_names[i], "10.231.0." + std::to_string(i + 1),
        "p-" + host_names[i]};
      RegisterForSignals(host.netns);
      Ip({"netns", "add", host.netns});
      // Recorded as soon as the namespace exists, so Remove also deletes it when a later command
      // throws.
      hosts_.push_back(host);
      // Creates both ends at once, with the peer born inside the host's namespace, so the equal
      // interface names never meet in the link.
      Ip(
        {"-n", link_netns_, "link", "add", host.bridge_port, "type", "veth", "peer", "name",
         kHostInterface, "netns", host.netns});
      Ip({"-n", link_netns_, "link", "set", host.bridge_port, "master", kBridge});
      Ip({"-n", link_netns_, "link", "set", host.bridge_port, "addrgenmode", "none", "up"});
      // Must precede bringing the interface up, which is when the kernel would generate the
      // link-local address.
      Ip({"-n", host.netns, "link", "set", kHostInterface, "addrgenmode", "none"});
      Ip({"-n", host.netns, "addr", "add", host.address + "/24", "dev", kHostInterface});
      Ip({"-n", host.netns, "link", "set", kHostInterface, "up"});
      Ip({"-n", host.netns, "link", "set", "lo", "up"});
    }
    // Frames passing between bridge ports cross this chain. It accepts by default, so while it is
    // empty the link is undisturbed.
    RunInLink({"add", "table", "bridge", kLinkTable});
    RunInLink(
      {"add", "chain", "bridge", kLinkTable, kLinkChain,
       "{ type filter hook forward priority 0; policy accept; }"});
  } catch (...) {
    // The destructor doesn't run when a constructor throws, so the partly built network is removed
    // here.
    Remove();
    throw;
  }
}

HostNetwork::~HostNetwork() { Remove(); }

void HostNetwork::Remove()
{
  for (const auto & host : hosts_) {
    DeleteNamespace(host.netns);
  }
  DeleteNamespace(link_netns_);
  hosts_.clear();
}

const Host & HostNetwork::host(const std::string & name) const
{
  for (const auto & host : hosts_) {
    if (host.name == name) {
      return host;
    }
  }
  throw std::invalid_argument("no host named '" + name + "'");
}

// The result is the same for every host; the name is only checked, and an unknown one throws.
// Since multicast is off, discovery relies on the peer list, which includes the host itself.
// Indexes 0 to 9 allow ten participants per host.
std::map<std::string, std::string> HostNetwork::DdsEnvironment(const std::string & name) const
{
  std::string peers;
  for (const auto & other : hosts_) {
    peers += "<Peer address=\"" + other.address + "\"/>";
  }
  (void)host(name);
  const std::string config =
    std::string("<CycloneDDS xmlns=\"https://cdds.io/config\"><Domain Id=\"any\">") +
    "<General><Interfaces><NetworkInterface name=\"" + kHostInterface +
    "\"/></Interfaces><AllowMulticast>false</AllowMulticast></General>"
    "<Discovery><LeaseDuration>" +
    std::to_string(kLeaseDuration.count()) +
    "s</LeaseDuration><ParticipantIndex>auto</ParticipantIndex>"
    "<MaxAutoParticipantIndex>9</MaxAutoParticipantIndex><Peers>" +
    peers + "</Peers></Discovery></Domain></CycloneDDS>";
  return {{"ROS_LOCALHOST_ONLY", "0"}, {"CYCLONEDDS_URI", config}};
}

// The death signal set by setpriv survives both execs. Linux sends it when the thread that forked
// the child ends, not only when the whole process does.
std::unique_ptr<ChildProcess> HostNetwork::Start(
  const std::string & name, const std::string & program, const std::vector<std::string> & args,
  const std::map<std::string, std::string> & env) const
{
  // setpriv execs `ip`, which execs the program: the pid is the program's own.
  std::vector<std::string> argv{"--pdeathsig", "KILL",           FindTool("ip"), "netns",
                                "exec",        host(name).netns, program};
  argv.insert(argv.end(), args.begin(), args.end());
  return std::make_unique<ChildProcess>(FindTool("setpriv"), argv, env);
}

// Sockets opened before the call stay in the old namespace, so enter before creating any ROS node.
void HostNetwork::Enter(const std::string & name) const
{
  const std::string path = "/run/netns/" + host(name).netns;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || setns(fd, CLONE_NEWNET) != 0) {
    // Saved before close, which may overwrite errno.
    const std::string error = std::strerror(errno);
    if (fd >= 0) {
      close(fd);
    }
    throw std::runtime_error("cannot enter " + path + ": " + error);
  }
  close(fd);
}

// nftables rules belong to a network namespace, so running nft inside the link leaves the
// machine's own rules untouched.
void HostNetwork::RunInLink(const std::vector<std::string> & nft_args) const
{
  std::vector<std::string> args{"netns", "exec", link_netns_, FindTool("nft")};
  args.insert(args.end(), nft_args.begin(), nft_args.end());
  Ip(args);
}

// The random number is 0 to 99, so 30 drops the frames that draw 0 to 29. Each call adds a rule to
// those in force: 50 twice loses about 75 %, until Restore.
void HostNetwork::Lose(int percent) const
{
  // numgen's comparison covers 0..99; a whole loss is a cut.
  if (percent < 1 || percent > 99) {
    throw std::invalid_argument("loss must be 1..99 %, got " + std::to_string(percent));
  }
  RunInLink(
    {"add", "rule", "bridge", kLinkTable, kLinkChain, "numgen", "random", "mod", "100", "<",
     std::to_string(percent), "drop"});
}

void HostNetwork::Cut(const std::string & name) const
{
  const std::string port = host(name).bridge_port;
  // The first rule drops what the host sends, the second what is sent to it. Its interface stays
  // up, so programs there see silence rather than a link failure.
  RunInLink({"add", "rule", "bridge", kLinkTable, kLinkChain, "iifname", port, "drop"});
  RunInLink({"add", "rule", "bridge", kLinkTable, kLinkChain, "oifname", port, "drop"});
}

// Emptying the chain lifts losses and cuts together, for all hosts; one cut can't be undone alone.
void HostNetwork::Restore() const
{
  RunInLink({"flush", "chain", "bridge", kLinkTable, kLinkChain});
}

// The namespace, interface and address remain, so Start can run a program in the same host again.
void HostNetwork::Kill(const std::string & name) const { KillProcessesIn(host(name).netns); }

}  // namespace test_support

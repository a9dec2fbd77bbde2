// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Round-trip latency of a 64-byte message between two processes, through
// rclcpp, through plain Cyclone DDS with idlc types and with Cyclone's own
// `ddsperf ping` / `ddsperf pong` (what DDS itself needs), in one run; prints
// medians, p99s and their ratios.
//   rclcpp_latency [round_trips]          runs both measurements
//   rclcpp_latency pong-rclcpp | pong-plain   the echoing side (started by the above)
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_types.h"  // NOLINT(build/include_subdir): idlc writes it to the build folder
#include "dds/dds.h"
#include "process_test_support/child_process.hpp"
#include "rclcpp/rclcpp.hpp"
#include "std_msgs/msg/string.hpp"

namespace
{

using Clock = std::chrono::steady_clock;

// 4-byte length + 59 characters + NUL: a 64-byte CDR payload. The first
// characters carry the round trip's sequence number, so each echo is matched
// to its own ping (a late echo of an earlier one is not counted).
constexpr size_t kPayloadChars = 59;
// Bounds discovery in wait_until_matched; a pong process that never shows up ends the run with an
// exception instead of a hang.
constexpr auto kMatchTimeout = std::chrono::seconds(10);

// The number comes first and 'x' fills the rest: 42 gives "42" and 57 fillers, -100 gives "-100"
// and 55, so every message has the same size whatever its sequence number.
std::string payload(int64_t sequence)
{
  std::string text = std::to_string(sequence);
  text.resize(kPayloadChars, 'x');
  return text;
}

// strtoll stops at the first 'x', so the filler needs no stripping, and the negative numbers of
// the warm-up trips come back intact.
int64_t sequence_of(const char * text) { return std::strtoll(text, nullptr, 10); }

struct Figures
{
  double median_us;
  double p99_us;
};

// Takes its own copy, because sorting would reorder the caller's samples. With 5000 samples the
// median is element 2500 and the p99 element 4950 of the sorted list; for an even count the median
// is the upper of the two middle values, not their mean.
Figures summarize(std::vector<double> samples)
{
  std::sort(samples.begin(), samples.end());
  return {
    samples[samples.size() / 2], samples[std::min(samples.size() - 1, samples.size() * 99 / 100)]};
}

// The echoing process: asked to stop (SIGTERM) and reaped when this goes out
// of scope, whichever way the measurement ends; the launcher kills it if it
// has not ended 5 s later.
class PongProcess
{
public:
  // Starts this same executable with the mode as its only argument, which main() uses to pick the
  // echo loop.
  PongProcess(const char * self, const char * mode) : child_(self, std::vector<std::string>{mode})
  {
  }
  ~PongProcess()
  {
    child_.Signal(SIGTERM);
    child_.WaitExit(std::chrono::seconds(5));
  }
  // A copy would signal and wait for the same child a second time.
  PongProcess(const PongProcess &) = delete;
  PongProcess & operator=(const PongProcess &) = delete;

private:
  test_support::ChildProcess child_;
};

// Tests the condition before the deadline, so a pair that is already matched returns at once. The
// exception unwinds through the caller's PongProcess, which stops the child.
void wait_until_matched(const std::function<bool()> & matched, const char * what)
{
  const auto deadline = Clock::now() + kMatchTimeout;
  while (!matched()) {
    if (Clock::now() > deadline) {
      throw std::runtime_error(std::string(what) + ": the pong process never matched");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// --- rclcpp ---------------------------------------------------------------

int pong_rclcpp()
{
  rclcpp::init(0, nullptr);
  auto node = std::make_shared<rclcpp::Node>("latency_pong");
  auto publisher = node->create_publisher<std_msgs::msg::String>("/bench/pong", 10);
  // Receiving a unique_ptr lets the callback move the message straight into publish() without
  // copying its text. The lambda holds its own reference to the publisher. spin() ends when the
  // SIGTERM from PongProcess reaches rclcpp's signal handler.
  auto subscription = node->create_subscription<std_msgs::msg::String>(
    "/bench/ping", 10,
    [publisher](std::unique_ptr<std_msgs::msg::String> m) { publisher->publish(std::move(m)); });
  rclcpp::spin(node);
  rclcpp::shutdown();
  return 0;
}

// Needs rclcpp::init to have run in this process. Echoes are handled on this very thread, inside
// spin_once, so the figure contains no hand-over to another thread on the ping side.
std::vector<double> ping_rclcpp(int round_trips)
{
  auto node = std::make_shared<rclcpp::Node>("latency_ping");
  // Lies below the first sequence number, -100, so the first wait cannot end before a real echo
  // arrives.
  std::atomic<int64_t> echoed{-1000};
  auto publisher = node->create_publisher<std_msgs::msg::String>("/bench/ping", 10);
  auto subscription = node->create_subscription<std_msgs::msg::String>(
    "/bench/pong", 10,
    [&echoed](const std_msgs::msg::String & m) { echoed = sequence_of(m.data.c_str()); });
  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);
  // Both directions must be connected: a ping sent before the pong side subscribes, or an echo
  // sent before this side is matched, would be lost and cost a timeout.
  wait_until_matched(
    [&] {
      return publisher->get_subscription_count() > 0 && subscription->get_publisher_count() > 0;
    },
    "rclcpp");
  // The counts show only this process's view of discovery; the pause gives the other process time
  // to finish its own matching.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std_msgs::msg::String message;
  std::vector<double> samples;
  // The 100 trips numbered -100 to -1 warm up both processes; they are timed like the others but
  // never stored.
  for (int i = -100; i < round_trips; ++i) {
    // Built before the clock starts, so formatting the text is not part of the latency.
    message.data = payload(i);
    const auto start = Clock::now();
    publisher->publish(message);
    bool lost = false;
    // A late echo of an earlier ping only sets an older number, and the loop goes on waiting for
    // its own.
    while (echoed.load() != i) {
      executor.spin_once(std::chrono::milliseconds(100));
      // spin_once returns after at most 100 ms without work, so this check is reached even when no
      // echo comes.
      if (Clock::now() - start > std::chrono::seconds(1)) {
        std::fprintf(stderr, "rclcpp round trip %d timed out\n", i);
        lost = true;
        break;
      }
    }
    // A lost trip leaves no sample, so the result may hold fewer than round_trips values.
    if (lost) {
      continue;
    }
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (i >= 0) {
      samples.push_back(us);
    }
  }
  executor.remove_node(node);
  return samples;
}

// --- plain Cyclone DDS ------------------------------------------------------

struct PlainEndpoints
{
  // A negative handle is a DDS error code. The domain and the participant are the two handles that
  // close_endpoints deletes.
  dds_entity_t domain;
  dds_entity_t participant;
  dds_entity_t reader;
  dds_entity_t writer;
  dds_entity_t waitset;
};

// The same loopback configuration rclcpp uses by default.
constexpr const char * kLoopbackConfig =
  "<CycloneDDS xmlns=\"https://cdds.io/config\"><Domain Id=\"any\">"
  "<General><Interfaces><NetworkInterface address=\"127.0.0.1\"/></Interfaces>"
  "<AllowMulticast>false</AllowMulticast></General>"
  "<Discovery><ParticipantIndex>auto</ParticipantIndex>"
  "<MaxAutoParticipantIndex>30</MaxAutoParticipantIndex>"
  "<Peers><Peer address=\"127.0.0.1\"/></Peers></Discovery>"
  "</Domain></CycloneDDS>";

// Unset and empty both mean domain 0. The plain endpoints and both ddsperf processes take their
// domain from here, so the two sides of each pair meet.
dds_domainid_t domain_id()
{
  const char * env = std::getenv("ROS_DOMAIN_ID");
  return env && *env ? static_cast<dds_domainid_t>(std::atoi(env)) : 0;
}

// Reads from the topic in and writes to the topic out. Ping and pong pass the same two names in
// opposite order, which closes the loop.
PlainEndpoints plain_endpoints(const char * in, const char * out)
{
  const char * config = kLoopbackConfig;
  const dds_domainid_t domain = domain_id();
  PlainEndpoints e{};
  // The domain made here must be deleted again: real rmw_cyclonedds_cpp makes
  // its own for the same id and fails ("Precondition Not Met") while it lives.
  e.domain = dds_create_domain(domain, config);
  if (e.domain < 0) {
    throw std::runtime_error(std::string("dds_create_domain: ") + dds_strretcode(e.domain));
  }
  // Must follow dds_create_domain: a participant created first would set up the domain implicitly,
  // without the loopback configuration given above.
  e.participant = dds_create_participant(domain, nullptr, nullptr);
  dds_qos_t * qos = dds_create_qos();
  // Reliable with a history of 10, the same as the depth-10 default QoS of the rclcpp endpoints,
  // so the two measurements compare like with like.
  dds_qset_reliability(qos, DDS_RELIABILITY_RELIABLE, DDS_INFINITY);
  dds_qset_history(qos, DDS_HISTORY_KEEP_LAST, 10);
  const dds_entity_t tin =
    dds_create_topic(e.participant, &std_msgs_msg_dds__String__desc, in, nullptr, nullptr);
  const dds_entity_t tout =
    dds_create_topic(e.participant, &std_msgs_msg_dds__String__desc, out, nullptr, nullptr);
  e.reader = dds_create_reader(e.participant, tin, qos, nullptr);
  e.writer = dds_create_writer(e.participant, tout, qos, nullptr);
  // The reader and the writer keep their own copy of the settings.
  dds_delete_qos(qos);
  e.waitset = dds_create_waitset(e.participant);
  // Triggers on a sample in any state, so whatever dds_take could return also wakes the waitset.
  dds_entity_t condition = dds_create_readcondition(e.reader, DDS_ANY_STATE);
  dds_waitset_attach(e.waitset, condition, 0);
  return e;
}

// Deleting the participant also deletes its topics, reader, writer, condition and waitset. The
// domain goes last, once nothing uses it.
void close_endpoints(const PlainEndpoints & e)
{
  dds_delete(e.participant);
  dds_delete(e.domain);
}

// Returns true with one valid sample, or false on timeout or error. The caller passes a zeroed
// sample, so the text is allocated during the take, and must release it with dds_sample_free. The
// timeout applies to each wait, not to the whole call.
bool take_one(const PlainEndpoints & e, std_msgs_msg_dds__String_ & sample, dds_duration_t timeout)
{
  void * samples[1] = {&sample};
  dds_sample_info_t info;
  for (;;) {
    // Taking before waiting picks up a sample that is already there without touching the waitset.
    if (dds_take(e.reader, samples, &info, 1, 1) == 1) {
      // A sample without valid data only reports a state change, such as a writer going away, and
      // there is nothing to echo.
      if (info.valid_data) {
        return true;
      }
      continue;
    }
    // 0 means the timeout passed and a negative value is an error; the caller handles both as no
    // sample.
    if (dds_waitset_wait(e.waitset, nullptr, 0, timeout) <= 0) {
      return false;
    }
  }
}

// At namespace scope because a signal handler is a plain function pointer and its lambda can
// capture nothing.
std::atomic<bool> plain_stop{false};

int pong_plain()
{
  // Installed before the endpoints exist, so a SIGTERM during set-up is still seen by the loop and
  // the endpoints are closed in order.
  signal(SIGTERM, [](int) { plain_stop = true; });
  const PlainEndpoints e = plain_endpoints("rt/bench/plain_ping", "rt/bench/plain_pong");
  std_msgs_msg_dds__String_ sample{};
  while (!plain_stop) {
    // The 100 ms limit bounds how long a stop request goes unnoticed while no pings arrive.
    if (take_one(e, sample, DDS_MSECS(100))) {
      dds_write(e.writer, &sample);
      dds_sample_free(&sample, &std_msgs_msg_dds__String__desc, DDS_FREE_CONTENTS);
      // The text was just freed; clearing the struct makes the next take allocate again instead of
      // reusing the old pointer.
      sample = std_msgs_msg_dds__String_{};
    }
  }
  close_endpoints(e);
  return 0;
}

std::vector<double> ping_plain(int round_trips)
{
  const PlainEndpoints e = plain_endpoints("rt/bench/plain_pong", "rt/bench/plain_ping");
  // Closes the endpoints on every way out, including the exception from wait_until_matched. The
  // domain has to be gone before measure() goes on to rclcpp.
  struct Close
  {
    const PlainEndpoints & e;
    ~Close() { close_endpoints(e); }
  } close_on_return{e};
  wait_until_matched(
    [&e] {
      dds_publication_matched_status_t pub;
      dds_subscription_matched_status_t sub;
      dds_get_publication_matched_status(e.writer, &pub);
      dds_get_subscription_matched_status(e.reader, &sub);
      return pub.current_count > 0 && sub.current_count > 0;
    },
    "plain Cyclone DDS");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::vector<double> samples;
  for (int i = -100; i < round_trips; ++i) {
    const std::string text = payload(i);
    // The generated C type has a non-const char pointer, but dds_write only reads through it, and
    // text outlives the call.
    std_msgs_msg_dds__String_ out{const_cast<char *>(text.c_str())};
    const auto start = Clock::now();
    dds_write(e.writer, &out);
    bool matched = false;
    // Each pass takes one echo into a fresh struct and frees it after comparing. An echo with
    // another number is dropped and the wait starts again; one second without any sample gives the
    // trip up.
    while (!matched) {
      std_msgs_msg_dds__String_ in{};
      if (!take_one(e, in, DDS_SECS(1))) {
        break;
      }
      matched = sequence_of(in.data) == i;
      dds_sample_free(&in, &std_msgs_msg_dds__String__desc, DDS_FREE_CONTENTS);
    }
    if (!matched) {
      std::fprintf(stderr, "plain round trip %d timed out\n", i);
      continue;
    }
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (i >= 0) {
      samples.push_back(us);
    }
  }
  return samples;
}

// --- ddsperf -----------------------------------------------------------------

constexpr int kDdsperfSeconds = 6;

// An empty entry in PATH stands for the current directory, hence the ".". With PATH unset there
// are no entries to try and the result is empty.
std::optional<std::string> find_in_path(const std::string & program)
{
  const char * path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

// The value after `key` in a ddsperf statistics line ("... 50% 46.053us ..."), in us.
std::optional<double> ddsperf_value(const std::string & line, const std::string & key)
{
  // The surrounding spaces make the key match as a whole word, and the + 2 below skips both of
  // them. For " 50% 46.053us" strtod starts at the 4 and stops at the unit, giving 46.053.
  const auto at = line.find(" " + key + " ");
  if (at == std::string::npos) {
    return std::nullopt;
  }
  return std::strtod(line.c_str() + at + key.size() + 2, nullptr);
}

// `ddsperf ping 200Hz size 64` against `ddsperf pong`, both answering in
// Cyclone's listener (no thread hand-over): what a round trip costs DDS
// itself. Median and p99 are the medians of ddsperf's per-second figures
// after the first second.
std::optional<Figures> ping_ddsperf()
{
  const auto ddsperf = find_in_path("ddsperf");
  if (!ddsperf) {
    std::fprintf(stderr, "rclcpp_latency: no ddsperf in PATH (Debian: cyclonedds-tools)\n");
    return std::nullopt;
  }
  const std::map<std::string, std::string> env{{"CYCLONEDDS_URI", kLoopbackConfig}};
  const std::string domain = std::to_string(domain_id());
  test_support::ChildProcess pong(*ddsperf, {"-i", domain, "pong"}, env);
  test_support::ChildProcess ping(
    *ddsperf, {"-i", domain, "-D", std::to_string(kDdsperfSeconds), "ping", "200Hz", "size", "64"},
    env);
  // ddsperf ends by itself after kDdsperfSeconds; the extra 20 s cover its start and exit. A
  // timeout yields an empty optional, which also differs from 0 and so takes the failure path.
  if (ping.WaitExit(std::chrono::seconds(kDdsperfSeconds + 20)) != 0) {
    std::fprintf(stderr, "rclcpp_latency: ddsperf ping failed: %s\n", ping.Stderr().c_str());
    return std::nullopt;
  }
  std::vector<double> medians;
  std::vector<double> p99s;
  // The first second's figures include the start (discovery, first samples).
  const auto lines = ping.LinesContaining(" 50% ");
  // With a single line there is nothing else to use, so it is kept; otherwise the first is
  // skipped.
  for (size_t i = lines.size() > 1 ? 1 : 0; i < lines.size(); ++i) {
    const std::string & line = lines[i];
    const auto median = ddsperf_value(line, "50%");
    const auto p99 = ddsperf_value(line, "99%");
    if (median && p99) {
      medians.push_back(*median);
      p99s.push_back(*p99);
    }
  }
  if (medians.empty()) {
    std::fprintf(
      stderr, "rclcpp_latency: ddsperf ping printed no round trips:\n%s\n",
      ping.StdoutText().c_str());
    return std::nullopt;
  }
  // Both figures use median_us on purpose: per-second p99 values of 60, 62 and 90 give 62, so one
  // bad second does not decide the result.
  return Figures{summarize(medians).median_us, summarize(p99s).median_us};
}

int measure(const char * self, int round_trips)
{
  // Optional: if ddsperf is missing or fails, its lines and ratios are left out and the other two
  // measurements still run. A failure in those throws and ends the run.
  const std::optional<Figures> ddsperf = ping_ddsperf();
  Figures plain{};
  {
    // The inner scope stops this pong process before the rclcpp pair starts, so the two
    // measurements do not compete for the CPU.
    PongProcess pong(self, "pong-plain");
    plain = summarize(ping_plain(round_trips));
  }
  Figures ours{};
  {
    // Placed after the plain measurement, whose domain is deleted by now, and before ping_rclcpp,
    // which creates a node.
    rclcpp::init(0, nullptr);
    PongProcess pong(self, "pong-rclcpp");
    ours = summarize(ping_rclcpp(round_trips));
  }
  rclcpp::shutdown();

  std::printf("64-byte round trip between two processes, %d round trips each\n", round_trips);
  std::printf(
    "  plain Cyclone DDS: median %8.1f us   p99 %8.1f us\n", plain.median_us, plain.p99_us);
  std::printf("  rclcpp:            median %8.1f us   p99 %8.1f us\n", ours.median_us, ours.p99_us);
  if (ddsperf) {
    std::printf(
      "  ddsperf ping/pong: median %8.1f us   p99 %8.1f us   (200 Hz, %d s)\n", ddsperf->median_us,
      ddsperf->p99_us, kDdsperfSeconds);
  }
  // Above 1 means rclcpp is slower: 120 us against 80 us prints 1.50.
  std::printf(
    "  ratio rclcpp/plain: median %.2f   p99 %.2f\n", ours.median_us / plain.median_us,
    ours.p99_us / plain.p99_us);
  if (ddsperf) {
    std::printf(
      "  ratio rclcpp/ddsperf: median %.2f   p99 %.2f\n", ours.median_us / ddsperf->median_us,
      ours.p99_us / ddsperf->p99_us);
  }
  // For scripts (bench/compare, bench/run_security): `figure <name> <value>`.
  std::printf(
    "figure ping_pong_plain_median_us %.6g\nfigure ping_pong_plain_p99_us %.6g\n"
    "figure ping_pong_rclcpp_median_us %.6g\nfigure ping_pong_rclcpp_p99_us %.6g\n"
    "figure ping_pong_rclcpp_per_plain_median %.6g\n",
    plain.median_us, plain.p99_us, ours.median_us, ours.p99_us, ours.median_us / plain.median_us);
  if (ddsperf) {
    std::printf(
      "figure ping_pong_ddsperf_median_us %.6g\nfigure ping_pong_ddsperf_p99_us %.6g\n"
      "figure ping_pong_rclcpp_per_ddsperf_median %.6g\n",
      ddsperf->median_us, ddsperf->p99_us, ours.median_us / ddsperf->median_us);
  }
  return 0;
}

}  // namespace

int main(int argc, char ** argv)
{
  const std::string mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "pong-rclcpp") {
      return pong_rclcpp();
    }
    if (mode == "pong-plain") {
      return pong_plain();
    }
    const int round_trips = argc > 1 ? std::atoi(argv[1]) : 5000;
    // atoi turns text that is not a number into 0, so a mistyped mode name also ends here. The
    // default of 5000 passes the check, so argv[1] exists whenever the message is printed.
    if (round_trips <= 0) {
      std::fprintf(
        stderr, "rclcpp_latency: round trips must be a positive number, got '%s'\n", argv[1]);
      return 2;
    }
    return measure(argv[0], round_trips);
  } catch (const std::exception & e) {
    // Returning (not aborting) lets the pong process guards stop their child.
    std::fprintf(stderr, "rclcpp_latency: %s\n", e.what());
    return 1;
  }
}

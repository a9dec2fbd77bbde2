// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "tree_command.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <utility>
#include <variant>

#include "console_output.hpp"
#include "exit_codes.hpp"
#include "node_monitor_port.hpp"
#include "option_checks.hpp"
#include "rclcpp/rclcpp.hpp"
#include "shutdown_aware_wait.hpp"
#include "tree/groot_client.hpp"
#include "tree/record_file.hpp"
#include "tree/svg_pictures.hpp"
#include "tree/terminal_view.hpp"
#include "tree/tree_monitor.hpp"
#include "tree/untrusted_text.hpp"
#include "tree/web_view.hpp"
#include "usage_error.hpp"

namespace vantrelo_arm_tools
{
namespace
{

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The server's recorded changes are fetched this often (where it does not
// record, statuses are sampled this often).
constexpr milliseconds kStatusPeriod{20};
// One blackboard fetch for about every five status polls.
constexpr milliseconds kBlackboardPeriod{100};
constexpr milliseconds kRedrawPeriod{100};
// The pause after a failed poll, for statuses and blackboard alike.
constexpr milliseconds kRetryPeriod{500};
constexpr size_t kLiveRuns = 20;
constexpr size_t kRenderedRuns = 200;

// Names and addresses only: no ZeroMQ endpoint syntax (';' source address,
// '*' wildcard) and no URL parts can slip in.
const std::regex kHostPattern(R"(^([A-Za-z0-9]([A-Za-z0-9.-]{0,252})|\[?[0-9A-Fa-f:.]+\]?)$)");

// "[::1]" becomes "::1"; a text without both brackets is returned as it is.
std::string strip_brackets(const std::string & host)
{
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    return host.substr(1, host.size() - 2);
  }
  return host;
}

void check_host(const std::string & option, const std::string & host)
{
  if (!std::regex_match(host, kHostPattern)) {
    throw UsageError(option + ": '" + host + "' is not a host name or IP address");
  }
}

// The live watch once connected: polls the port when due, draws the terminal
// view, and at the end stops the server's recording and the page.
class WatchLoop
{
public:
  // The monitor must be connected by now, since its recording state is read here as the starting
  // point for noticing a later change.
  WatchLoop(tree::TreeMonitor & monitor, std::string address)
  : monitor_(monitor), address_(std::move(address)), recording_(monitor.recording())
  {
    // Everything is due at once, so the first turn fetches statuses and blackboard and draws
    // without waiting.
    next_status_ = next_blackboard_ = next_draw_ = Clock::now();
  }

  // Asks the port for what is due; a port that stops answering is a problem
  // shown until it answers again. False on a fault that ends the watch.
  bool poll(Clock::time_point now)
  {
    try {
      if (now >= next_status_) {
        monitor_.poll_statuses();
        // Counted from `now`, not from the previous due time: after a slow answer the missed polls
        // are dropped instead of made up in a burst.
        next_status_ = now + kStatusPeriod;
        // Compares the state before this poll with the one after it. As recording_ is updated just
        // below, the message appears once per loss and not at every poll.
        if (recording_ && !monitor_.recording()) {
          print_diagnostic(
            "another client restarted the recording of " + address_ +
            ": sampling statuses from now on");
        }
        recording_ = monitor_.recording();
      }
      if (now >= next_blackboard_) {
        monitor_.poll_blackboard();
        next_blackboard_ = now + kBlackboardPeriod;
      }
      // Reached whenever nothing was thrown, even if nothing was due. A problem still stays
      // visible for the whole retry pause, because the watch sleeps until next_poll() before it
      // polls again.
      std::scoped_lock lock(problem_mutex_);
      problem_.clear();
    } catch (const tree::MonitorError & error) {
      {
        // Locked in a block of its own, so the mutex is held just for the assignment.
        std::scoped_lock lock(problem_mutex_);
        problem_ = std::string(error.what()) + " (retrying)";
      }
      // Both are put off, even if only the blackboard failed: the statuses would otherwise be due
      // 20 ms later and could run into the same timeout again.
      next_status_ = next_blackboard_ = now + kRetryPeriod;
    } catch (const std::exception & error) {
      // A record that can no longer be written, or a tree XML that no longer parses.
      print_diagnostic(error.what());
      return false;
    }
    return true;
  }

  // Called after each poll but draws only when due: with polls every 20 ms and a redraw period of
  // 100 ms, about every fifth call. The period starts after drawing, so a slow terminal does not
  // get redraws back to back.
  void draw(tree::TerminalPrinter & printer)
  {
    if (Clock::now() >= next_draw_) {
      printer.draw(monitor_.snapshot(), problem());
      next_draw_ = Clock::now() + kRedrawPeriod;
    }
  }

  // The redraw time is left out, so the terminal changes only after a poll; during a retry pause
  // it stands still.
  Clock::time_point next_poll() const { return std::min(next_status_, next_blackboard_); }

  // What keeps the port from answering now, for the page (read from its threads).
  std::string problem() const
  {
    // The page's threads call this through the function given to WebView while poll() writes the
    // text on the watch's thread; the copy is made under the lock.
    std::scoped_lock lock(problem_mutex_);
    return problem_;
  }

  // Fetches the last changes and stops the server's recording; then the page.
  int stop(tree::WebView * web)
  {
    // A port that no longer answers at the end costs only the last changes, so the exit code stays
    // kExitOk. Other errors turn it into kExitFailed, but the page is still stopped.
    int outcome = kExitOk;
    try {
      monitor_.finish();
    } catch (const tree::MonitorError & error) {
      print_diagnostic(std::string(error.what()) + " (the last status changes are not shown)");
    } catch (const std::exception & error) {
      print_diagnostic(error.what());
      outcome = kExitFailed;
    }
    // Null when the tree was drawn in the terminal.
    if (web != nullptr) {
      web->stop();
    }
    return outcome;
  }

private:
  tree::TreeMonitor & monitor_;
  std::string address_;
  // Guards problem_ alone; the other changing members belong to the watch's thread. Mutable so
  // that the const problem() can lock it.
  mutable std::mutex problem_mutex_;
  std::string problem_;
  // The recording state as of the last status poll.
  bool recording_;
  Clock::time_point next_status_;
  Clock::time_point next_blackboard_;
  Clock::time_point next_draw_;
};

// Opens the record (if asked for) and connects; false, having said why, if either fails.
bool connect_monitor(
  tree::TreeMonitor & monitor, const std::string & record_path, bool record_changes, int port,
  std::unique_ptr<tree::RecordWriter> & recorder)
{
  try {
    if (!record_path.empty()) {
      // The monitor gets a plain pointer while the caller keeps ownership, so the writer must stay
      // alive until the last finish(). It is registered before connecting, so that it is in place
      // when the first data arrives.
      recorder = std::make_unique<tree::RecordWriter>(record_path, monitor.address());
      monitor.add_listener(recorder.get());
    }
    monitor.connect(record_changes);
  } catch (const tree::MonitorNoAnswer & error) {
    // Caught ahead of the general case because only a missing answer deserves the hint about the
    // port.
    print_diagnostic(
      std::string(error.what()) + " (is the arm task center running, with monitoring on port " +
      std::to_string(port) + "?)");
    return false;
  } catch (const std::exception & error) {
    print_diagnostic(error.what());
    return false;
  }
  return true;
}

// The live page on `listen` (HOST:PORT as given); nullptr, having said why, if it cannot listen.
std::unique_ptr<tree::WebView> serve_page(
  const tree::TreeMonitor & monitor, const WatchLoop & loop, const std::string & address,
  const std::string & listen, const std::string & listen_host, int listen_port)
{
  // The page reads the problem text through a reference to the loop, so the loop must outlive the
  // returned view.
  auto web = std::make_unique<tree::WebView>(monitor, [&loop] { return loop.problem(); });
  if (!web->start(listen_host, listen_port)) {
    print_diagnostic("cannot listen on " + listen + " (address in use or not on this machine)");
    return nullptr;
  }
  // Judged by the bare host, while the messages show `listen` as typed, with the brackets an IPv6
  // address needs in a URL.
  if (!tree::is_loopback_host(listen_host)) {
    print_diagnostic(
      "serving on " + listen +
      ", not only on loopback: anyone who reaches it sees the tree "
      "and blackboard (no authentication)");
  }
  print_line("serving the tree of " + address + " on http://" + listen + "/ (Ctrl-C ends)");
  return web;
}

}  // namespace

// The options write straight into the members, whose initial values are the defaults shown in the
// help. Single values are checked here; which options go together is left to prepare().
TreeCommand::TreeCommand(CLI::App & armctl)
: Subcommand(armctl.add_subcommand(
    "tree",
    "Watch the arm's behaviour tree through the node's monitoring port (Groot2 protocol):\n"
    "node statuses redrawn in place, the running path marked with '>', the run's elapsed\n"
    "time and the blackboard's status_code. --once prints one snapshot; --serve serves a\n"
    "live page; --record writes every status change to a file; --render draws a record's\n"
    "timeline as SVG. Exit codes: 0 done; 1 no answer from the port or a failed outcome;\n"
    "2 a wrong option or record file."))
{
  app_->add_option("--host", host_, "Host of the monitoring port")->capture_default_str();
  app_->add_option("--port", port_, "Monitoring port of the node")
    ->check(integer_within(1, 65535))
    ->capture_default_str();
  // It excludes --port because watch() overwrites port_ with the port it finds for the node.
  app_
    ->add_option(
      "--node", node_name_,
      "Watch this node's port, as its monitor_port parameter names it (not set: the default)")
    ->check(ros_name(RosNameKind::kNode))
    ->excludes("--port");
  app_->add_option("--timeout", timeout_seconds_, "Seconds to wait for each answer")
    ->check(number_above(0))
    ->capture_default_str();
  app_->add_option("--duration", duration_seconds_, "Seconds to watch for (0: until SIGINT)")
    ->check(number_at_least(0));
  app_->add_flag("--once", once_, "Print one snapshot without colour and exit");
  app_->add_flag("--serve", serve_, "Serve the live page over HTTP instead of drawing here");
  app_
    ->add_option(
      "--listen", listen_,
      "HOST:PORT for --serve; another address than loopback makes the page visible to others")
    ->capture_default_str();
  app_->add_option("--record", record_path_, "Write every change to this JSON-lines file");
  app_->add_option("--render", render_path_, "Draw the timeline of this record file (with --svg)");
  app_->add_option("--svg", svg_path_, "Where --render writes the SVG picture");
}

// Must run before run(): it settles which options go together, strips the brackets from host_ and
// fills listen_host_ and listen_port_, which watch() relies on.
void TreeCommand::prepare()
{
  if (!render_path_.empty() || !svg_path_.empty()) {
    if (render_path_.empty() || svg_path_.empty()) {
      throw UsageError("tree: --render FILE.jsonl and --svg OUT.svg go together");
    }
    if (once_ || serve_ || !record_path_.empty()) {
      throw UsageError(
        "tree: --render draws a record offline; it takes no --once, --serve or --record");
    }
    // Rendering works from files alone, so the host and listen options are not looked at.
    return;
  }
  // Asks whether the option was given, not what it holds, so typing the default address without
  // --serve is refused as well.
  if (!serve_ && app_->get_option("--listen")->count() > 0) {
    throw UsageError("tree: --listen sets where --serve serves the page; it takes --serve");
  }
  if (once_ && (serve_ || !record_path_.empty())) {
    throw UsageError("tree: --once prints one snapshot; it takes no --serve or --record");
  }
  check_host("--host", host_);
  host_ = strip_brackets(host_);
  // The last colon separates the port, so "[::1]:8667" gives "[::1]" and "8667". A colon at
  // position 0, as in ":8667", has no host before it and is refused.
  const size_t colon = listen_.rfind(':');
  if (colon == std::string::npos || colon == 0) {
    throw UsageError("--listen: expected HOST:PORT, got '" + listen_ + "'");
  }
  listen_host_ = strip_brackets(listen_.substr(0, colon));
  check_host("--listen", listen_.substr(0, colon));
  const std::string port_text = listen_.substr(colon + 1);
  // The pattern comes first, so std::stoi gets one to five digits and can neither throw nor
  // overflow.
  if (
    !std::regex_match(port_text, std::regex("[0-9]{1,5}")) || std::stoi(port_text) < 1 ||
    std::stoi(port_text) > 65535) {
    throw UsageError("--listen: '" + port_text + "' is not a port (1..65535)");
  }
  listen_port_ = std::stoi(port_text);
}

// prepare() has made sure that a render path comes with an SVG path.
int TreeCommand::run() { return render_path_.empty() ? watch() : render_record(); }

int TreeCommand::render_record() const
{
  tree::Replay replay;
  try {
    // Read before the picture is opened: a bad record ends here and leaves an existing SVG file
    // untouched.
    replay = tree::read_record(render_path_, kRenderedRuns);
  } catch (const tree::RecordError & error) {
    print_diagnostic(error.what());
    return kExitUsage;
  }
  std::ofstream out(svg_path_, std::ios::out | std::ios::trunc);
  out << tree::render_timeline_svg(
    replay.model, replay.history->runs(), replay.last_time, replay.history->dropped_runs());
  // Closing writes out what is still buffered, so a full disk may show only now. A failed open
  // also leaves the stream in error, so the one check below covers opening, writing and closing.
  out.close();
  if (!out) {
    print_diagnostic("cannot write the picture '" + svg_path_ + "'");
    return kExitFailed;
  }
  print_line(
    "wrote the timeline of " + std::to_string(replay.history->runs().size()) + " runs to " +
    svg_path_);
  return kExitOk;
}

int TreeCommand::watch()
{
  if (!node_name_.empty()) {
    const auto port = node_monitor_port(node_name_, timeout_seconds_);
    // The lookup gives either a text saying what went wrong or the port number.
    if (const auto * problem = std::get_if<std::string>(&port)) {
      print_diagnostic("--node: " + *problem);
      return kExitFailed;
    }
    port_ = std::get<int>(port);
  }
  // Whole milliseconds, cut off: 2.5 seconds become 2500.
  const auto timeout = milliseconds(static_cast<int64_t>(timeout_seconds_ * 1000));
  // The order of these locals matters, as they are destroyed in reverse: recording_stop calls
  // finish() while the recorder, the monitor and the client still exist.
  tree::GrootClient client(host_, port_, timeout);
  tree::TreeMonitor monitor(client, kLiveRuns);
  std::unique_ptr<tree::RecordWriter> recorder;
  // Whichever way this returns, the server does not go on recording for us.
  struct RecordingStop
  {
    tree::TreeMonitor & monitor;
    ~RecordingStop()
    {
      // An exception leaving a destructor would end the program, so errors are dropped here. After
      // a normal end loop.stop() has already called finish(), which makes this a second call.
      try {
        monitor.finish();
      } catch (const std::exception &) {
      }
    }
  } recording_stop{monitor};
  // One snapshot needs no recording.
  if (!connect_monitor(monitor, record_path_, !once_, port_, recorder)) {
    return kExitFailed;
  }

  if (once_) {
    for (const auto & line :
         tree::render_terminal_view(monitor.snapshot(), client.address(), tree::TerminalStyle{})) {
      print_line(line);
    }
    return kExitOk;
  }

  if (!monitor.recording()) {
    print_diagnostic(
      "the tree monitoring port at " + client.address() +
      " does not record status changes: sampling statuses every " +
      std::to_string(kStatusPeriod.count()) + " ms (a change shorter than that may not show)");
  }

  // Declared before the page, so the page and its threads are gone before the loop they read from.
  WatchLoop loop(monitor, client.address());
  std::unique_ptr<tree::WebView> web;
  std::unique_ptr<tree::TerminalPrinter> printer;
  if (serve_) {
    web = serve_page(monitor, loop, client.address(), listen_, listen_host_, listen_port_);
    if (!web) {
      return kExitFailed;
    }
  } else {
    printer = std::make_unique<tree::TerminalPrinter>(client.address());
  }

  const auto start = Clock::now();
  while (rclcpp::ok()) {
    const auto now = Clock::now();
    // Checked before polling, so no new poll starts once the time is up; 0 means no limit.
    if (duration_seconds_ > 0 && now - start >= std::chrono::duration<double>(duration_seconds_)) {
      break;
    }
    // Skips loop.stop(): the page's destructor and recording_stop clean up on this path.
    if (!loop.poll(now)) {
      return kExitFailed;
    }
    if (printer) {
      loop.draw(*printer);
    }
    // Sleeps until the earlier of the two polls is due and wakes early on shutdown, which the loop
    // condition then sees.
    sleep_until_or_shutdown(loop.next_poll());
  }
  return loop.stop(web.get());
}

}  // namespace vantrelo_arm_tools

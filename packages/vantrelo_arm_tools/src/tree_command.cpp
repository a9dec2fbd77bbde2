// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "vantrelo_arm_tools/tree_command.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <regex>

#include "rclcpp/rclcpp.hpp"
#include "vantrelo_arm_tools/console_output.hpp"
#include "vantrelo_arm_tools/exit_codes.hpp"
#include "vantrelo_arm_tools/shutdown_aware_wait.hpp"
#include "vantrelo_arm_tools/tree/groot_client.hpp"
#include "vantrelo_arm_tools/tree/record_file.hpp"
#include "vantrelo_arm_tools/tree/svg_pictures.hpp"
#include "vantrelo_arm_tools/tree/terminal_view.hpp"
#include "vantrelo_arm_tools/tree/tree_monitor.hpp"
#include "vantrelo_arm_tools/tree/untrusted_text.hpp"
#include "vantrelo_arm_tools/tree/web_view.hpp"
#include "vantrelo_arm_tools/usage_error.hpp"

namespace vantrelo_arm_tools
{
namespace
{

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The server's recorded changes are fetched this often (where it does not
// record, statuses are sampled this often).
constexpr milliseconds kStatusPeriod{20};
// The blackboard is asked for less often than the statuses: once for about five status polls.
constexpr milliseconds kBlackboardPeriod{100};
constexpr milliseconds kRedrawPeriod{100};
// After a failed poll both polls pause this long, so a server that is gone is not asked every 20
// ms.
constexpr milliseconds kRetryPeriod{500};
constexpr size_t kLiveRuns = 20;
// A record is drawn once, so it may show more runs than the live view keeps.
constexpr size_t kRenderedRuns = 200;

// Names and addresses only: no ZeroMQ endpoint syntax (';' source address,
// '*' wildcard) and no URL parts can slip in.
const std::regex kHostPattern(R"(^([A-Za-z0-9]([A-Za-z0-9.-]{0,252})|\[?[0-9A-Fa-f:.]+\]?)$)");

// "[::1]" becomes "::1"; names, bare addresses and "[]" stay as they are.
std::string strip_brackets(const std::string & host)
{
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    return host.substr(1, host.size() - 2);
  }
  return host;
}

// The whole text has to match. The option's name is passed in so that the message tells which one
// was wrong.
void check_host(const std::string & option, const std::string & host)
{
  if (!std::regex_match(host, kHostPattern)) {
    throw UsageError(option + ": '" + host + "' is not a host name or IP address");
  }
}

// Asked again for each drawing on a terminal, so a resized window is followed. Falls back to 80
// columns when the size is unknown.
int terminal_width()
{
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    return size.ws_col;
  }
  return 80;
}

// The terminal view, redrawn in place on a terminal; on a pipe, a new
// snapshot (without colour) after every change.
class TerminalPrinter
{
public:
  explicit TerminalPrinter(std::string address)
  : address_(std::move(address)), tty_(isatty(STDOUT_FILENO) == 1)
  {
    // Clears the screen once and hides the cursor; later drawings overwrite in place.
    if (tty_) {
      std::fputs("\x1b[2J\x1b[?25l", stdout);
    }
  }
  // Shows the cursor again. watch() owns the printer through a unique_ptr, so this also happens on
  // its early returns.
  ~TerminalPrinter()
  {
    if (tty_) {
      std::fputs("\x1b[?25h", stdout);
      std::fflush(stdout);
    }
  }

  // On a terminal it draws at every call, since the elapsed time moves on without a new version.
  // On a pipe, an unchanged version and problem print nothing.
  void draw(const tree::MonitorSnapshot & snapshot, const std::string & problem)
  {
    if (!tty_ && snapshot.version == drawn_version_ && problem == drawn_problem_) {
      return;
    }
    drawn_version_ = snapshot.version;
    drawn_problem_ = problem;
    tree::TerminalStyle style{tty_, tty_ ? terminal_width() : 80};
    // Goes to the top left instead of clearing the screen, which would flicker. Each line then
    // erases its own old tail, and the last sequence erases what a longer earlier view left below.
    std::string text = tty_ ? "\x1b[H" : "";
    for (const auto & line : tree::render_terminal_view(snapshot, address_, style)) {
      text += line + (tty_ ? "\x1b[K\n" : "\n");
    }
    if (!problem.empty()) {
      // Control characters are replaced, so the message cannot bring escape sequences of its own.
      text += tree::terminal_safe(problem) + (tty_ ? "\x1b[K\n" : "\n");
    }
    text += tty_ ? "\x1b[J" : "\n";
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
  }

private:
  std::string address_;
  bool tty_;
  // Starts at the largest value, so that the first drawing on a pipe does not pass for an
  // unchanged one.
  uint64_t drawn_version_{~0ull};
  std::string drawn_problem_;
};

}  // namespace

// Binds the options to members, whose initial values serve as the defaults shown in the help.
// Checks of a single value sit here; rules between options and the parsing of --listen are in
// prepare().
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
    ->check(CLI::Range(1, 65535))
    ->capture_default_str();
  app_->add_option("--timeout", timeout_seconds_, "Seconds to wait for each answer")
    ->check(CLI::PositiveNumber)
    ->capture_default_str();
  app_->add_option("--duration", duration_seconds_, "Seconds to watch for (0: until SIGINT)")
    ->check(CLI::NonNegativeNumber);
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

// Refuses options that contradict each other and splits --listen into listen_host_ and
// listen_port_, which watch() relies on. Throws UsageError before anything is connected or
// written.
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
    // Rendering uses no network, so the host and listen options are not checked.
    return;
  }
  if (once_ && (serve_ || !record_path_.empty())) {
    throw UsageError("tree: --once prints one snapshot; it takes no --serve or --record");
  }
  check_host("--host", host_);
  // Checked first and stripped after, because the pattern accepts the brackets.
  host_ = strip_brackets(host_);
  // The last colon separates the port, so that "[::1]:8080" splits into "[::1]" and "8080". A
  // colon in front means the host is missing.
  const size_t colon = listen_.rfind(':');
  if (colon == std::string::npos || colon == 0) {
    throw UsageError("--listen: expected HOST:PORT, got '" + listen_ + "'");
  }
  listen_host_ = strip_brackets(listen_.substr(0, colon));
  check_host("--listen", listen_.substr(0, colon));
  const std::string port_text = listen_.substr(colon + 1);
  // The pattern comes first: with one to five digits std::stoi can neither throw nor overflow.
  // "99999" gets past it and fails the range check.
  if (
    !std::regex_match(port_text, std::regex("[0-9]{1,5}")) || std::stoi(port_text) < 1 ||
    std::stoi(port_text) > 65535) {
    throw UsageError("--listen: '" + port_text + "' is not a port (1..65535)");
  }
  listen_port_ = std::stoi(port_text);
}

int TreeCommand::run() { return render_path_.empty() ? watch() : render_record(); }

// Works from the record file alone. A bad record is a usage error; a picture that can't be written
// is a failure.
int TreeCommand::render_record() const
{
  tree::Replay replay;
  try {
    replay = tree::read_record(render_path_, kRenderedRuns);
  } catch (const tree::RecordError & error) {
    print_diagnostic(error.what());
    return kExitUsage;
  }
  std::ofstream out(svg_path_, std::ios::out | std::ios::trunc);
  // The record's last time stands where the live view passes the current time.
  out << tree::render_timeline_svg(
    replay.model, replay.history->runs(), replay.last_time, replay.history->dropped_runs());
  // Closing flushes the buffer, so the check below also sees a write that fails only then, as on a
  // full disk.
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

// Connects, then polls, draws and sleeps in one loop until shutdown or the end of --duration. The
// web server, if asked for, runs in its own thread and reads the monitor's snapshots meanwhile.
int TreeCommand::watch()
{
  const auto timeout = milliseconds(static_cast<int64_t>(timeout_seconds_ * 1000));
  tree::GrootClient client(host_, port_, timeout);
  tree::TreeMonitor monitor(client, kLiveRuns);
  // Declared before recording_stop and so destroyed after it: the final finish() may still hand
  // changes to this listener.
  std::unique_ptr<tree::RecordWriter> recorder;
  // Whichever way this returns, the server does not go on recording for us.
  struct RecordingStop
  {
    tree::TreeMonitor & monitor;
    ~RecordingStop()
    {
      // An exception leaving a destructor would end the program. After a regular finish() this
      // call does nothing, as the monitor no longer records.
      try {
        monitor.finish();
      } catch (const std::exception &) {
      }
    }
  } recording_stop{monitor};
  try {
    if (!record_path_.empty()) {
      recorder = std::make_unique<tree::RecordWriter>(record_path_, client.address());
      // Added before connect(), so that the record begins with the tree and every node's first
      // status.
      monitor.add_listener(recorder.get());
    }
    // One snapshot needs no recording.
    monitor.connect(!once_);
  } catch (const tree::MonitorNoAnswer & error) {
    print_diagnostic(
      std::string(error.what()) + " (is the arm task center running, with monitoring on port " +
      std::to_string(port_) + "?)");
    return kExitFailed;
  } catch (const std::exception & error) {
    print_diagnostic(error.what());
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

  // Guards problem, which this loop writes and the web server's threads read through
  // current_problem.
  std::mutex problem_mutex;
  std::string problem;
  auto current_problem = [&] {
    std::scoped_lock lock(problem_mutex);
    return problem;
  };
  // Declared after problem and its mutex, so that on every return the server thread is joined
  // while both still exist.
  std::unique_ptr<tree::WebView> web;
  std::unique_ptr<TerminalPrinter> printer;
  if (serve_) {
    web = std::make_unique<tree::WebView>(monitor, current_problem);
    if (!web->start(listen_host_, listen_port_)) {
      print_diagnostic("cannot listen on " + listen_ + " (address in use or not on this machine)");
      return kExitFailed;
    }
    if (!tree::is_loopback_host(listen_host_)) {
      print_diagnostic(
        "serving on " + listen_ +
        ", not only on loopback: anyone who reaches it sees the tree "
        "and blackboard (no authentication)");
    }
    print_line(
      "serving the tree of " + client.address() + " on http://" + listen_ + "/ (Ctrl-C ends)");
  } else {
    printer = std::make_unique<TerminalPrinter>(client.address());
  }

  // Remembers the last known state, so that losing the recording is reported once, at the change
  // from true to false.
  bool recording = monitor.recording();
  const auto start = Clock::now();
  // All three are due at once, so the first pass polls and draws without waiting.
  auto next_status = start;
  auto next_blackboard = start;
  auto next_draw = start;
  while (rclcpp::ok()) {
    const auto now = Clock::now();
    if (duration_seconds_ > 0 && now - start >= std::chrono::duration<double>(duration_seconds_)) {
      break;
    }
    try {
      if (now >= next_status) {
        monitor.poll_statuses();
        next_status = now + kStatusPeriod;
        if (recording && !monitor.recording()) {
          print_diagnostic(
            "another client restarted the recording of " + client.address() +
            ": sampling statuses from now on");
        }
        recording = monitor.recording();
      }
      if (now >= next_blackboard) {
        monitor.poll_blackboard();
        next_blackboard = now + kBlackboardPeriod;
      }
      // Reached only when no poll of this pass threw, so an earlier problem is over.
      std::scoped_lock lock(problem_mutex);
      problem.clear();
    } catch (const tree::MonitorError & error) {
      {
        std::scoped_lock lock(problem_mutex);
        problem = std::string(error.what()) + " (retrying)";
      }
      // Both polls become due together again, so the message goes away only when neither fails.
      next_status = next_blackboard = now + kRetryPeriod;
    } catch (const std::exception & error) {
      // A record that can no longer be written, or a tree XML that no longer parses.
      print_diagnostic(error.what());
      // recording_stop still ends the server's recording on this way out.
      return kExitFailed;
    }
    // Outside the try block, so a view is drawn after a failed poll too and shows the problem.
    if (printer && Clock::now() >= next_draw) {
      printer->draw(monitor.snapshot(), current_problem());
      next_draw = Clock::now() + kRedrawPeriod;
    }
    // Drawing has no wake-up of its own: it happens on the first pass after it is due, which
    // during a retry pause can take up to 500 ms.
    sleep_until_or_shutdown(std::min(next_status, next_blackboard));
  }
  int outcome = kExitOk;
  try {
    // Called here and not left to recording_stop, which would hide errors. It fetches the last
    // changes; losing them to the server gives a message only, while another error, such as a
    // listener's, makes the command fail.
    monitor.finish();
  } catch (const tree::MonitorError & error) {
    print_diagnostic(std::string(error.what()) + " (the last status changes are not shown)");
  } catch (const std::exception & error) {
    print_diagnostic(error.what());
    outcome = kExitFailed;
  }
  if (web) {
    web->stop();
  }
  return outcome;
}

}  // namespace vantrelo_arm_tools

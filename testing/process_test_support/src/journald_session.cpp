// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Starting, probing and stopping systemd-journald, and reading entries back
// through journalctl.
#include "process_test_support/journald_session.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

namespace test_support
{
namespace
{

constexpr const char * kLockPath = "/tmp/vantrelo-journald-test.lock";
constexpr const char * kDaemon = "/lib/systemd/systemd-journald";
constexpr const char * kJournalctl = "/usr/bin/journalctl";
constexpr const char * kJournalDir = "/run/systemd/journal";
constexpr const char * kSocket = "/run/systemd/journal/socket";
constexpr const char * kVarlink = "/run/systemd/journal/io.systemd.journal";
// The sockets journald binds and leaves behind when it is stopped.
constexpr const char * kSocketFiles[] = {"socket", "stdout", "dev-log", "io.systemd.journal"};

// True when something is bound to the journal's datagram socket; a stale socket
// file refuses the connection.
bool Listening()
{
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return false;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, kSocket, sizeof address.sun_path - 1);
  const bool connected =
    connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

bool Exists(const char * path)
{
  struct stat info
  {
  };
  return stat(path, &info) == 0;
}

struct CommandResult
{
  std::string out;
  std::string err;
  int status = -1;
};

// Runs journalctl with `args` (no shell between: a cursor is passed as it is).
CommandResult Journalctl(const std::vector<std::string> & args)
{
  ChildProcess process(kJournalctl, args);
  const std::optional<int> status = process.WaitExit(std::chrono::seconds(30));
  if (!status) {
    throw std::runtime_error("journalctl did not end within 30 s");
  }
  return CommandResult{process.StdoutText(), process.Stderr(), *status};
}

std::string Joined(const std::vector<std::string> & args)
{
  std::string text = "journalctl";
  for (const std::string & arg : args) {
    text += " " + arg;
  }
  return text;
}

// The daemon runs in a session of its own, away from the test's terminal and
// process group.
std::string NewSession()
{
  return setsid() < 0 ? std::string("setsid failed: ") + std::strerror(errno) : std::string();
}

}  // namespace

JournaldSession::JournaldSession()
{
  lock_fd_ = open(kLockPath, O_RDONLY | O_CREAT | O_CLOEXEC, 0644);  // flock needs no write access
  if (lock_fd_ < 0 || flock(lock_fd_, LOCK_EX) != 0) {
    problem_ = std::string("cannot lock ") + kLockPath + ": " + std::strerror(errno);
    return;
  }
  if (!Listening()) {
    Start();
  }
  if (!problem_.empty()) {
    return;
  }
  // The cursor of the newest entry bounds the reads; an empty journal has none.
  const CommandResult cursor = Journalctl({"-n", "0", "--show-cursor", "--no-pager"});
  const std::string marker = "-- cursor: ";
  const std::size_t at = cursor.out.find(marker);
  if (at != std::string::npos) {
    const std::size_t end = cursor.out.find('\n', at);
    cursor_ = cursor.out.substr(
      at + marker.size(), end == std::string::npos ? end : end - at - marker.size());
  }
}

JournaldSession::~JournaldSession()
{
  Stop();
  if (lock_fd_ >= 0) {
    close(lock_fd_);
  }
}

void JournaldSession::Start()
{
  if (geteuid() != 0) {
    needs_root_ = true;
    problem_ = "no systemd-journald is listening on " + std::string(kSocket) +
               " and starting one needs root (euid " + std::to_string(geteuid()) + ")";
    return;
  }
  if (access(kDaemon, X_OK) != 0) {
    problem_ = std::string("cannot start ") + kDaemon + ": " + std::strerror(errno);
    return;
  }
  Launch launch;
  launch.program = kDaemon;
  launch.prepare_child = NewSession;
  daemon_ = std::make_unique<ChildProcess>(launch);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!(Listening() && Exists(kVarlink))) {
    if (const auto status = daemon_->WaitExit(std::chrono::milliseconds(0))) {
      problem_ = std::string(kDaemon) + " exited at start-up (status " + std::to_string(*status) +
                 "): " + daemon_->Stderr();
      daemon_.reset();
      return;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      problem_ = std::string(kDaemon) + " did not open " + kSocket + " within 10 s";
      Stop();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void JournaldSession::Stop()
{
  if (!daemon_) {
    return;
  }
  daemon_->Signal(SIGTERM);
  daemon_->WaitExit(std::chrono::seconds(5));
  daemon_.reset();
  // Left in place, the socket files would make every later journal write fail
  // instead of being dropped quietly.
  for (const char * name : kSocketFiles) {
    unlink((std::string(kJournalDir) + "/" + name).c_str());
  }
}

std::vector<JournalEntry> JournaldSession::EntriesOf(pid_t pid, const std::string & marker) const
{
  const CommandResult sync = Journalctl({"--sync"});
  if (sync.status != 0) {
    throw std::runtime_error(
      "journalctl --sync failed (status " + std::to_string(sync.status) + "): " + sync.err);
  }
  std::vector<std::string> args{
    "-o", "json", "--no-pager", "SYSLOG_IDENTIFIER=spdlog", "_PID=" + std::to_string(pid)};
  // --cursor, not --after-cursor: journalctl's after-cursor skips one entry
  // past the cursor position, which under a match is the first matching entry.
  if (!cursor_.empty()) {
    args.push_back("--cursor=" + cursor_);
  }
  const CommandResult read = Journalctl(args);
  if (read.status != 0) {
    throw std::runtime_error(
      "'" + Joined(args) + "' failed with status " + std::to_string(read.status) + ": " + read.err);
  }
  std::vector<JournalEntry> entries;
  for (JournalEntry & entry : ParseJournalJson(read.out)) {
    const auto message = entry.find("MESSAGE");
    if (
      message != entry.end() && !message->second.empty() &&
      message->second.front().find(marker) != std::string::npos) {
      entries.push_back(std::move(entry));
    }
  }
  return entries;
}

}  // namespace test_support

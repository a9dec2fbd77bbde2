// Starting, probing and stopping systemd-journald, and reading entries back
// through journalctl.
#include "journald_fixture.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

namespace
{

// Gives a test a running systemd-journald and reads back what a given process logged to it.
// Construction takes a machine-wide file lock, starts a daemon if none answers, and remembers the
// journal's current position; later reads begin from there. Set-up failures are recorded as text
// instead of thrown, whereas failed reads throw. Destruction stops a daemon this session started
// and then gives up the lock, so sessions in different processes run one after another.
constexpr const char * kLockPath = "/tmp/vantrelo-journald-test.lock";
constexpr const char * kDaemon = "/lib/systemd/systemd-journald";
constexpr const char * kJournalDir = "/run/systemd/journal";
constexpr const char * kSocket = "/run/systemd/journal/socket";
constexpr const char * kVarlink = "/run/systemd/journal/io.systemd.journal";
// The sockets journald binds and leaves behind when it is stopped.
constexpr const char * kSocketFiles[] = {"socket", "stdout", "dev-log", "io.systemd.journal"};

// True when something is bound to the journal's datagram socket; a stale socket
// file refuses the connection.
bool Listening()
{
  // Connecting a datagram socket sends nothing, so this probe leaves no entry in the journal.
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return false;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address was zeroed and one byte is held back, so the path stays terminated.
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
  int status = -1;
};

// Runs the command through the shell and collects its standard output until end of file. The
// status is the raw value from pclose, not an exit code: a command that exits with 1 gives 256 on
// Linux. Zero still means success.
CommandResult Run(const std::string & command)
{
  CommandResult result;
  FILE * pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    throw std::runtime_error("cannot run '" + command + "': " + std::strerror(errno));
  }
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    result.out.append(buffer, got);
  }
  result.status = pclose(pipe);
  return result;
}

}  // namespace

JournaldSession::JournaldSession()
{
  // O_CLOEXEC matters beyond tidiness: a flock lasts while any copy of the descriptor is open, so
  // a daemon that inherited it would keep the lock.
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
  const CommandResult cursor = Run("journalctl -n 0 --show-cursor --no-pager 2>/dev/null");
  const std::string marker = "-- cursor: ";
  const std::size_t at = cursor.out.find(marker);
  if (at != std::string::npos) {
    const std::size_t end = cursor.out.find('\n', at);
    // With "-- cursor: s=ab" and a newline, at is 0, the marker has 11 characters and end is 15,
    // so 4 characters, "s=ab", are taken. Without a newline, npos takes the rest.
    cursor_ = cursor.out.substr(
      at + marker.size(), end == std::string::npos ? end : end - at - marker.size());
  }
}

JournaldSession::~JournaldSession()
{
  // The daemon goes before the lock, or the next session could find it listening and adopt it just
  // before it is stopped.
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
  daemon_ = fork();
  if (daemon_ < 0) {
    problem_ = std::string("fork failed: ") + std::strerror(errno);
    return;
  }
  if (daemon_ == 0) {
    // A session of its own keeps terminal signals meant for the test, such as Ctrl-C, from
    // reaching the daemon.
    setsid();
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    execl(kDaemon, kDaemon, static_cast<char *>(nullptr));
    // _exit skips the exit handlers and stdio flushing that the child copied from the test
    // process.
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Both sockets are awaited: the datagram socket takes log entries, while journalctl --sync talks
  // to the daemon over the Varlink one.
  while (!(Listening() && Exists(kVarlink))) {
    int status = 0;
    if (waitpid(daemon_, &status, WNOHANG) == daemon_) {
      // The child is already reaped, so its pid may be reused; -1 keeps Stop from signalling it.
      daemon_ = -1;
      problem_ =
        std::string(kDaemon) + " exited at start-up (status " + std::to_string(status) + ")";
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
  // Without this guard, kill with -1 would signal every process the caller may signal, and with 0
  // the caller's own process group.
  if (daemon_ <= 0) {
    return;
  }
  kill(daemon_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status = 0;
  // waitpid returns 0 while the child is still running. After 5 s SIGKILL ends it, and the
  // blocking wait that follows reaps it.
  while (waitpid(daemon_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(daemon_, SIGKILL);
      waitpid(daemon_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  daemon_ = -1;
  // Left in place, the socket files would make every later journal write fail
  // instead of being dropped quietly.
  for (const char * name : kSocketFiles) {
    unlink((std::string(kJournalDir) + "/" + name).c_str());
  }
}

std::vector<JournalEntry> JournaldSession::EntriesOf(pid_t pid, const std::string & marker) const
{
  // Has the daemon write out what it has received, so that entries logged just before this call
  // can be read.
  const CommandResult sync = Run("journalctl --sync 2>&1");
  if (sync.status != 0) {
    throw std::runtime_error(
      "journalctl --sync failed (status " + std::to_string(sync.status) + "): " + sync.out);
  }
  std::string command =
    "journalctl -o json --no-pager SYSLOG_IDENTIFIER=spdlog _PID=" + std::to_string(pid);
  // --cursor, not --after-cursor: journalctl's after-cursor skips one entry
  // past the cursor position, which under a match is the first matching entry.
  if (!cursor_.empty()) {
    // The quotes are needed because a cursor contains semicolons, which the shell would take as
    // command separators.
    command += " '--cursor=" + cursor_ + "'";
  }
  const CommandResult read = Run(command + " 2>/dev/null");
  if (read.status != 0) {
    throw std::runtime_error("'" + command + "' failed with status " + std::to_string(read.status));
  }
  std::vector<JournalEntry> entries;
  for (JournalEntry & entry : ParseJournalJson(read.out)) {
    // A field maps to a list of values; the first MESSAGE value decides. The marker also drops an
    // older entry at the cursor itself, which --cursor includes.
    const auto message = entry.find("MESSAGE");
    if (
      message != entry.end() && !message->second.empty() &&
      message->second.front().find(marker) != std::string::npos) {
      entries.push_back(std::move(entry));
    }
  }
  return entries;
}

// Child-process plumbing for the logger tests: fork/exec with a built
// environment, pipes or a pseudo-terminal, and reading until the child exits.
#include "probe_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace
{

// Runs the logger probe as a child process and returns its output, pid and exit code. Arguments
// and environment are turned into null-terminated pointer arrays before the fork, and the child
// then merely redirects its streams, runs an optional preparation step and execs. The parent reads
// until every stream has ended and waits for the child afterwards; in the other order a child
// blocked on a full pipe would never exit. The terminal variant follows the same path with a
// pseudo-terminal in place of the two pipes.
std::vector<std::string> Argv(const std::vector<std::string> & args)
{
  std::vector<std::string> argv{LOGGER_PROBE_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

std::vector<std::string> Envp(const Environment & env)
{
  Environment full = env;
  // The sanitizer runtimes' options, so an instrumented probe reports as the test does.
  for (const char * inherited :
       {"PATH", "LD_LIBRARY_PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
    const char * value = std::getenv(inherited);
    // A value named by the test wins; the parent's is a fallback for names the test left out.
    if (value != nullptr && full.count(inherited) == 0) {
      full[inherited] = value;
    }
  }
  std::vector<std::string> envp;
  for (const auto & [name, value] : full) {
    envp.push_back(name + "=" + value);
  }
  return envp;
}

// The pointers refer to the strings' own buffers, so the vector passed in must outlive them and
// stay unchanged until the exec. The closing null marks the end of the array for execve.
std::vector<char *> Pointers(std::vector<std::string> & texts)
{
  std::vector<char *> pointers;
  for (std::string & text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// The tests fork while single-threaded, so the child may run ordinary code
// (a prepare step) before it execs.
[[noreturn]] void Exec(char ** argv, char ** envp)
{
  // execve returns only on failure and does not search PATH, so argv[0] must be the probe's actual
  // path. 127 is the code shells use for a command that could not be run.
  execve(argv[0], argv, envp);
  _exit(127);
}

int Wait(pid_t pid)
{
  int status = 0;
  // A signal may interrupt the wait before the child has ended; that case is retried.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      throw std::runtime_error(std::string("waitpid failed: ") + std::strerror(errno));
    }
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads every descriptor until it reports end of file (or EIO, which is how a
// pseudo-terminal master reports that the last slave is closed).
void Drain(std::vector<std::pair<int, std::string *>> streams)
{
  // All streams are polled together. Reading one to its end first could deadlock once the child
  // fills the pipe of the other. The list is a copy, so entries can be erased as they finish.
  while (!streams.empty()) {
    std::vector<pollfd> fds;
    for (const auto & stream : streams) {
      fds.push_back(pollfd{stream.first, POLLIN, 0});
    }
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw std::runtime_error(std::string("poll failed: ") + std::strerror(errno));
    }
    // Runs from the back because fds and streams share indices: with two streams ending in the
    // same round, erasing 1 leaves 0 valid. The decrement inside the condition stops the unsigned
    // index at zero.
    for (std::size_t i = fds.size(); i-- > 0;) {
      // poll also reports hang-ups and errors that were not asked for, so a closed stream gets
      // past this test and the read below sees its end.
      if (fds[i].revents == 0) {
        continue;
      }
      char buffer[4096];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        streams[i].second->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(fds[i].fd);
        streams.erase(streams.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
}

}  // namespace

ProbeRun RunProbe(
  const std::vector<std::string> & args, const Environment & env, std::string (*prepare_child)())
{
  std::vector<std::string> argv_texts = Argv(args);
  std::vector<std::string> envp_texts = Envp(env);
  std::vector<char *> argv = Pointers(argv_texts);
  std::vector<char *> envp = Pointers(envp_texts);

  int out[2];
  int err[2];
  // The close-on-exec flag is not copied by dup2, so the probe keeps its standard streams while
  // the original pipe ends vanish at the exec.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe failed: ") + std::strerror(errno));
  }
  ProbeRun run;
  run.pid = fork();
  if (run.pid < 0) {
    throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
  }
  if (run.pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    const int null_input = open("/dev/null", O_RDONLY);
    dup2(null_input, STDIN_FILENO);
    if (prepare_child != nullptr) {
      const std::string problem = prepare_child();
      if (!problem.empty()) {
        (void)!write(STDERR_FILENO, problem.data(), problem.size());
        _exit(kPrepareFailed);
      }
    }
    Exec(argv.data(), envp.data());
  }
  // The parent's copies of the write ends must go, or the pipes would never report end of file and
  // Drain would not return.
  close(out[1]);
  close(err[1]);
  Drain({{out[0], &run.out}, {err[0], &run.err}});
  run.exit_code = Wait(run.pid);
  return run;
}

ProbeRun RunProbeOnTerminal(const std::vector<std::string> & args, const Environment & env)
{
  std::vector<std::string> argv_texts = Argv(args);
  std::vector<std::string> envp_texts = Envp(env);
  std::vector<char *> argv = Pointers(argv_texts);
  std::vector<char *> envp = Pointers(envp_texts);

  termios mode{};
  // Raw mode turns off output processing, which would otherwise change each "\n" to "\r\n".
  cfmakeraw(&mode);
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  int master = -1;
  ProbeRun run;
  run.pid = forkpty(&master, nullptr, &mode, &size);
  if (run.pid < 0) {
    throw std::runtime_error(std::string("forkpty failed: ") + std::strerror(errno));
  }
  if (run.pid == 0) {
    Exec(argv.data(), envp.data());
  }
  // Both output streams of the child arrive at the one master descriptor, mixed in the order
  // written.
  Drain({{master, &run.out}});
  run.exit_code = Wait(run.pid);
  return run;
}

std::vector<std::string> Lines(const std::string & text)
{
  std::vector<std::string> lines;
  std::size_t start = 0;
  // "a\n\nb" gives "a", an empty line and "b". Text that ends in a newline leaves start at its
  // size, so no extra empty line is added, and empty text gives no lines.
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

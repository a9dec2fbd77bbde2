// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The log facility's journal sink, read back from a real systemd-journald:
// message text, priority per level, identifier and call site of every entry.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "probe_process.hpp"
#include "process_test_support/journald_session.hpp"

namespace
{

using test_support::JournaldSession;
using test_support::JournalEntry;
using test_support::OnlyValue;

// Runs the probe with the journal sink switched on, off or broken, and checks both what arrives in
// the journal and what stays on the console. The fixture shares one journald session across its
// tests and gives each test a marker, which goes to the probe as message text and, with the
// probe's process id, picks out its entries afterwards. Call sites are parsed from the probe's
// standard error and compared with the journal's code fields. The failure tests do without the
// session: one prepares a stale socket in the child, the other puts a copy of the library without
// its module first on the search path.
struct Site
{
  int line;
  std::string function;
};

// The probe reports each call site on standard error as "site <line> <function>".
std::vector<Site> Sites(const std::string & err)
{
  std::vector<Site> sites;
  for (const std::string & text : Lines(err)) {
    std::istringstream fields(text);
    std::string word;
    Site site{};
    if (fields >> word && word == "site" && fields >> site.line >> site.function) {
      sites.push_back(site);
    }
  }
  return sites;
}

// The session is created once before the first test and released after the last, while SetUp runs
// for every test and makes a fresh marker.
class JournalSink : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { session_ = std::make_unique<JournaldSession>(); }
  static void TearDownTestSuite() { session_.reset(); }

  void SetUp() override
  {
    // Asked before Ready(), so that lacking root skips the test, whereas any other obstacle to a
    // ready session fails it.
    if (session_->NeedsRoot()) {
      GTEST_SKIP() << "journal tests need a running systemd-journald: " << session_->Problem();
    }
    ASSERT_TRUE(session_->Ready()) << session_->Problem();
    // The process id and clock ticks keep this test's entries apart from those of other tests and
    // earlier runs.
    marker_ = fmt::format(
      "journal-probe-{}-{}", getpid(), std::chrono::steady_clock::now().time_since_epoch().count());
  }

  // Static because the suite-level set-up runs before any fixture object exists.
  static std::unique_ptr<JournaldSession> session_;
  std::string marker_;
};

std::unique_ptr<JournaldSession> JournalSink::session_;

struct ExpectedEntry
{
  std::string message;
  // The syslog priority as text, since journal fields are read back as strings: 7 debug, 6 info, 4
  // warning, 3 error.
  std::string priority;
  std::string file;
};

TEST_F(JournalSink, EntriesCarryMessagePriorityAndCallSite)
{
  const ProbeRun run = RunProbe(
    {"journal", marker_},
    {{"SPDLOG_STDOUT", "true"}, {"SPDLOG_SYSTEMD", "true"}, {"SPDLOG_LEVEL", "debug"}});
  ASSERT_EQ(run.exit_code, 0) << run.err;

  // Listed in the order the probe logs them, which the loop below relies on. The last entry comes
  // from a call inside a header and must name that header, not the source file that includes it.
  const std::vector<ExpectedEntry> expected = {
    {fmt::format("  1 [DEBUG] {} debug", marker_), "7", LOGGER_PROBE_SOURCE},
    {fmt::format("  2 [INFO] {} info", marker_), "6", LOGGER_PROBE_SOURCE},
    {fmt::format("  3 [WARN] {} warn", marker_), "4", LOGGER_PROBE_SOURCE},
    {fmt::format("  4 [ERROR] \033[1;31m{} error\033[0m", marker_), "3", LOGGER_PROBE_SOURCE},
    {fmt::format("  5 [INFO] \033[2;34m{} from header: 42\033[0m", marker_), "6",
     LOGGER_PROBE_HEADER},
  };
  const std::vector<Site> sites = Sites(run.err);
  // Guards the fixed indexes below. Line numbers come from the probe's own report, so editing the
  // probe does not require changing this test.
  ASSERT_EQ(sites.size(), expected.size()) << run.err;
  EXPECT_EQ(sites[0].function, "handle_cancel");
  EXPECT_EQ(sites[2].function, "UpdateThreadFun");
  EXPECT_EQ(sites[4].function, "PrintfProbeInfo");

  // No set-up message: every variable was valid. The console has the same texts.
  std::string console;
  for (const ExpectedEntry & entry : expected) {
    console += entry.message + "\n";
  }
  // Compares only the beginning of the output, which leaves whatever the probe prints after its
  // log lines unchecked here.
  EXPECT_EQ(run.out.substr(0, console.size()), console);
  EXPECT_EQ(run.out.find("environment variable"), std::string::npos);

  const std::vector<JournalEntry> entries = session_->EntriesOf(run.pid, marker_);
  // Must hold before the loop, which pairs entry, expectation and call site by index.
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(OnlyValue(entries[i], "MESSAGE"), expected[i].message);
    EXPECT_EQ(OnlyValue(entries[i], "PRIORITY"), expected[i].priority);
    EXPECT_EQ(OnlyValue(entries[i], "SYSLOG_IDENTIFIER"), "spdlog");
    EXPECT_EQ(OnlyValue(entries[i], "CODE_FILE"), expected[i].file);
    EXPECT_EQ(OnlyValue(entries[i], "CODE_LINE"), std::to_string(sites[i].line));
    EXPECT_EQ(OnlyValue(entries[i], "CODE_FUNC"), sites[i].function);
  }
}

TEST_F(JournalSink, JournalAloneGetsOnlyAdmittedLinesNumberedFromOne)
{
  // The same five calls as above, but level warning admits two. They are numbered 1 and 2 here,
  // where the debug run gave them 3 and 4, and with the console off only the state line is
  // printed.
  const ProbeRun run = RunProbe(
    {"journal", marker_},
    {{"SPDLOG_STDOUT", "false"}, {"SPDLOG_SYSTEMD", "true"}, {"SPDLOG_LEVEL", "warning"}});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(
    run.out,
    "state sinks=journal,rosout level=3 logger_level=3 flush_level=6 name=spdlog count=2 "
    "registered=0 "
    "default=0\n");

  const std::vector<JournalEntry> entries = session_->EntriesOf(run.pid, marker_);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(OnlyValue(entries[0], "MESSAGE"), fmt::format("  1 [WARN] {} warn", marker_));
  EXPECT_EQ(OnlyValue(entries[0], "PRIORITY"), "4");
  EXPECT_EQ(OnlyValue(entries[0], "CODE_FUNC"), "UpdateThreadFun");
  EXPECT_EQ(
    OnlyValue(entries[1], "MESSAGE"),
    fmt::format("  2 [ERROR] \033[1;31m{} error\033[0m", marker_));
  EXPECT_EQ(OnlyValue(entries[1], "PRIORITY"), "3");
}

TEST_F(JournalSink, NothingReachesTheJournalUnlessAsked)
{
  // Covers the variable being unset, "false" and "TRUE", which is refused because of its capitals.
  // Level debug admits all the probe's lines, so an empty journal cannot be put down to the level.
  for (const Environment & env :
       {Environment{{"SPDLOG_STDOUT", "true"}, {"SPDLOG_LEVEL", "debug"}},
        Environment{{"SPDLOG_SYSTEMD", "false"}, {"SPDLOG_LEVEL", "debug"}},
        Environment{{"SPDLOG_SYSTEMD", "TRUE"}, {"SPDLOG_LEVEL", "debug"}}}) {
    const ProbeRun run = RunProbe({"journal", marker_}, env);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(session_->EntriesOf(run.pid, marker_).empty()) << run.out;
  }
}

// In a mount namespace of its own, gives the child a journal socket file that
// nothing listens on: what a stopped journald leaves behind.
std::string StaleJournalSocket()
{
  // Reads errno, so it has to be called directly after the step that failed.
  const auto failed = [](const char * step) {
    return std::string(step) + ": " + std::strerror(errno);
  };
  // Comes first, so that the mounts below are made in the child's own namespace.
  if (unshare(CLONE_NEWNS) != 0) {
    return failed("unshare(CLONE_NEWNS)");
  }
  // A new namespace can still share mount events with the one it was copied from. Without this
  // step the tmpfs on /run could spread to the host.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return failed("making / private");
  }
  // Hides the real /run, and with it the socket of a running journald. The new tmpfs is empty, so
  // the directories are then made one level at a time.
  if (mount("tmpfs", "/run", "tmpfs", 0, "mode=0755") != 0) {
    return failed("mounting a tmpfs on /run");
  }
  if (mkdir("/run/systemd", 0755) != 0 || mkdir("/run/systemd/journal", 0755) != 0) {
    return failed("creating /run/systemd/journal");
  }
  const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies at most one byte less than the field holds. The structure was zeroed, so the path stays
  // terminated.
  std::strncpy(address.sun_path, "/run/systemd/journal/socket", sizeof address.sun_path - 1);
  if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
    return failed("binding /run/systemd/journal/socket");
  }
  // Closing the descriptor does not remove the file that bind created. The path remains, but
  // nothing receives what is sent to it.
  close(fd);
  return {};
}

TEST(JournalSinkFailure, IsReportedOnStandardErrorWhileTheConsoleKeepsItsLines)
{
  if (geteuid() != 0) {
    GTEST_SKIP() << "a private mount namespace for a stale journal socket needs root";
  }
  const ProbeRun run = RunProbe(
    {"journal", "stale-socket"},
    {{"SPDLOG_STDOUT", "true"}, {"SPDLOG_SYSTEMD", "true"}, {"SPDLOG_LEVEL", "debug"}},
    StaleJournalSocket);
  // Even root can be refused a mount namespace, for example in a container, so a failed
  // preparation skips the test instead of failing it.
  if (run.exit_code == kPrepareFailed) {
    GTEST_SKIP() << "cannot isolate a stale journal socket: " << run.err;
  }
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> out = Lines(run.out);
  // Five log lines and the closing state line: the failing sink costs the console nothing.
  ASSERT_EQ(out.size(), 6u) << run.out;
  EXPECT_EQ(out[0], "  1 [DEBUG] stale-socket debug");
  EXPECT_EQ(out[4], "  5 [INFO] \033[2;34mstale-socket from header: 42\033[0m");

  // Reports are rate-limited to one a second, and five lines take far less.
  const std::regex report(
    R"(^\[\*\*\* LOG ERROR #0001 \*\*\*\] \[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[spdlog\] )"
    R"(\{Failed writing to systemd: .+ \[)" LOGGER_PROBE_SOURCE R"(\(\d+\)\]\}$)");
  std::vector<std::string> reports;
  for (const std::string & line : Lines(run.err)) {
    // rfind with position 0 tests only the start of the line. This drops the probe's call-site
    // reports and keeps the logger's error reports.
    if (line.rfind("site ", 0) != 0) {
      reports.push_back(line);
    }
  }
  ASSERT_FALSE(reports.empty()) << run.err;
  EXPECT_TRUE(std::regex_match(reports.front(), report)) << reports.front();
  // One report for each of the five log lines is the upper bound; the rate limit normally leaves
  // fewer.
  EXPECT_LE(reports.size(), 5u);
}

// A copy of the facility's library in a directory of its own: beside it there
// is no journal sink module, as in a broken installation.
class LibraryWithoutModule
{
public:
  LibraryWithoutModule()
  {
    // A writable array, because mkdtemp replaces the X characters in place; the finished name is
    // then read back from it.
    char pattern[] = "/tmp/vantrelo-no-journal-module-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    }
    directory_ = pattern;
    // Keeps the library's file name, since the loader looks it up by that name in the search path.
    std::filesystem::copy_file(
      COMMON_LIBRARY_PATH, directory_ / std::filesystem::path(COMMON_LIBRARY_PATH).filename());
  }
  ~LibraryWithoutModule() { std::filesystem::remove_all(directory_); }
  // The destructor deletes the directory, so a copy would remove it while the other object still
  // uses it.
  LibraryWithoutModule(const LibraryWithoutModule &) = delete;
  LibraryWithoutModule & operator=(const LibraryWithoutModule &) = delete;

  const std::filesystem::path & directory() const { return directory_; }

private:
  std::filesystem::path directory_;
};

TEST(JournalSinkFailure, MissingModuleIsNamedOnStandardErrorAndTheConsoleKeepsItsLines)
{
  const LibraryWithoutModule library;
  const char * inherited = std::getenv("LD_LIBRARY_PATH");
  // The copy's directory goes first so that it is found before the installed library, and the
  // inherited entries follow. The colon is added only if there is something to append, because the
  // loader takes an empty entry as the current directory.
  const std::string search_path =
    library.directory().string() + (inherited != nullptr ? std::string(":") + inherited : "");
  const ProbeRun run = RunProbe(
    {"journal", "no-module"}, {{"SPDLOG_STDOUT", "true"},
                               {"SPDLOG_SYSTEMD", "true"},
                               {"SPDLOG_LEVEL", "debug"},
                               {"LD_LIBRARY_PATH", search_path}});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> out = Lines(run.out);
  ASSERT_EQ(out.size(), 6u) << run.out;
  EXPECT_EQ(out[0], "  1 [DEBUG] no-module debug");
  // The state line lists the sinks really in use: the journal was asked for but is absent, and the
  // relay still follows the console.
  EXPECT_EQ(out[5].rfind("state sinks=console,rosout ", 0), 0u) << out[5];
  // dlerror() names the module and what is wrong with it.
  const std::string reason =
    "log facility: the journal sink cannot be loaded: " +
    (library.directory() / JOURNAL_SINK_MODULE_NAME).string() +
    ": cannot open shared object file: No such file or directory; lines do not go to the journal";
  const std::vector<std::string> err = Lines(run.err);
  // Looks for the line among the others, since the probe's call-site reports share standard error.
  EXPECT_NE(std::find(err.begin(), err.end(), reason), err.end()) << run.err;
}

}  // namespace

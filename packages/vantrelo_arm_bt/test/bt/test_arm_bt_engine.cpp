// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The engine: plug-ins found by path or library name, errors that name what was
// wrong, trees built on the caller's blackboard, and Groot2 monitoring.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <vantrelo_arm_bt/arm_bt_engine.hpp>

#include "bt_test_support.hpp"

namespace
{

using vantrelo_arm::bt::ArmBTEngine;

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv
{
public:
  ScopedEnv(const char * name, const std::string & value) : name_(name)
  {
    // The old value is copied before setenv, which may invalidate the pointer from getenv. A
    // variable that was not set leaves old_ empty, and that differs from one set to an empty
    // string: the destructor unsets the first and restores the second.
    if (const char * old = std::getenv(name)) {
      old_ = old;
    }
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv()
  {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, possibly while the original is still in use.
  ScopedEnv(const ScopedEnv &) = delete;
  ScopedEnv & operator=(const ScopedEnv &) = delete;

private:
  // Only the pointer is kept, so the name has to outlive the object, as a string literal does.
  const char * name_;
  std::optional<std::string> old_;
};

// A tree that only sample node types can build.
const char * const kStatusTree = R"(<root BTCPP_format="4" main_tree_to_execute="Main">
  <BehaviorTree ID="Main">
    <SetStatusCode name="done" code="102500200" status_code="{status_code}"/>
  </BehaviorTree>
</root>)";

// Runs the action and returns the text of the exception it throws. If nothing is thrown, the test
// is marked as failed and the result is empty; an exception not derived from std::exception passes
// through.
std::string ErrorOf(const std::function<void()> & action)
{
  try {
    action();
  } catch (const std::exception & e) {
    return e.what();
  }
  ADD_FAILURE() << "no error raised";
  return {};
}

// An empty part is found in every text, so a table row with an empty fault demands nothing beyond
// the file name.
bool Contains(const std::string & text, const std::string & part)
{
  return text.find(part) != std::string::npos;
}

TEST(ArmBTEngine, BuildsATreeFileAfreshOnTheCallersBlackboard)
{
  bt_test::TempDir trees;
  const std::string tree_file = trees.Write("status.xml", kStatusTree);
  ArmBTEngine engine({bt_test::kSampleNodesPath});
  auto blackboard = BT::Blackboard::create();
  // The task center retries the build until it works: every build starts afresh.
  for (int build = 0; build < 2; ++build) {
    // Set to a different code before each build, so the second round cannot pass on the value the
    // first one left behind.
    blackboard->set<int32_t>("status_code", 102500000);
    BT::Tree tree = engine.CreateTreeFromFile(tree_file, blackboard);
    testing::internal::CaptureStdout();
    EXPECT_EQ(tree.tickOnce(), BT::NodeStatus::SUCCESS);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(blackboard->get<int32_t>("status_code"), 102500200);
  }
}

TEST(ArmBTEngine, FindsPluginsByPathOrLibraryName)
{
  bt_test::TempDir prefix;
  // Gives the AMENT_PREFIX_PATH cases a prefix whose lib directory holds the plug-in, as a link to
  // the built library.
  std::filesystem::create_directories(prefix.path() + "/lib");
  std::filesystem::create_symlink(
    bt_test::kSampleNodesPath, prefix.path() + "/lib/libvantrelo_arm_sample_nodes.so");
  bt_test::TempDir trees;
  const std::string tree_file = trees.Write("status.xml", kStatusTree);

  struct Case
  {
    std::string name;
    std::string ld_library_path;
    std::string ament_prefix_path;
  };
  // One plug-in under several spellings: full path, bare name, with lib and .so, and with lib
  // alone. The /nonexistent entries come first, so a missing directory must not end the search,
  // and the trailing slash in the last case must not spoil the joined path.
  const Case cases[] = {
    {bt_test::kSampleNodesPath, "", ""},
    {"vantrelo_arm_sample_nodes", "/nonexistent:" + bt_test::kSampleNodesDir, ""},
    {"libvantrelo_arm_sample_nodes.so", bt_test::kSampleNodesDir, ""},
    {"libvantrelo_arm_sample_nodes", bt_test::kSampleNodesDir, ""},
    {"vantrelo_arm_sample_nodes", "", "/nonexistent:" + prefix.path()},
    {"vantrelo_arm_sample_nodes", "", prefix.path() + "/"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(
      c.name + " LD_LIBRARY_PATH=" + c.ld_library_path +
      " AMENT_PREFIX_PATH=" + c.ament_prefix_path);
    // Both variables are set in each case, even to nothing, so a value inherited from the shell
    // cannot supply the plug-in. The dynamic loader reads LD_LIBRARY_PATH when the program starts,
    // so a change made here can take effect only through a search the engine makes itself.
    ScopedEnv ld("LD_LIBRARY_PATH", c.ld_library_path);
    ScopedEnv ament("AMENT_PREFIX_PATH", c.ament_prefix_path);
    auto blackboard = BT::Blackboard::create();
    // An exception is recorded against the traced case instead of ending the test without saying
    // which lookup failed.
    try {
      ArmBTEngine engine({c.name});
      BT::Tree tree = engine.CreateTreeFromFile(tree_file, blackboard);
      testing::internal::CaptureStdout();
      EXPECT_EQ(tree.tickOnce(), BT::NodeStatus::SUCCESS);
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(blackboard->get<int32_t>("status_code"), 102500200);
    } catch (const std::exception & e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST(ArmBTEngine, NamesAPluginItCannotFindAndWhereItLooked)
{
  // The empty entry between the two colons must not show up in the list of searched places
  // expected below. The ament prefix is expected there with /lib added, the library path entries
  // as they stand.
  ScopedEnv ld("LD_LIBRARY_PATH", "/nonexistent/a::/nonexistent/b");
  ScopedEnv ament("AMENT_PREFIX_PATH", "/nonexistent/prefix");
  const std::string error = ErrorOf([] { ArmBTEngine engine({"no_such_plugin"}); });
  EXPECT_TRUE(Contains(error, "[no_such_plugin] not found")) << error;
  EXPECT_TRUE(Contains(error, "libno_such_plugin.so")) << error;
  EXPECT_TRUE(Contains(error, "/nonexistent/a, /nonexistent/b, /nonexistent/prefix/lib")) << error;
}

TEST(ArmBTEngine, NamesAPluginThatCannotBeLoadedAndWhy)
{
  bt_test::TempDir dir;
  // The file exists under a plausible name, so the failure comes from loading it, not from finding
  // it. The padding makes it longer than an ELF header, because glibc reports a shorter file as
  // too short and not as having an invalid header.
  const std::string text_file =
    dir.Write("libnot_a_library.so", std::string(200, '#') + "\nnot a shared library\n");
  struct Case
  {
    std::string name;
    std::string reason;
  };
  const Case cases[] = {
    {text_file, "invalid ELF header"},
    {dir.path() + "/libmissing.so", "No such file or directory"},
    // A real library, but no plug-in: it has no registration entry point.
    {bt_test::kCommonLibraryPath, "has no symbol [BT_RegisterNodesFromPlugin]"},
    // Listed twice: its node types are registered already.
    {bt_test::kSampleNodesPath, "cannot register its node types"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    const std::string error = ErrorOf([&] {
      // The working plug-in is listed first, so each case fails on the second entry. In the last
      // case this is what makes the same library appear twice.
      ArmBTEngine engine({bt_test::kSampleNodesPath, c.name});
    });
    EXPECT_TRUE(Contains(error, "[" + c.name + "]")) << error;
    EXPECT_TRUE(Contains(error, c.reason)) << error;
  }
}

TEST(ArmBTEngine, ErrorsOfATreeFileNameTheFileAndTheFault)
{
  bt_test::TempDir dir;
  struct Case
  {
    std::string file;
    std::string fault;
  };
  const Case cases[] = {
    {dir.Write(
       "unclosed.xml",
       "<root BTCPP_format=\"4\">\n  <BehaviorTree ID=\"Main\">\n"
       "    <SetStatusCode code=\"1\" status_code=\"{s}\"/>\n</root>\n"),
     ""},
    {dir.Write("unknown_node.xml", R"(<root BTCPP_format="4" main_tree_to_execute="Main">
  <BehaviorTree ID="Main"><NoSuchArmAction/></BehaviorTree>
</root>)"),
     "NoSuchArmAction"},
    {dir.path() + "/absent.xml", ""},
  };
  // One engine serves all the cases, so a failed build must not keep the next one from reporting
  // its own file.
  ArmBTEngine engine({bt_test::kSampleNodesPath});
  for (const auto & c : cases) {
    SCOPED_TRACE(c.file);
    const std::string error =
      ErrorOf([&] { engine.CreateTreeFromFile(c.file, BT::Blackboard::create()); });
    EXPECT_TRUE(Contains(error, c.file)) << error;
    EXPECT_TRUE(Contains(error, c.fault)) << error;
  }
}

// Ports for the monitoring tests: each publisher takes its port and the next.
constexpr unsigned kGrootPort = 21650;
// Four above kGrootPort, so the pairs 21650 and 21651, and 21654 and 21655, do not overlap.
constexpr unsigned kBusyPort = 21654;

TEST(ArmBTEngine, MonitoringOnAPortInUseIsALogicError)
{
  bt_test::TempDir trees;
  ArmBTEngine engine({bt_test::kSampleNodesPath});
  BT::Tree tree =
    engine.CreateTreeFromFile(trees.Write("status.xml", kStatusTree), BT::Blackboard::create());

  // An ASSERT, because the next check means nothing unless the first monitor really holds the
  // port.
  ASSERT_NO_THROW(engine.AddGrootMonitoring(tree, kGrootPort));
  EXPECT_THROW(engine.AddGrootMonitoring(tree, kGrootPort), BT::LogicError);

  // Taken by something that is no monitor of ours.
  const int socket_fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(socket_fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The socket API expects port and address in network byte order.
  address.sin_port = htons(kBusyPort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(socket_fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(socket_fd, 1), 0);
  // The call is made twice because ErrorOf yields the message but loses the exception's type,
  // which EXPECT_THROW then checks. The socket stays open across both calls to keep the port
  // taken.
  const std::string error = ErrorOf([&] { engine.AddGrootMonitoring(tree, kBusyPort); });
  EXPECT_THROW(engine.AddGrootMonitoring(tree, kBusyPort), BT::LogicError);
  EXPECT_TRUE(Contains(error, std::to_string(kBusyPort))) << error;
  ::close(socket_fd);
}

}  // namespace

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// DDS Security from ROS_SECURITY_* and --enclave: where the enclave is looked
// up, what Enforce and Permissive do when it is missing, the participant's
// security properties, and secured processes talking across the loopback
// while unsecured participants and enclaves of another CA hear nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loopback_capture.hpp"
#include "plain_cyclone.hpp"
#include "process_test_support/child_process.hpp"
#include "process_test_support/keystore.hpp"
#include "process_test_support/scoped_environment.hpp"
#include "rclcpp/dds/domain.hpp"
#include "rclcpp/dds/security.hpp"
#include "rclcpp/rclcpp.hpp"
#include "wait_until.hpp"
#include "wire_types.h"  // NOLINT(build/include_subdir): idlc writes it to the build folder

using namespace std::chrono_literals;
using rclcpp::dds::SecuritySetup;
using test_support::Keystore;
using test_support::ScopedEnvironment;

namespace
{

// These enclaves are plain test nodes: they may use every topic and service.
const std::vector<std::string> kEveryTopic{"--role", "all"};

// The variables for a process with security switched on. The override is listed as nullopt instead
// of being left out: ScopedEnvironment then unsets it, and a value inherited from the shell that
// runs the tests cannot redirect the enclave lookup.
std::map<std::string, std::optional<std::string>> secured(
  const std::string & keystore, const std::string & strategy = "Enforce")
{
  return {
    {"ROS_SECURITY_ENABLE", "true"},
    {"ROS_SECURITY_STRATEGY", strategy},
    {"ROS_SECURITY_KEYSTORE", keystore},
    {"ROS_SECURITY_ENCLAVE_OVERRIDE", std::nullopt}};
}

// Names the same four variables as secured(), so that a keystore or strategy inherited from the
// shell cannot leak into a process that is meant to run without security.
const std::map<std::string, std::optional<std::string>> unsecured = {
  {"ROS_SECURITY_ENABLE", std::nullopt},
  {"ROS_SECURITY_STRATEGY", std::nullopt},
  {"ROS_SECURITY_KEYSTORE", std::nullopt},
  {"ROS_SECURITY_ENCLAVE_OVERRIDE", std::nullopt}};

// A chat_peer started with the environment `env` (the test's own is kept).
std::unique_ptr<test_support::ChildProcess> chat_peer(
  const std::map<std::string, std::optional<std::string>> & env,
  const std::vector<std::string> & args)
{
  // The variables are changed in this process and the child inherits them when it starts. The
  // return value is built before `scope` is destroyed, so the child starts with `env` in force and
  // the test gets its own environment back afterwards.
  ScopedEnvironment scope(env);
  return std::make_unique<test_support::ChildProcess>(RCLCPP_TEST_CHAT_PEER, args);
}

std::string unique_text(const std::string & what)
{
  // The pid keeps test processes running side by side apart, and the clock count keeps calls
  // within one process apart. A listener's "heard" line can then only come from the talker of this
  // very test.
  return what + "-" + std::to_string(::getpid()) + "-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Runs one context init with `args` and returns the error's full text, or "" when init succeeds;
// comparing with "" therefore asserts success. An exception that is not an RCLError escapes and
// fails the test.
std::string init_error(const std::vector<std::string> & args = {})
{
  // The first entry stands for the program name, so the arguments start at index 1. The pointers
  // refer into `args`, which outlives the init call.
  std::vector<const char *> argv{"test"};
  for (const auto & a : args) {
    argv.push_back(a.c_str());
  }
  // A context of its own lets each call start from scratch and leaves the process-wide default
  // context alone.
  auto context = std::make_shared<rclcpp::Context>();
  try {
    context->init(static_cast<int>(argv.size()), argv.data());
  } catch (const rclcpp::exceptions::RCLError & e) {
    return e.what();
  }
  context->shutdown("test done");
  return "";
}

// The text before rcutils' ", at <file>:<line>".
std::string message_of(const std::string & what) { return what.substr(0, what.rfind(", at ")); }

}  // namespace

TEST(SecurityOptions, EnclaveDirectoryFollowsKeystoreEnclaveAndOverride)
{
  // The pid in the name keeps parallel runs from sharing, and at the end deleting, each other's
  // directories.
  const std::string ks = std::filesystem::temp_directory_path() /
                         ("rclcpp_security_lookup_" + std::to_string(::getpid()));
  // The directories stay empty: this test is about which directory is chosen, and the lookup does
  // not ask for the enclave's files.
  for (const char * dir : {"/enclaves/arm", "/enclaves/robot/arm", "/enclaves/tool"}) {
    std::filesystem::create_directories(ks + dir);
  }
  struct Case
  {
    std::string enclave;
    // nullopt leaves the variable unset and "" sets it to an empty text. The table expects the
    // same from both: the enclave name stays in force.
    std::optional<std::string> override_name;
    std::string expected;
  };
  // The override replaces the enclave name and is not appended to it: "/arm" with "/tool" gives
  // <keystore>/enclaves/tool. The root enclave "/" gives <keystore>/enclaves without a trailing
  // slash.
  const std::vector<Case> cases = {
    {"/", std::nullopt, ks + "/enclaves"},
    {"/arm", std::nullopt, ks + "/enclaves/arm"},
    {"/robot/arm", std::nullopt, ks + "/enclaves/robot/arm"},
    {"/arm", "/tool", ks + "/enclaves/tool"},
    {"/arm", "", ks + "/enclaves/arm"},
  };
  for (const auto & c : cases) {
    // Built anew for each case, so that the override of the case before does not carry over.
    auto env = secured(ks);
    env["ROS_SECURITY_ENCLAVE_OVERRIDE"] = c.override_name;
    ScopedEnvironment scope(env);
    const auto options = rclcpp::dds::security_options_from_environment(c.enclave);
    // Fatal, because the lines below dereference the optional.
    ASSERT_TRUE(options.has_value()) << c.enclave;
    EXPECT_EQ(options->secure_root, c.expected) << c.enclave;
    EXPECT_TRUE(options->enforce);
  }
  std::filesystem::remove_all(ks);
}

TEST(SecurityOptions, OnlyTheExactValuesTrueAndEnforceCount)
{
  Keystore keystore({"/arm"}, kEveryTopic);
  // Security that is off is no error: the optional holds a value, but its secure_root is empty.
  // The keystore does contain /arm, so the empty root can only come from the value of
  // ROS_SECURITY_ENABLE.
  for (const char * enable : {"True", "1", "yes", ""}) {
    auto env = secured(keystore.path());
    env["ROS_SECURITY_ENABLE"] = enable;
    ScopedEnvironment scope(env);
    const auto options = rclcpp::dds::security_options_from_environment("/arm");
    ASSERT_TRUE(options.has_value());
    EXPECT_TRUE(options->secure_root.empty()) << "ROS_SECURITY_ENABLE=" << enable;
    EXPECT_FALSE(options->enforce);
  }
  // A strategy other than the exact "Enforce" only turns enforcement off. Security itself stays
  // on, so the enclave that exists is still found and used.
  for (const char * strategy : {"enforce", "Permissive", "ENFORCE", ""}) {
    ScopedEnvironment scope(secured(keystore.path(), strategy));
    const auto options = rclcpp::dds::security_options_from_environment("/arm");
    ASSERT_TRUE(options.has_value());
    EXPECT_FALSE(options->enforce) << "ROS_SECURITY_STRATEGY=" << strategy;
    EXPECT_EQ(options->secure_root, keystore.path() + "/enclaves/arm");
  }
}

TEST(SecurityOptions, EnforceFailsInitWithRclsTextWhenTheEnclaveIsMissing)
{
  Keystore keystore({"/arm"}, kEveryTopic);
  {
    // Both calls run in the same environment and differ only in the enclave name. The second one
    // succeeding shows that the first failed because of the missing directory and not because of
    // the keystore.
    ScopedEnvironment scope(secured(keystore.path()));
    EXPECT_EQ(
      message_of(init_error({"--ros-args", "--enclave", "/missing"})),
      "failed to initialize rcl: SECURITY ERROR: directory '" + keystore.path() +
        "/enclaves/missing' does not exist.");
    EXPECT_EQ(init_error({"--ros-args", "--enclave", "/arm"}), "");
  }
  {
    // No enclave is passed here, as init fails on the unset keystore before a directory could be
    // named in the message.
    auto env = secured(keystore.path());
    env["ROS_SECURITY_KEYSTORE"] = std::nullopt;
    ScopedEnvironment scope(env);
    EXPECT_EQ(
      message_of(init_error()),
      "failed to initialize rcl: SECURITY ERROR: ROS_SECURITY_ENABLE is 'true' but "
      "ROS_SECURITY_KEYSTORE is not set");
  }
  {
    // The same missing enclave as in the first block, now tolerated: under Permissive init
    // succeeds.
    ScopedEnvironment scope(secured(keystore.path(), "Permissive"));
    EXPECT_EQ(init_error({"--ros-args", "--enclave", "/missing"}), "");
  }
}

TEST(SecurityOptions, InvalidEnclaveNamesFailInitAsInRcl)
{
  // The names are checked even with security off, where no enclave directory is needed.
  ScopedEnvironment scope(unsecured);
  // The index in the message counts characters from 0: "arm" fails at 0, where the '/' is missing,
  // and "/../arm" at 1, its first dot.
  EXPECT_EQ(
    message_of(init_error({"--ros-args", "--enclave", "arm"})),
    "failed to initialize rcl: Enclave name is not valid: 'context name must be absolute, it must "
    "lead with a '/''. Invalid index: 0");
  EXPECT_EQ(
    message_of(init_error({"--ros-args", "--enclave", "/../arm"})),
    "failed to initialize rcl: Enclave name is not valid: 'context name must not contain "
    "characters other than alphanumerics, '_', or '/''. Invalid index: 1");
}

TEST(SecurityOptions, ParticipantPropertiesNameTheEnclaveFilesAndCyclonesPlugins)
{
  Keystore keystore({"/arm"}, kEveryTopic);
  const std::string root = keystore.path() + "/enclaves/arm";
  // The fields are `enforce` and `secure_root`, in that order. They are filled in by hand, so this
  // test does not depend on the environment.
  rclcpp::dds::SecurityOptions options{true, root};
  // dds_qget_prop hands out a copy that the caller has to free, so the text is moved into a
  // std::string first. For a property that is not set the pointer stays null, which dds_free
  // accepts.
  auto property = [](dds_qos_t * qos, const char * name) {
    char * value = nullptr;
    std::string text = dds_qget_prop(qos, name, &value) ? value : "<unset>";
    dds_free(value);
    return text;
  };

  dds_qos_t * qos = dds_create_qos();
  ASSERT_EQ(rclcpp::dds::configure_qos_for_security(qos, options), SecuritySetup::secured);
  // The last entry expects no revocation list property, because the keystore has no crl.pem at
  // this point. The other files are required, this one is optional.
  const std::map<std::string, std::string> expected = {
    {"dds.sec.auth.identity_ca", "file:" + root + "/identity_ca.cert.pem"},
    {"dds.sec.auth.identity_certificate", "file:" + root + "/cert.pem"},
    {"dds.sec.auth.private_key", "file:" + root + "/key.pem"},
    {"dds.sec.access.permissions_ca", "file:" + root + "/permissions_ca.cert.pem"},
    {"dds.sec.access.governance", "file:" + root + "/governance.p7s"},
    {"dds.sec.access.permissions", "file:" + root + "/permissions.p7s"},
    {"dds.sec.auth.library.path", "dds_security_auth"},
    {"dds.sec.auth.library.init", "init_authentication"},
    {"dds.sec.auth.library.finalize", "finalize_authentication"},
    {"dds.sec.crypto.library.path", "dds_security_crypto"},
    {"dds.sec.crypto.library.init", "init_crypto"},
    {"dds.sec.crypto.library.finalize", "finalize_crypto"},
    {"dds.sec.access.library.path", "dds_security_ac"},
    {"dds.sec.access.library.init", "init_access_control"},
    {"dds.sec.access.library.finalize", "finalize_access_control"},
    {"org.eclipse.cyclonedds.sec.auth.crl", "<unset>"},
  };
  for (const auto & [name, value] : expected) {
    EXPECT_EQ(property(qos, name.c_str()), value) << name;
  }
  dds_delete_qos(qos);

  // An empty file is enough to make the property appear: configure_qos_for_security goes by the
  // file being there, not by what it holds.
  std::ofstream(root + "/crl.pem") << "";
  // A new QoS for each call, since properties set by the call before would otherwise still be in
  // it and could hide one that was not set.
  qos = dds_create_qos();
  ASSERT_EQ(rclcpp::dds::configure_qos_for_security(qos, options), SecuritySetup::secured);
  EXPECT_EQ(property(qos, "org.eclipse.cyclonedds.sec.auth.crl"), "file:" + root + "/crl.pem");
  dds_delete_qos(qos);

  // This step comes last because the enclave is of no use for a successful setup once its key is
  // gone.
  std::filesystem::remove(root + "/key.pem");
  qos = dds_create_qos();
  // Clears what earlier calls may have left in the thread's error state, so that the text read
  // below belongs to this call.
  rcutils_reset_error();
  // Even with `enforce` set, the function reports `unsecured` and leaves the reason in the error
  // state instead of throwing. The next test shows the refusal, which comes when a node is
  // created.
  EXPECT_EQ(rclcpp::dds::configure_qos_for_security(qos, options), SecuritySetup::unsecured);
  EXPECT_EQ(
    message_of(rcutils_get_error_string().str),
    "could not find all security files in '" + root + "': missing key.pem.");
  dds_delete_qos(qos);
}

TEST(SecurityOptions, EnforceRefusesTheNodeWhenAnEnclaveFileIsMissing)
{
  Keystore keystore({"/arm"}, kEveryTopic);
  // Only a file is removed and the enclave's directory stays. Context init below therefore
  // succeeds, and the gap is noticed when the node is created.
  std::filesystem::remove(keystore.path() + "/enclaves/arm/permissions.p7s");
  ScopedEnvironment scope(secured(keystore.path()));
  const char * argv[] = {"test", "--ros-args", "--enclave", "/arm"};
  auto context = std::make_shared<rclcpp::Context>();
  // Outside the try block on purpose of the check: an error thrown here would be the wrong one and
  // fails the test as an uncaught exception.
  context->init(4, argv);
  try {
    rclcpp::Node node("secured", rclcpp::NodeOptions().context(context));
    ADD_FAILURE() << "the node was created without its permissions";
  } catch (const rclcpp::exceptions::RCLError & e) {
    EXPECT_EQ(
      message_of(e.what()),
      "failed to initialize rcl node: could not find all security files in '" + keystore.path() +
        "/enclaves/arm': missing permissions.p7s.");
  }
  context->shutdown("test done");
}

// Cyclone's plug-in starts a participant whose key is another identity's, and only its peers
// notice (their handshakes fail): the files are refused at start-up instead, whatever the
// strategy, as an invalid certificate is.
TEST(SecurityOptions, AKeyThatIsNotTheCertificatesRefusesTheNode)
{
  // Two enclaves of one keystore supply a well-formed private key that simply belongs to another
  // certificate, so parsing the file alone would not reveal the mismatch.
  Keystore keystore({"/arm", "/other"}, kEveryTopic);
  const std::string root = keystore.path() + "/enclaves/arm";
  // key.pem already exists in the enclave, and without overwrite_existing copy_file would report
  // an error instead of replacing it.
  std::filesystem::copy_file(
    keystore.path() + "/enclaves/other/key.pem", root + "/key.pem",
    std::filesystem::copy_options::overwrite_existing);
  // Permissive tolerates a missing enclave, but not files that contradict each other: both
  // strategies must give the same refusal.
  for (const std::string strategy : {"Enforce", "Permissive"}) {
    ScopedEnvironment scope(secured(keystore.path(), strategy));
    const char * argv[] = {"test", "--ros-args", "--enclave", "/arm"};
    auto context = std::make_shared<rclcpp::Context>();
    context->init(4, argv);
    try {
      rclcpp::Node node("secured", rclcpp::NodeOptions().context(context));
      ADD_FAILURE() << strategy << ": the node was created with another identity's key";
    } catch (const rclcpp::exceptions::RCLError & e) {
      EXPECT_EQ(
        message_of(e.what()), "failed to initialize rcl node: the security files in '" + root +
                                "' do not go together: key.pem is not the private key of "
                                "cert.pem.")
        << strategy;
    }
    context->shutdown("test done");
  }
}

// Runs talkers and listeners as separate chat_peer processes on one topic. A process given a topic
// and a text talks, one given only the topic listens; each prints "ready" once it is up, and a
// listener prints "heard <text>" for what arrives. Tests choose security per process through the
// environment they pass.
class SecuredChat : public ::testing::Test
{
protected:
  static std::vector<std::string> enclave(const std::string & name)
  {
    return {"--ros-args", "--enclave", name};
  }
  // A talker with `text` and its enclave, and the line a listener prints for it.
  // Unique on this machine: other tests' traffic on lo must not look like ours.
  const std::string topic_ = "/chat_" + std::to_string(::getpid());

  // Returns once the talker has printed "ready", or after 20 s with a recorded failure. The check
  // is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
  std::unique_ptr<test_support::ChildProcess> talker(
    const std::map<std::string, std::optional<std::string>> & env, const std::string & text)
  {
    std::vector<std::string> args{topic_, text};
    // Kept in a variable because begin() and end() must come from the same vector; two calls of
    // enclave() would give iterators into two different ones.
    const auto e = enclave("/talker");
    args.insert(args.end(), e.begin(), e.end());
    auto process = chat_peer(env, args);
    EXPECT_TRUE(process->WaitForLineContaining("ready", 20s));
    return process;
  }
  // Like talker(), but without a text, and with a free choice of enclave. Unsecured listeners get
  // an enclave name too; with security off it needs no directory.
  std::unique_ptr<test_support::ChildProcess> listener(
    const std::map<std::string, std::optional<std::string>> & env, const std::string & name)
  {
    std::vector<std::string> args{topic_};
    const auto e = enclave(name);
    args.insert(args.end(), e.begin(), e.end());
    auto process = chat_peer(env, args);
    EXPECT_TRUE(process->WaitForLineContaining("ready", 20s));
    return process;
  }
};

TEST_F(SecuredChat, EnclavesOfOneKeystoreTalkAndStrangersHearNothing)
{
  Keystore keystore({"/talker", "/listener"}, kEveryTopic);
  // The same enclave name from a separate keystore, so that the certificate authority is the only
  // thing that sets the stranger apart from the friend.
  Keystore other_ca({"/listener"}, kEveryTopic);
  const std::string text = unique_text("secret");

  auto talker_process = talker(secured(keystore.path()), text);
  auto friend_process = listener(secured(keystore.path()), "/listener");
  auto stranger = listener(secured(other_ca.path()), "/listener");
  auto unsecured_node = listener(unsecured, "/listener");
  // Acquired before the plain participant and, as locals are destroyed in reverse order, released
  // after it.
  auto domain = rclcpp::dds::Domain::acquire(rclcpp::dds::domain_id_from_environment());
  rclcpp_test::PlainParticipant plain;
  const dds_entity_t plain_reader = plain.reader(&std_msgs_msg_dds__String__desc, "rt" + topic_);

  // The positive check comes first: had the talker sent nothing at all, the three negative checks
  // below would pass without proving anything.
  EXPECT_TRUE(friend_process->WaitForLine(rclcpp_test::line_is("heard " + text), 20s))
    << "a listener with an enclave of the same keystore heard nothing";
  // The friend heard the talker: discovery is done, and strangers have had
  // their chance. Give them a little longer still.
  EXPECT_FALSE(stranger->WaitForLine(rclcpp_test::line_is("heard " + text), 3s))
    << "an enclave signed by another CA was accepted";
  EXPECT_FALSE(unsecured_node->WaitForLine(rclcpp_test::line_is("heard " + text), 1s))
    << "an unsecured node heard the secured talker";
  // Zero-initialised, so that `data` is null when nothing is taken; the failure message tests for
  // that before printing it.
  std_msgs_msg_dds__String_ sample{};
  EXPECT_FALSE(rclcpp_test::PlainParticipant::take(plain_reader, &sample, 1s))
    << "a plain Cyclone reader got a sample: " << (sample.data ? sample.data : "");
}

TEST_F(SecuredChat, PermissiveWithoutEnclaveTalksUnsecured)
{
  // Only the talker has an enclave here, which leaves "/not_in_keystore" to run into the
  // Permissive fallback.
  Keystore keystore({"/talker"}, kEveryTopic);
  const std::string text = unique_text("open");
  auto talker_process = talker(secured(keystore.path(), "Permissive"), text);
  auto permissive_listener = listener(secured(keystore.path(), "Permissive"), "/not_in_keystore");
  auto unsecured_node = listener(unsecured, "/listener");
  // The talker's enclave exists, so it is secured; only the listener without
  // one runs unsecured, and so only the unsecured node hears nothing from it.
  auto plain_talker = chat_peer(unsecured, {topic_, text + "-plain"});
  ASSERT_TRUE(plain_talker->WaitForLineContaining("ready", 20s));
  EXPECT_TRUE(
    permissive_listener->WaitForLine(rclcpp_test::line_is("heard " + text + "-plain"), 20s))
    << "the permissive node without an enclave did not talk unsecured";
  // Checked after the plain line has arrived, when the listener is known to be receiving. Its line
  // for the plain talker ends in "-plain" and does not match here, since line_is compares whole
  // lines.
  EXPECT_FALSE(permissive_listener->WaitForLine(rclcpp_test::line_is("heard " + text), 2s))
    << "an unsecured node heard a secured one";
}

// One governance setting and what it should do to the payload on the wire.
struct GovernanceCase
{
  // Passed to the keystore as the value of --protect, and also used as the test's name suffix.
  const char * protect;
  bool data_in_the_clear;
};

class GovernanceProtection : public SecuredChat,
                             public ::testing::WithParamInterface<GovernanceCase>
{
};

TEST_P(GovernanceProtection, DataIsEncryptedOnTheWireOnlyWhenGovernanceSaysSo)
{
  // Opened before the keystore's processes start, so that their discovery traffic is captured
  // along with the data.
  rclcpp_test::LoopbackCapture capture;
  if (!capture.available()) {
    GTEST_SKIP() << "no raw socket on lo (needs CAP_NET_RAW)";
  }
  Keystore keystore({"/talker", "/listener"}, {"--role", "all", "--protect", GetParam().protect});
  const std::string text = unique_text("payload");
  auto talker_process = talker(secured(keystore.path()), text);
  auto friend_process = listener(secured(keystore.path()), "/listener");
  // Fatal, because a payload that was never delivered would also be missing from the capture and
  // would look like an encrypted one.
  ASSERT_TRUE(friend_process->WaitForLine(rclcpp_test::line_is("heard " + text), 20s));
  // Leaves the capture time to take in the last packets before it is searched.
  std::this_thread::sleep_for(300ms);
  // The "discovery" case must find the text in the capture. That also proves the capture sees this
  // traffic, without which not finding it in the "everything" case would mean little.
  EXPECT_EQ(capture.saw(text), GetParam().data_in_the_clear)
    << "governance '" << GetParam().protect << "', " << capture.size() << " bytes captured";
  // Discovery is encrypted in both: the topic's name never shows.
  EXPECT_FALSE(capture.saw("rt" + topic_));
}

// The suffix comes from `protect`, so its values must be unique and, as gtest requires of test
// names, consist of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
  ProtectKinds, GovernanceProtection,
  ::testing::Values(GovernanceCase{"everything", false}, GovernanceCase{"discovery", true}),
  [](const auto & info) { return std::string(info.param.protect); });

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The --ros-args parser: value typing, parameter files, remap and log-level rules, and the
// errors a bad command line gets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "rclcpp/arguments/arguments.hpp"
#include "rclcpp/exceptions.hpp"
#include "rcutils/error_handling.h"
#include "rcutils/logging.h"

using rclcpp::ParameterType;
using rclcpp::ParameterValue;
using rclcpp::detail::Arguments;
using rclcpp::detail::parse_arguments;

namespace
{

// Returns an AssertionResult instead of a bool so that a failing EXPECT_TRUE prints both texts. A
// text shorter than the prefix does not match, because compare() then looks at the shorter part
// only and finds it unequal.
testing::AssertionResult starts_with(const std::string & text, const std::string & prefix)
{
  if (text.compare(0, prefix.size(), prefix) == 0) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "'" << text << "' does not start with '" << prefix << "'";
}

// Like starts_with, for a part whose position in the text is not fixed.
testing::AssertionResult contains(const std::string & text, const std::string & part)
{
  if (text.find(part) != std::string::npos) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "'" << text << "' does not contain '" << part << "'";
}

// Puts a program name in front, which the parser keeps as the first of the unparsed arguments. The
// second argument of parse_arguments is the text that opens the error messages expected below.
Arguments parse(const std::vector<std::string> & args)
{
  std::vector<std::string> argv{"prog"};
  argv.insert(argv.end(), args.begin(), args.end());
  return parse_arguments(argv, "failed to initialize rcl");
}

// The value the only -p rule of a command line set.
ParameterValue value_of_rule(const std::string & rule)
{
  const Arguments arguments = parse({"--ros-args", "-p", rule});
  const auto & nodes = arguments.parameter_overrides.nodes();
  // Guards the indexing below. The value returned on failure has no type, just as "[]" gives, but
  // the recorded failure still fails the test.
  if (nodes.size() != 1 || nodes[0].parameters.size() != 1) {
    ADD_FAILURE() << "rule " << rule << " did not give one parameter";
    return ParameterValue();
  }
  return nodes[0].parameters[0].second;
}

// Returns the text of the error that `args` must cause. If parsing succeeds, that is recorded as a
// failure and "" is returned, so callers need no check of their own; exceptions of other types
// escape to gtest.
std::string init_error_of(const std::vector<std::string> & args)
{
  try {
    parse(args);
  } catch (const rclcpp::exceptions::RCLInvalidROSArgsError & error) {
    return error.what();
  }
  ADD_FAILURE() << "no RCLInvalidROSArgsError";
  return "";
}

// Gives each test a directory of its own under /tmp and removes it afterwards. Tests create their
// files through write(), which is also how TearDown knows what to delete.
class ParameterFile : public testing::Test
{
protected:
  void SetUp() override
  {
    // A writable array, not a pointer to a literal, because mkdtemp replaces the six X characters
    // in place. The final name is therefore copied only after the call.
    char pattern[] = "/tmp/params_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }

  void TearDown() override
  {
    // The files go first, as rmdir removes only an empty directory. A file created there without
    // write() would keep the directory in place.
    for (const std::string & file : files_) {
      std::remove(file.c_str());
    }
    rmdir(directory_.c_str());
  }

  // Stores `contents` in a new file and returns its path. The number of files so far makes the
  // name, p0.yaml and then p1.yaml, so one test can pass several files.
  std::string write(const std::string & contents)
  {
    const std::string path = directory_ + "/p" + std::to_string(files_.size()) + ".yaml";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the parser opens it.
    std::ofstream(path) << contents;
    files_.push_back(path);
    return path;
  }

  // The parameters of each node pattern of a file, as "pattern:name=value" lines.
  std::vector<std::string> entries_of(const std::string & contents)
  {
    const Arguments arguments = parse({"--ros-args", "--params-file", write(contents)});
    std::vector<std::string> entries;
    // Both loops keep the parser's order, so comparing the result with a list checks the order of
    // nodes and parameters as well as their values.
    for (const auto & node : arguments.parameter_overrides.nodes()) {
      for (const auto & parameter : node.parameters) {
        entries.push_back(
          node.node_pattern + ":" + parameter.first + "=" + rclcpp::to_string(parameter.second));
      }
    }
    return entries;
  }

  std::string directory_;
  std::vector<std::string> files_;
};

}  // namespace

TEST(RuleValueTyping, ScalarsAreTypedLikeRcl)
{
  struct Case
  {
    const char * text;
    ParameterValue expected;
  };
  // The groups show the order of the attempts: boolean words, then integers with C prefixes
  // ("0x1F" is 31, "010" is octal 8), then floating point ("1e3" is 1000.0), and what remains is a
  // string. Quotes skip all of this, so '010' stays the text "010". "null" and "~" are plain
  // strings too, and a list takes the type of its elements.
  const std::vector<Case> cases = {
    {"true", ParameterValue(true)},
    {"True", ParameterValue(true)},
    {"TRUE", ParameterValue(true)},
    {"yes", ParameterValue(true)},
    {"on", ParameterValue(true)},
    {"y", ParameterValue(true)},
    {"Y", ParameterValue(true)},
    {"false", ParameterValue(false)},
    {"off", ParameterValue(false)},
    {"No", ParameterValue(false)},
    {"n", ParameterValue(false)},
    {"0x1F", ParameterValue(int64_t{31})},
    {"010", ParameterValue(int64_t{8})},
    {"-5", ParameterValue(int64_t{-5})},
    {"+7", ParameterValue(int64_t{7})},
    {"0", ParameterValue(int64_t{0})},
    {"1e3", ParameterValue(1000.0)},
    {"2.5", ParameterValue(2.5)},
    {"-0.25", ParameterValue(-0.25)},
    // strtoll stops at the 8 of an octal-looking "08"; strtod reads it whole.
    {"08", ParameterValue(8.0)},
    {".inf", ParameterValue(INFINITY)},
    {"-.inf", ParameterValue(-INFINITY)},
    {"+.INF", ParameterValue(INFINITY)},
    {"word", ParameterValue("word")},
    {"two words", ParameterValue("two words")},
    {"/vantrelo_arm/topic", ParameterValue("/vantrelo_arm/topic")},
    {"'quoted 1'", ParameterValue("quoted 1")},
    {"\"true\"", ParameterValue("true")},
    {"'010'", ParameterValue("010")},
    {"null", ParameterValue("null")},
    {"~", ParameterValue("~")},
    {"[1, 2]", ParameterValue(std::vector<int64_t>{1, 2})},
    {"[a, b]", ParameterValue(std::vector<std::string>{"a", "b"})},
    {"[1.0, 2.5]", ParameterValue(std::vector<double>{1.0, 2.5})},
    {"[true, off]", ParameterValue(std::vector<bool>{true, false})},
    {"['1', '2']", ParameterValue(std::vector<std::string>{"1", "2"})},
  };
  // Each text becomes the value of a rule such as "x:=0x1F". EXPECT lets the remaining cases run
  // after one has failed.
  for (const Case & c : cases) {
    EXPECT_EQ(value_of_rule(std::string("x:=") + c.text), c.expected) << c.text;
  }
  // Tested apart from the table, because NaN compares unequal even to itself. The type is asserted
  // first, since get<double>() throws for a value of another type.
  const ParameterValue nan = value_of_rule("x:=.nan");
  ASSERT_EQ(nan.get_type(), ParameterType::PARAMETER_DOUBLE);
  EXPECT_TRUE(std::isnan(nan.get<double>()));
}

TEST(RuleValueTyping, MixedSequenceIsRejectedNamingTheOffendingType)
{
  // The first element makes this a sequence of integers, so the message names 'double', the type
  // of 2.5. An integer is not widened to fit.
  const std::string error = init_error_of({"--ros-args", "-p", "x:=[1, 2.5]"});
  EXPECT_TRUE(starts_with(
    error,
    "failed to initialize rcl: Couldn't parse parameter override rule: "
    "'-p x:=[1, 2.5]'. Error: Sequence should be of same type. Value type 'double' do not "
    "belong"));
}

TEST(RuleValueTyping, EmptySequenceHasNoType)
{
  // The parameter itself is recorded, or value_of_rule would report a failure; it only has no
  // type, as there is no element to take one from.
  EXPECT_EQ(value_of_rule("x:=[]").get_type(), ParameterType::PARAMETER_NOT_SET);
}

TEST(ParameterRules, NodePrefixAndLaterRulesOverrideInPlace)
{
  const Arguments arguments =
    parse({"--ros-args", "-p", "a:=1", "-p", "talker:b:=2", "-p", "a:=3", "-p", "ns.deep/name:=x"});
  const auto & nodes = arguments.parameter_overrides.nodes();
  // The sizes are asserted with the fatal form before the elements are indexed.
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].node_pattern, "/**");
  ASSERT_EQ(nodes[0].parameters.size(), 2u);
  EXPECT_EQ(nodes[0].parameters[0].first, "a");
  EXPECT_EQ(nodes[0].parameters[0].second, ParameterValue(int64_t{3}));
  EXPECT_EQ(nodes[0].parameters[1].first, "ns.deep/name");
  EXPECT_EQ(nodes[1].node_pattern, "talker");
  EXPECT_EQ(nodes[1].parameters[0].first, "b");
}

TEST(CommandLine, OnlyArgumentsInsideRosArgsSectionsAreRosArguments)
{
  // "--" ends the first section, so "user_arg" belongs to the user, and the next "--ros-args"
  // opens another one. The third appears while that section is still open and changes nothing.
  const Arguments arguments = parse(
    {"-p", "outside:=1", "--ros-args", "-p", "a:=1", "--", "user_arg", "--ros-args", "-r",
     "__node:=renamed", "--ros-args", "--log-level", "debug"});
  // The program name and the arguments outside the sections are left in their order; the section
  // markers themselves are dropped. The first "-p" is no flag here, so "outside:=1" sets no
  // parameter.
  EXPECT_EQ(
    arguments.unparsed_args, (std::vector<std::string>{"prog", "-p", "outside:=1", "user_arg"}));
  ASSERT_EQ(arguments.parameter_overrides.nodes().size(), 1u);
  EXPECT_EQ(arguments.parameter_overrides.nodes()[0].parameters.size(), 1u);
  ASSERT_EQ(arguments.remap_rules.size(), 1u);
  EXPECT_EQ(arguments.remap_rules[0].type, rclcpp::detail::kNodeNameRemap);
  EXPECT_EQ(arguments.remap_rules[0].replacement, "renamed");
  EXPECT_EQ(arguments.default_log_level, RCUTILS_LOG_SEVERITY_DEBUG);
}

TEST(CommandLine, BareRemapRuleOutsideRosArgsStillRemapsAsInHumble)
{
  // "a:=1" has the shape of a rule but is left alone: a ROS name cannot start with a digit, so "1"
  // is no valid replacement.
  const Arguments arguments = parse({"chatter:=other", "not_a_rule", "a:=1"});
  ASSERT_EQ(arguments.remap_rules.size(), 1u);
  EXPECT_EQ(arguments.remap_rules[0].match, "chatter");
  EXPECT_EQ(arguments.remap_rules[0].replacement, "other");
  EXPECT_EQ(arguments.unparsed_args, (std::vector<std::string>{"prog", "not_a_rule", "a:=1"}));
}

TEST(CommandLine, RemoveRosArgumentsKeepsProgramAndUserArguments)
{
  // Seven entries, matching the count passed below. "--" closes the section and disappears with
  // it, and the "-p" after it is an ordinary user argument that has to survive.
  const char * argv[] = {"prog", "--ros-args", "-r", "a:=b", "--", "--user", "-p"};
  EXPECT_EQ(
    rclcpp::detail::remove_ros_arguments(7, argv),
    (std::vector<std::string>{"prog", "--user", "-p"}));
}

TEST(CommandLine, RemapRuleForms)
{
  const Arguments arguments = parse(
    {"--ros-args", "-r", "__ns:=/arm", "-r", "__name:=n2", "-r", "talker:chatter:=/other", "-r",
     "rostopic://~/a:=b", "-r", "rosservice:///srv:=srv2"});
  const auto & rules = arguments.remap_rules;
  ASSERT_EQ(rules.size(), 5u);
  EXPECT_EQ(rules[0].type, rclcpp::detail::kNamespaceRemap);
  EXPECT_EQ(rules[0].replacement, "/arm");
  EXPECT_EQ(rules[1].type, rclcpp::detail::kNodeNameRemap);
  EXPECT_EQ(rules[2].node_name, "talker");
  EXPECT_EQ(rules[2].match, "chatter");
  EXPECT_EQ(rules[2].replacement, "/other");
  // The types are bit flags: a rule without a URL scheme applies to topics and services alike and
  // carries both bits.
  EXPECT_EQ(rules[2].type, rclcpp::detail::kTopicRemap | rclcpp::detail::kServiceRemap);
  EXPECT_EQ(rules[3].type, rclcpp::detail::kTopicRemap);
  EXPECT_EQ(rules[3].match, "~/a");
  EXPECT_EQ(rules[4].type, rclcpp::detail::kServiceRemap);
  EXPECT_EQ(rules[4].match, "/srv");
}

TEST(CommandLine, LogLevelsAreCaseInsensitiveAndPerLogger)
{
  // The two levels for "rclcpp" leave a single entry with the later one, error. The plain "WARN"
  // sets the default level and does not touch the entries of named loggers.
  const Arguments arguments = parse(
    {"--ros-args", "--log-level", "WARN", "--log-level", "rclcpp:=Debug", "--log-level",
     "rclcpp:=error", "--disable-stdout-logs", "--enable-rosout-logs",
     "--disable-external-lib-logs", "-e", "/enclave", "--log-config-file", "log.cfg"});
  EXPECT_EQ(arguments.default_log_level, RCUTILS_LOG_SEVERITY_WARN);
  ASSERT_EQ(arguments.logger_levels.size(), 1u);
  EXPECT_EQ(arguments.logger_levels[0].logger_name, "rclcpp");
  EXPECT_EQ(arguments.logger_levels[0].severity, RCUTILS_LOG_SEVERITY_ERROR);
  EXPECT_TRUE(arguments.log_stdout_disabled);
  EXPECT_FALSE(arguments.log_rosout_disabled);
  EXPECT_TRUE(arguments.log_ext_lib_disabled);
  EXPECT_EQ(arguments.enclave, "/enclave");
  EXPECT_EQ(arguments.external_log_config_file, "log.cfg");
}

TEST(CommandLine, BadArgumentsFailWithRclMessages)
{
  struct Case
  {
    std::vector<std::string> args;
    // The start of the expected text. Messages end in a source location, and where an entry stops
    // at "Error: " the reason after it is left open.
    const char * message;
  };
  // Two kinds of mistakes: a flag at the end with nothing after it, and a flag whose value cannot
  // be parsed. The second kind quotes the flag as it was typed, "--param" as well as "-p",
  // followed by the value.
  const std::vector<Case> cases = {
    {{"--ros-args", "-p"},
     "failed to initialize rcl: Couldn't parse trailing -p flag. No parameter override rule "
     "found."},
    {{"--ros-args", "-p", "x"},
     "failed to initialize rcl: Couldn't parse parameter override rule: '-p x'. Error: "},
    {{"--ros-args", "--param", "x:="},
     "failed to initialize rcl: Couldn't parse parameter override rule: '--param x:='. Error: "
     "No value at line 1"},
    {{"--ros-args", "-p", "1x:=2"},
     "failed to initialize rcl: Couldn't parse parameter override rule: '-p 1x:=2'. Error: "},
    {{"--ros-args", "-r"},
     "failed to initialize rcl: Couldn't parse trailing -r flag. No remap rule found."},
    {{"--ros-args", "-r", "a:b"},
     "failed to initialize rcl: Couldn't parse remap rule: '-r a:b'. Error: "},
    {{"--ros-args", "-r", "__ns:=relative"},
     "failed to initialize rcl: Couldn't parse remap rule: '-r __ns:=relative'. Error: "},
    {{"--ros-args", "-r", "/a/*:=b"},
     "failed to initialize rcl: Couldn't parse remap rule: '-r /a/*:=b'. Error: "
     "Wildcard '*' is not implemented"},
    {{"--ros-args", "--params-file"},
     "failed to initialize rcl: Couldn't parse trailing --params-file flag. No file path "
     "provided."},
    {{"--ros-args", "--params-file", "/nonexistent/params.yaml"},
     "failed to initialize rcl: Couldn't parse params file: '--params-file "
     "/nonexistent/params.yaml'. Error: Error opening YAML file, at ./src/rclcpp/arguments/"},
    {{"--ros-args", "--log-level"},
     "failed to initialize rcl: Couldn't parse trailing log level flag: '--log-level'. "
     "No log level provided."},
    {{"--ros-args", "--log-level", "loud"},
     "failed to initialize rcl: Couldn't parse log level: '--log-level loud'. Error: "
     "Argument does not use a valid severity level"},
    {{"--ros-args", "--log-level", ":=debug"},
     "failed to initialize rcl: Couldn't parse log level: '--log-level :=debug'. Error: "
     "Argument has an invalid logger item that name is empty"},
    {{"--ros-args", "-e"},
     "failed to initialize rcl: Couldn't parse trailing -e flag. No enclave path provided."},
  };
  for (const Case & c : cases) {
    // A command line that is wrongly accepted fails twice: init_error_of records it and returns
    // "", which does not start with the message either.
    EXPECT_TRUE(starts_with(init_error_of(c.args), c.message));
  }
}

TEST(CommandLine, ErrorTextEndsWithTheSourceLocationLikeRcutils)
{
  try {
    parse({"--ros-args", "-p"});
    FAIL() << "no exception";
  } catch (const rclcpp::exceptions::RCLInvalidROSArgsError & error) {
    // The parts of the error are available as fields as well as joined in what(). `message` holds
    // neither the "failed to initialize rcl" prefix nor the location.
    EXPECT_EQ(error.ret, RCL_RET_INVALID_ROS_ARGS);
    EXPECT_EQ(error.message, "Couldn't parse trailing -p flag. No parameter override rule found.");
    EXPECT_EQ(error.file, "./src/rclcpp/arguments/arguments.cpp");
    // The line number is taken from the error itself, so edits that move code within arguments.cpp
    // do not break this test. Only the file's path is fixed above.
    EXPECT_EQ(
      std::string(error.what()), "failed to initialize rcl: " + error.message + ", at " +
                                   error.file + ":" + std::to_string(error.line));
  }
}

TEST(CommandLine, UnknownFlagsInsideRosArgsAreReportedTogether)
{
  // Parsing goes on past an unknown flag, and the "-p" between the two is still read. "--baz"
  // follows the "--" and so is a user argument, which is not reported.
  const Arguments arguments = parse({"--ros-args", "--foo", "-p", "a:=1", "--bar", "--", "--baz"});
  EXPECT_EQ(arguments.unparsed_ros_args, (std::vector<std::string>{"--foo", "--bar"}));
  try {
    // Parsing only collects the unknown flags; refusing them is this separate step, which names
    // them together in one exception.
    rclcpp::detail::throw_if_unknown_ros_arguments(arguments);
    FAIL() << "no exception";
  } catch (const rclcpp::exceptions::UnknownROSArgsError & error) {
    EXPECT_STREQ(error.what(), "found unknown ROS arguments: '--foo', '--bar'");
    EXPECT_EQ(error.unknown_ros_args.size(), 2u);
  }
  // A section that is opened and closed with nothing in it is valid.
  EXPECT_NO_THROW(rclcpp::detail::throw_if_unknown_ros_arguments(parse({"--ros-args", "--"})));
}

TEST_F(ParameterFile, FlatAndNestedNodeNamesWithNestedParameterNames)
{
  // Node names nested as maps are joined with '/' and get no leading slash of their own: "arm" and
  // "other_node" give "arm/other_node". Below ros__parameters the joint is a dot, as in
  // "deep.deeper.name". The six decimals of 0.500000 come from rclcpp::to_string.
  EXPECT_EQ(
    entries_of("/arm/task_node:\n"
               "  ros__parameters:\n"
               "    speed: 0.5\n"
               "    limits: {lower: -1, upper: 1}\n"
               "arm:\n"
               "  other_node:\n"
               "    ros__parameters:\n"
               "      topics: [/a, /b]\n"
               "      deep:\n"
               "        deeper:\n"
               "          name: 'text'\n"),
    (std::vector<std::string>{
      "/arm/task_node:speed=0.500000", "/arm/task_node:limits.lower=-1",
      "/arm/task_node:limits.upper=1", "arm/other_node:topics=[/a, /b]",
      "arm/other_node:deep.deeper.name=text"}));
}

TEST_F(ParameterFile, WildcardsAndBlockSequences)
{
  // Values in files are typed like those of rules, so 0x10 in the block sequence is 16. A quoted
  // empty text is a valid string, whereas a key with nothing after it is an error.
  EXPECT_EQ(
    entries_of("/**:\n"
               "  ros__parameters:\n"
               "    debug: true\n"
               "    errors:\n"
               "      - 3\n"
               "      - 0x10\n"
               "/*/node:\n"
               "  ros__parameters:\n"
               "    empty_text: ''\n"),
    (std::vector<std::string>{"/**:debug=true", "/**:errors=[3, 16]", "/*/node:empty_text="}));
}

TEST_F(ParameterFile, LaterFilesAndRulesReplaceValuesInPlace)
{
  const std::string first = write("/**:\n  ros__parameters:\n    a: 1\n    b: 1\n");
  const std::string second = write("/**:\n  ros__parameters:\n    b: 2\n");
  // The three sources apply in the order given: the first file sets a and b to 1, the second
  // changes b to 2 and the rule changes a to 3. Both keep the positions the first file gave them.
  const Arguments arguments =
    parse({"--ros-args", "--params-file", first, "--params-file", second, "-p", "a:=3"});
  const auto & nodes = arguments.parameter_overrides.nodes();
  ASSERT_EQ(nodes.size(), 1u);
  ASSERT_EQ(nodes[0].parameters.size(), 2u);
  EXPECT_EQ(nodes[0].parameters[0].second, ParameterValue(int64_t{3}));
  EXPECT_EQ(nodes[0].parameters[1].second, ParameterValue(int64_t{2}));
  // The paths are kept in command line order, including that of a file whose values were partly
  // replaced.
  EXPECT_EQ(arguments.parameter_files, (std::vector<std::string>{first, second}));
}

TEST_F(ParameterFile, MalformedFilesFailNamingFileAndProblem)
{
  struct Case
  {
    const char * contents;
    const char * problem;
  };
  const std::vector<Case> cases = {
    {"/node:\n  ros__parameters:\n    a: [1, 2\n", "Error parsing a event near line"},
    {"/node:\n  ros__parameters:\n    a: [1, 'x']\n",
     "Sequence should be of same type. Value type 'string' do not belong at line_num 3"},
    {"/node:\n  ros__parameters:\n    a:\n", "No value at line"},
    {"ros__parameters:\n  a: 1\n", "There are no node names before ros__parameters at line 1"},
    {"/node: 5\n", "Cannot have a value before ros__parameters at line 1"},
    {"/node:\n  ros__parameters:\n    a: [[1]]\n", "Sequences can only hold scalar values"},
    {"- a\n- b\n", "Expected a map of node names at line 1"},
  };
  for (const Case & c : cases) {
    // Each case gets a new file, so the path in the message shows that the file just written was
    // the one refused.
    const std::string path = write(c.contents);
    const std::string error = init_error_of({"--ros-args", "--params-file", path});
    // Checked in two steps: the start, with the file's path, is exact, while the problem is looked
    // for anywhere in the text.
    EXPECT_TRUE(starts_with(
      error, "failed to initialize rcl: Couldn't parse params file: '--params-file " + path +
               "'. Error: "));
    EXPECT_TRUE(contains(error, c.problem));
  }
}

TEST_F(ParameterFile, ManyParametersKeepTheirOrderAndLaterValuesReplaceInPlace)
{
  // The second file repeats the odd-numbered half with -1 and adds one new name, so the result has
  // 20001 entries. For example p0 keeps 0, p1 becomes -1 without moving, and "extra" comes last.
  constexpr int kCount = 20000;
  std::string first = "/**:\n  ros__parameters:\n";
  std::string second = "/**:\n  ros__parameters:\n";
  for (int i = 0; i < kCount; ++i) {
    first += "    p" + std::to_string(i) + ": " + std::to_string(i) + "\n";
    if (i % 2 == 1) {
      second += "    p" + std::to_string(i) + ": -1\n";
    }
  }
  second += "    extra: 1\n";
  const Arguments arguments =
    parse({"--ros-args", "--params-file", write(first), "--params-file", write(second)});
  const auto & nodes = arguments.parameter_overrides.nodes();
  ASSERT_EQ(nodes.size(), 1u);
  const auto & parameters = nodes[0].parameters;
  ASSERT_EQ(parameters.size(), static_cast<size_t>(kCount + 1));
  for (int i = 0; i < kCount; ++i) {
    // Fatal inside the loop, since one shifted entry would otherwise be followed by thousands of
    // failures with the same cause.
    ASSERT_EQ(parameters[static_cast<size_t>(i)].first, "p" + std::to_string(i));
    ASSERT_EQ(
      parameters[static_cast<size_t>(i)].second, ParameterValue(int64_t{i % 2 == 1 ? -1 : i}));
  }
  EXPECT_EQ(parameters.back().first, "extra");
}

namespace
{

// Each level names the one below it ten times: `levels` levels stand for
// 10^levels values in a file of a few hundred bytes per level.
std::string nested_alias_file(int levels)
{
  // The bottom level holds ten plain values under the anchor l0.
  std::string text =
    "/**:\n  ros__parameters:\n    l0: &l0 {a: 1, b: 2, c: 3, d: 4, e: 5, f: 6, "
    "g: 7, h: 8, i: 9, j: 10}\n";
  // Level 1 becomes "l1: &l1 {a: *l0, b: *l0, ...}" with ten aliases of ten values, so 100. Each
  // further level multiplies by ten, which makes 10 million values for l6 alone.
  for (int level = 1; level <= levels; ++level) {
    const std::string below = "*l" + std::to_string(level - 1);
    text += "    l" + std::to_string(level) + ": &l" + std::to_string(level) + " {";
    for (char key = 'a'; key <= 'j'; ++key) {
      // The separator is turned into a std::string first, because adding a char to a string
      // literal would move the pointer instead of appending the letter.
      text += std::string(key == 'a' ? "" : ", ") + key + ": " + below;
    }
    text += "}\n";
  }
  return text;
}

}  // namespace

TEST_F(ParameterFile, AliasesExpandUpToALimitAndAFileBeyondItIsRefused)
{
  // A few aliases are ordinary YAML and read as the values they name.
  const auto small = entries_of(nested_alias_file(1));
  // Ten values of l0 itself and the 100 that l1 reaches through its ten aliases.
  EXPECT_EQ(small.size(), 110u);
  EXPECT_EQ(small.back(), "/**:l1.j.j=10");
  // The limit is on what aliases add: a file that spells out more values is read.
  std::string plain = "/**:\n  ros__parameters:\n";
  // These 110000 parameters are more than the 100000 values that aliases may add, but no alias is
  // involved, so the file must be read in full.
  for (int i = 0; i < 110000; ++i) {
    plain += "    p" + std::to_string(i) + ": [1, 2]\n";
  }
  EXPECT_EQ(entries_of(plain).size(), 110000u);

  struct Case
  {
    const char * name;
    std::string contents;
  };
  // A list of 1000 values that 120 aliases repeat adds 120000 values, past the limit without any
  // nesting.
  std::string sequences = "/**:\n  ros__parameters:\n    s: &s [";
  for (int i = 0; i < 1000; ++i) {
    sequences += std::string(i == 0 ? "" : ", ") + "1";
  }
  sequences += "]\n";
  for (int i = 0; i < 120; ++i) {
    sequences += "    t" + std::to_string(i) + ": *s\n";
  }
  // In the nested file l1 to l4 alone would add 100, 1000, 10000 and 100000 values, 111100
  // together, so the limit is passed well before l6.
  const std::vector<Case> cases = {
    {"nested maps", nested_alias_file(6)},
    {"one sequence named many times", sequences},
  };
  for (const Case & c : cases) {
    const std::string path = write(c.contents);
    const std::string error = init_error_of({"--ros-args", "--params-file", path});
    // The expected text stops before the line number, which differs between the two files.
    EXPECT_TRUE(starts_with(
      error, "failed to initialize rcl: Couldn't parse params file: '--params-file " + path +
               "'. Error: The file's aliases expand to more than 100000 values, refused at "
               "line "))
      << c.name;
  }
}

TEST_F(ParameterFile, MapsNestedTooDeepOrAnAliasInsideItsOwnAnchorAreRefused)
{
  // Builds one parameter whose name has `levels` further parts: nested(2) gives "p: {a: {a: 1}}",
  // which is the single parameter p.a.a.
  const auto nested = [](int levels) {
    std::string text = "/**:\n  ros__parameters:\n    p: ";
    for (int level = 0; level < levels; ++level) {
      text += "{a: ";
    }
    text += "1" + std::string(static_cast<size_t>(levels), '}') + "\n";
    return text;
  };
  // Names nest as deep as any real file's, and deeper.
  EXPECT_EQ(entries_of(nested(90)).size(), 1u);

  struct Case
  {
    const char * name;
    std::string contents;
  };
  // Both files run into the same limit of 100 levels. Following the alias leads back into the map
  // that contains it, one level deeper each time, so the depth check also ends that case.
  const std::vector<Case> cases = {
    {"maps nested 200 deep", nested(200)},
    // The alias names the map it stands in: read naively, a map without end.
    {"an alias inside its own anchor", "/**:\n  ros__parameters:\n    p: &p {q: *p}\n"},
  };
  for (const Case & c : cases) {
    const std::string path = write(c.contents);
    const std::string error = init_error_of({"--ros-args", "--params-file", path});
    EXPECT_TRUE(starts_with(
      error, "failed to initialize rcl: Couldn't parse params file: '--params-file " + path +
               "'. Error: Maps and sequences nest deeper than 100 levels at line "))
      << c.name << ": " << error;
  }
}

TEST(RclErrors, ThrowFromRclErrorReadsAndClearsTheThreadsErrorState)
{
  // Starts from an empty error state, so that an error left on this thread by an earlier test
  // cannot mix with the one set here.
  rcutils_reset_error();
  RCUTILS_SET_ERROR_MSG("something broke");
  try {
    // The return code selects the exception type, here RCLInvalidArgument, and the text comes from
    // the error state. The prefix is joined to it with ": " in what() but is not part of
    // `message`.
    rclcpp::exceptions::throw_from_rcl_error(RCL_RET_INVALID_ARGUMENT, "could not create client");
    FAIL() << "no exception";
  } catch (const rclcpp::exceptions::RCLInvalidArgument & error) {
    EXPECT_TRUE(starts_with(error.what(), "could not create client: something broke, at "));
    EXPECT_EQ(error.message, "something broke");
  }
  // Throwing must also clear the state; otherwise the next failure on this thread would find the
  // old error still set.
  EXPECT_FALSE(rcutils_error_is_set());

  // Without a prefix the text starts directly with the message, with no leading ": ".
  RCUTILS_SET_ERROR_MSG("plain");
  try {
    rclcpp::exceptions::throw_from_rcl_error(RCL_RET_ERROR);
    FAIL() << "no exception";
  } catch (const rclcpp::exceptions::RCLError & error) {
    EXPECT_TRUE(starts_with(error.what(), "plain, at "));
  }
  // RCL_RET_OK is no error that could be turned into an exception, so passing it is reported as a
  // mistake of the caller.
  EXPECT_THROW(rclcpp::exceptions::throw_from_rcl_error(RCL_RET_OK), std::invalid_argument);
}

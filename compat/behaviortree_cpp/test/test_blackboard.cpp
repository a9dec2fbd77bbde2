// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// The blackboard's typing rules, its error texts and its thread safety.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "behaviortree_cpp/blackboard.h"

namespace bt_test
{
// Stands for a message type: no text form is registered for it.
struct Pose
{
  double x = 0;
  double y = 0;
};
}  // namespace bt_test

namespace
{

using BT::Blackboard;

// Builds the full text expected when a write is refused because of its type, so the tests compare
// whole messages and not fragments. For example, ("key", "int", "double") gives a text that begins
// "Blackboard::set(key):" and ends "Previously declared type [int], current type [double]".
std::string typeChangeError(const std::string& key, const std::string& previous,
                            const std::string& current)
{
  return "Blackboard::set(" + key +
         "): once declared, the type of a port shall not change. Previously declared type [" +
         previous + "], current type [" + current + "]";
}

// Turns the outcome of f into one string, so that a single EXPECT_EQ checks both the exception
// type and its text. Exception has to be named at the call, while F is deduced. Something thrown
// that does not derive from std::exception passes through and fails the test.
template <typename Exception, typename F>
std::string messageOf(F&& f)
{
  try
  {
    f();
  }
  catch(const Exception& e)
  {
    // Types derived from Exception land here too, so asking for std::runtime_error also accepts
    // its subclasses.
    return e.what();
  }
  catch(const std::exception& e)
  {
    // The prefix makes the comparison fail on a wrong exception type even when its text is the
    // expected one, and the failure output still shows that text.
    return std::string("unexpected exception type: ") + e.what();
  }
  return "no exception";
}

// Shows when an entry gets its type: the string write leaves it open, the int write that follows
// fixes it to int, and from then on 2.5 is refused because an int would lose the fraction.
TEST(BlackboardTyping, FirstStringWriteLeavesEntryUntypedAndNextWriteTypesIt)
{
  auto bb = Blackboard::create();
  bb->set("key", std::string("hello"));
  EXPECT_FALSE(bb->getEntry("key")->info.isStronglyTyped());
  EXPECT_EQ(bb->get<std::string>("key"), "hello");

  bb->set("key", 42);
  EXPECT_EQ(bb->getEntry("key")->info.type(), std::type_index(typeid(int)));
  EXPECT_EQ(bb->get<int>("key"), 42);

  // Now typed: a double that does not fit is refused.
  EXPECT_EQ(messageOf<BT::LogicError>([&] { bb->set("key", 2.5); }),
            typeChangeError("key", "int", "double"));
}

// Each row writes once to an int entry that holds 42. An accepted write changes the value and
// moves sequence_id on by one. A refused write has to leave value, type and sequence_id as they
// were.
TEST(BlackboardTyping, TypedEntryAcceptsOnlySafeConversions)
{
  struct Case
  {
    const char* what;
    // Takes the blackboard as an argument because the loop below makes a new one for each row.
    std::function<void(Blackboard&)> write;
    std::string error;  // empty: accepted
    // The value read back as int after the write. Rows that expect an error have 42 here, the
    // starting value.
    int value_after;
  };
  // The limits tested are those of a 32-bit int: 1e12 and 2^40 both lie above 2147483647. The name
  // "unsigned long" in the expected text relies on uint64_t being that type, as it is on 64-bit
  // Linux.
  const std::vector<Case> cases = {
    { "same type replaces", [](Blackboard& bb) { bb.set("n", 7); }, "", 7 },
    { "parsable string", [](Blackboard& bb) { bb.set("n", std::string("17")); }, "", 17 },
    { "unparsable string", [](Blackboard& bb) { bb.set("n", std::string("abc")); },
      "Can't convert string [abc] to integer", 42 },
    { "double that fits", [](Blackboard& bb) { bb.set("n", 3.0); }, "", 3 },
    { "double with a fraction", [](Blackboard& bb) { bb.set("n", 3.5); },
      typeChangeError("n", "int", "double"), 42 },
    { "double out of range", [](Blackboard& bb) { bb.set("n", 1e12); },
      typeChangeError("n", "int", "double"), 42 },
    { "int64 that fits", [](Blackboard& bb) { bb.set("n", int64_t(-5)); }, "", -5 },
    { "uint64 out of range", [](Blackboard& bb) { bb.set("n", uint64_t(1) << 40); },
      typeChangeError("n", "int", "unsigned long"), 42 },
    { "struct", [](Blackboard& bb) { bb.set("n", bt_test::Pose{}); },
      typeChangeError("n", "int", "bt_test::Pose"), 42 },
  };

  for(const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    auto bb = Blackboard::create();
    bb->set("n", 42);
    // Taken after the first write and before the tested one, so the check at the end measures the
    // tested write alone.
    const auto seq_before = bb->getEntry("n")->sequence_id;
    // Stays empty when the write does not throw, which is how accepted rows spell their expected
    // error.
    std::string error;
    try
    {
      c.write(*bb);
    }
    catch(const BT::BehaviorTreeException& e)
    {
      error = e.what();
      // rfind with position 0 matches at the start of the text only, so this is a prefix test. A
      // refused type is expected as LogicError, a string that cannot be parsed as RuntimeError.
      if(c.error.rfind("Blackboard::set(", 0) == 0)
      {
        EXPECT_NE(dynamic_cast<const BT::LogicError*>(&e), nullptr);
      }
      else
      {
        EXPECT_NE(dynamic_cast<const BT::RuntimeError*>(&e), nullptr);
      }
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(bb->get<int>("n"), c.value_after);
    EXPECT_EQ(bb->getEntry("n")->info.type(), std::type_index(typeid(int)));
    EXPECT_EQ(bb->getEntry("n")->sequence_id, seq_before + (c.error.empty() ? 1 : 0));
  }
}

// The entry is a uint8_t, so an int is judged by its value and not by its type: 100 lies within 0
// to 255, while 300 is above the range and -42 below it.
TEST(BlackboardTyping, NarrowIntegerEntryTakesOnlyValuesInRange)
{
  auto bb = Blackboard::create();
  bb->set("small", uint8_t(1));
  bb->set("small", 100);
  EXPECT_EQ(bb->get<uint8_t>("small"), 100);
  EXPECT_EQ(messageOf<BT::LogicError>([&] { bb->set("small", 300); }),
            typeChangeError("small", "unsigned char", "int"));
  EXPECT_EQ(messageOf<BT::LogicError>([&] { bb->set("small", -42); }),
            typeChangeError("small", "unsigned char", "int"));
}

TEST(BlackboardTyping, BoolEntry)
{
  auto bb = Blackboard::create();
  bb->set("env_detect_stop_", true);
  bb->set("env_detect_stop_", false);
  EXPECT_FALSE(bb->get<bool>("env_detect_stop_"));
  bb->set("env_detect_stop_", std::string("true"));
  EXPECT_TRUE(bb->get<bool>("env_detect_stop_"));
  // Two kinds of refusal follow: an int that is neither 0 nor 1 counts as a change of type, while
  // a word that is not a bool fails in the string conversion and gives a different exception type.
  EXPECT_EQ(messageOf<BT::LogicError>([&] { bb->set("env_detect_stop_", 5); }),
            typeChangeError("env_detect_stop_", "bool", "int"));
  EXPECT_EQ(messageOf<BT::RuntimeError>([&] { bb->set("env_detect_stop_", std::string("maybe")); }),
            "convertFromString(): invalid bool conversion [maybe]");
}

TEST(BlackboardTyping, TypesWithoutTextFormAreStoredAndRefuseText)
{
  auto bb = Blackboard::create();
  bb->set("pose", bt_test::Pose{ 1, 2 });
  bb->set("pose", bt_test::Pose{ 3, 4 });
  EXPECT_EQ(bb->get<bt_test::Pose>("pose").x, 3);

  auto node = std::make_shared<int>(5);
  bb->set("vantrelo_arm_bt_shared_node", node);
  // Comparing shared_ptr values compares addresses, so this proves that the same int object comes
  // back and not another one holding 5.
  EXPECT_EQ(bb->get<std::shared_ptr<int>>("vantrelo_arm_bt_shared_node"), node);

  // Text sent to a type without a string conversion gets its own message, not the type change
  // message that the int below gets.
  EXPECT_EQ(messageOf<BT::LogicError>([&] { bb->set("pose", std::string("1;2")); }),
            "You didn't implement the template specialization of convertFromString for this "
            "type: bt_test::Pose");
  EXPECT_EQ(messageOf<BT::LogicError>([&] { bb->set("pose", 1); }),
            typeChangeError("pose", "bt_test::Pose", "int"));
  // The second Pose, {3, 4}, has survived both refused writes.
  EXPECT_EQ(bb->get<bt_test::Pose>("pose").y, 4);
}

TEST(BlackboardTyping, StringTypeIsNamedShortInErrors)
{
  auto bb = Blackboard::create();
  // Declares the type up front. A first string write through set() alone would leave the entry
  // untyped, and the int below would then be accepted.
  bb->createEntry("name", BT::TypeInfo::Create<std::string>());
  bb->set("name", std::string("a"));
  EXPECT_EQ(messageOf<BT::LogicError>([&] { bb->set("name", 5); }),
            typeChangeError("name", "std::string", "int"));

  // The first write types the entry as a vector of strings, so the string that follows is split at
  // the semicolon into two elements.
  bb->set("topics", std::vector<std::string>{ "a", "b" });
  bb->set("topics", std::string("c;d"));
  EXPECT_EQ(bb->get<std::vector<std::string>>("topics"), (std::vector<std::string>{ "c", "d" }));
}

TEST(BlackboardTyping, EveryAcceptedWriteAdvancesSequenceAndStamp)
{
  auto bb = Blackboard::create();
  bb->set("status_code", 102500000);
  // This handle refers to the live entry, so the second write below shows through it without
  // another lookup.
  auto entry = bb->getEntry("status_code");
  EXPECT_EQ(entry->sequence_id, 1u);
  const auto first_stamp = entry->stamp;
  EXPECT_GT(first_stamp.count(), 0);
  // Puts time between the two writes. Without it both stamps could be equal on a coarse clock and
  // the strict comparison below would fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  bb->set("status_code", 3);
  EXPECT_EQ(entry->sequence_id, 2u);
  EXPECT_GT(entry->stamp, first_stamp);
}

// Contrasts the two forms of get(). The one that returns a value throws and tells a missing key
// from a declared but unwritten one, while the one with an output argument returns false for both.
TEST(BlackboardGet, MissingAndEmptyEntries)
{
  auto bb = Blackboard::create();
  bb->createEntry("declared", BT::TypeInfo::Create<int>());

  EXPECT_EQ(messageOf<BT::RuntimeError>([&] { (void)bb->get<int>("nope"); }),
            "Blackboard::get() error. Missing key [nope]");
  EXPECT_EQ(messageOf<BT::RuntimeError>([&] { (void)bb->get<int>("declared"); }),
            "Blackboard::get() error. Entry [declared] hasn't been initialized, yet");

  // 11 is a marker: it has to be still there after both failed reads, which shows that the output
  // argument is left alone on failure.
  int value = 11;
  EXPECT_FALSE(bb->get("nope", value));
  EXPECT_FALSE(bb->get("declared", value));
  EXPECT_EQ(value, 11);

  bb->set("declared", 3);
  EXPECT_TRUE(bb->get("declared", value));
  EXPECT_EQ(value, 3);
}

TEST(BlackboardGet, ConversionsOnRead)
{
  auto bb = Blackboard::create();
  // The entry holds a string, so the conversion happens at each read and the same text can be read
  // as int and as double.
  bb->set("text", std::string("42"));
  EXPECT_EQ(bb->get<int>("text"), 42);
  EXPECT_DOUBLE_EQ(bb->get<double>("text"), 42.0);

  // One stored int32 is read as a wider integer, a narrower one and a double. All three work
  // because 7 fits in each of them.
  bb->set("i32", int32_t(7));
  EXPECT_EQ(bb->get<int64_t>("i32"), 7);
  EXPECT_EQ(bb->get<uint8_t>("i32"), 7);
  EXPECT_DOUBLE_EQ(bb->get<double>("i32"), 7.0);

  bb->set("negative", -1);
  EXPECT_THROW((void)bb->get<unsigned>("negative"), std::runtime_error);

  enum class Mode
  {
    A,
    B
  };
  // An enum can be read back as itself or as its number: A is 0, so B reads as 1.
  bb->set("mode", Mode::B);
  EXPECT_EQ(bb->get<Mode>("mode"), Mode::B);
  EXPECT_EQ(bb->get<int>("mode"), 1);

  bb->set("not_a_number", std::string("abc"));
  EXPECT_EQ(messageOf<std::runtime_error>([&] { (void)bb->get<int>("not_a_number"); }),
            "Can't convert string [abc] to integer");

  bb->set("pose", bt_test::Pose{});
  EXPECT_EQ(messageOf<std::runtime_error>([&] { (void)bb->get<int>("pose"); }),
            "[Any::convert]: no known safe conversion between [bt_test::Pose] and [int]");
}

// A key that starts with "@" is resolved in the root blackboard, without the prefix. The child
// gets no entry of its own, which is why looking up "global" there finds nothing.
TEST(Blackboard, UnsetKeysAndRootForwarding)
{
  auto root = Blackboard::create();
  auto child = Blackboard::create(root);
  child->set("@global", 5);
  EXPECT_EQ(root->get<int>("global"), 5);
  EXPECT_EQ(child->get<int>("@global"), 5);
  EXPECT_FALSE(child->getEntry("global"));

  root->set("other", std::string("x"));
  auto keys = root->getKeys();
  // The two keys are "global", created through the child, and "other".
  EXPECT_EQ(keys.size(), 2u);
  root->unset("other");
  EXPECT_FALSE(root->getEntry("other"));
  EXPECT_EQ(root->getKeys().size(), 1u);
}

TEST(Blackboard, SubtreeRemappingAndAutoremapping)
{
  auto root = Blackboard::create();
  root->set("outer", 1);

  auto remapped = Blackboard::create(root);
  // From here "inner" in the child stands for "outer" in the parent, so writing 2 to one changes
  // the other. "local" has no mapping and stays in the child.
  remapped->addSubtreeRemapping("inner", "outer");
  remapped->set("inner", 2);
  EXPECT_EQ(root->get<int>("outer"), 2);
  remapped->set("local", 3);
  EXPECT_FALSE(root->getEntry("local"));

  auto autoremapped = Blackboard::create(root);
  // Now names without a mapping also go to the parent under the same name. A leading underscore
  // keeps a key private, as "_private" shows.
  autoremapped->enableAutoRemapping(true);
  EXPECT_EQ(autoremapped->get<int>("outer"), 2);
  autoremapped->set("new_key", 4);
  EXPECT_EQ(root->get<int>("new_key"), 4);
  autoremapped->set("_private", 5);
  EXPECT_FALSE(root->getEntry("_private"));
}

TEST(BlackboardConcurrency, WritersAndReadersOnSeveralThreads)
{
  auto bb = Blackboard::create();
  constexpr int kWriters = 4;
  constexpr int kIterations = 5000;
  // The reader threads note a bad value here, and the main thread asserts on it once they have
  // finished. It is atomic because two readers may set it at the same time.
  std::atomic_bool failed{ false };
  std::vector<std::thread> threads;

  for(int w = 0; w < kWriters; w++)
  {
    // w is captured by value because the loop changes it while the thread runs. The other locals
    // are captured by reference, which holds because the threads are joined before the test
    // returns.
    threads.emplace_back([&, w] {
      for(int i = 0; i < kIterations; i++)
      {
        bb->set("shared", i);
        bb->set("own_" + std::to_string(w), i);
        bb->set("flag", (i % 2) == 0);
        // The 16 names are shared by the writers, so in the first rounds several threads may try
        // to create the same entry at once.
        bb->set("text_" + std::to_string(i % 16), std::string("value"));
      }
    });
  }
  for(int r = 0; r < 2; r++)
  {
    threads.emplace_back([&] {
      for(int i = 0; i < kIterations; i++)
      {
        int value = -1;
        // get() may return false until a writer has created "shared", so the range check applies
        // to successful reads alone.
        if(bb->get("shared", value) && (value < 0 || value >= kIterations))
        {
          failed = true;
        }
        if(auto any = bb->getAnyLocked("flag"))
        {
          // The empty test comes first, since an entry that holds no value yet cannot be cast. A
          // stored bool reads as 0 or 1, so a larger number would mean damaged data.
          if(!any->empty() && any->cast<int64_t>() > 1)
          {
            failed = true;
          }
        }
        (void)bb->getKeys();
      }
    });
  }
  for(auto& t : threads)
  {
    // Must come before the checks below, which need the final counts. Destroying a thread that is
    // still joinable would also end the program.
    t.join();
  }
  EXPECT_FALSE(failed);
  // 4 writers times 5000 writes gives 20000. A smaller number would mean that two writes had
  // counted as one.
  EXPECT_EQ(bb->getEntry("shared")->sequence_id, uint64_t(kWriters * kIterations));
  for(int w = 0; w < kWriters; w++)
  {
    // Each of these keys has one writer, so its last value is known: 4999.
    EXPECT_EQ(bb->get<int>("own_" + std::to_string(w)), kIterations - 1);
  }
}

}  // namespace

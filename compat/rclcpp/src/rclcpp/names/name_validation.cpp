// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Name rules and their messages, as rmw and rcl word them.
#include "rclcpp/names/name_validation.hpp"

#include <cctype>
#include <optional>
#include <string>

namespace rclcpp
{
namespace detail
{

namespace
{

// rmw's limits: a DDS topic name has 255 characters, of which the "rt/" style prefixes use 8.
constexpr size_t kTopicMaxNameLength = 255u - 8u;
// A name of exactly 255 characters still passes, because validate_node_name compares with a strict
// greater-than. Its message spells the number out, so a change here has to be made in that text
// too.
constexpr size_t kNodeNameMaxLength = 255u;

// The cast matters: std::isalnum takes an int in the range of unsigned char (or EOF), and a
// negative char, such as a UTF-8 byte where char is signed, would be undefined behaviour.
bool is_alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

enum class FullNameResult {
  kValid,
  kEmpty,
  kNotAbsolute,
  kEndsWithSlash,
  kUnallowedCharacters,
  kRepeatedSlash,
  kTokenStartsWithNumber,
  kTooLong
};

// Returns the first check that fails, in a fixed order, which need not be the leftmost offence:
// "/a//b-" reports the '-' at index 5, not the repeated slash at index 3. The index is written
// only on failure, so callers start it at 0.
FullNameResult check_full_name(const std::string & name, size_t & index)
{
  const size_t size = name.size();
  if (size == 0) {
    index = 0;
    return FullNameResult::kEmpty;
  }
  if (name[0] != '/') {
    index = 0;
    return FullNameResult::kNotAbsolute;
  }
  // A lone "/" ends up here with index 0, which is why validate_namespace accepts it before
  // calling this function, while a full topic name of "/" is refused.
  if (name[size - 1] == '/') {
    index = size - 1;
    return FullNameResult::kEndsWithSlash;
  }
  for (size_t i = 0; i < size; ++i) {
    if (!is_alnum(name[i]) && name[i] != '_' && name[i] != '/') {
      index = i;
      return FullNameResult::kUnallowedCharacters;
    }
  }
  // Looks at pairs, so it stops one short of the end; writing i + 1 < size avoids subtracting from
  // an unsigned size. In "/a/1b" the slash at 2 is followed by a digit, and the index is 3.
  for (size_t i = 0; i + 1 < size; ++i) {
    if (name[i] != '/') {
      continue;
    }
    if (name[i + 1] == '/') {
      index = i + 1;
      return FullNameResult::kRepeatedSlash;
    }
    if (is_digit(name[i + 1])) {
      index = i + 1;
      return FullNameResult::kTokenStartsWithNumber;
    }
  }
  // Length comes last, so an overlong name with another offence reports that one instead. 247
  // characters pass; 248 give index 246, the last position that still fits.
  if (size > kTopicMaxNameLength) {
    index = kTopicMaxNameLength - 1;
    return FullNameResult::kTooLong;
  }
  return FullNameResult::kValid;
}

}  // namespace

// An empty result means the name is valid. The character scan runs before the leading digit and
// length checks, so "1-a" reports the '-' at index 1 rather than the digit at index 0.
std::optional<NameProblem> validate_node_name(const std::string & node_name)
{
  if (node_name.empty()) {
    return NameProblem{"node name must not be empty", 0};
  }
  for (size_t i = 0; i < node_name.size(); ++i) {
    if (!is_alnum(node_name[i]) && node_name[i] != '_') {
      return NameProblem{
        "node name must not contain characters other than alphanumerics or '_'", i};
    }
  }
  if (is_digit(node_name[0])) {
    return NameProblem{"node name must not start with a number", 0};
  }
  if (node_name.size() > kNodeNameMaxLength) {
    return NameProblem{"node name should not exceed '255'", kNodeNameMaxLength - 1};
  }
  return std::nullopt;
}

std::optional<NameProblem> validate_namespace(const std::string & namespace_)
{
  if (namespace_ == "/") {
    return std::nullopt;
  }
  size_t index = 0;
  switch (check_full_name(namespace_, index)) {
    case FullNameResult::kValid:
    // An overlong namespace passes here and the index set for it is dropped. The limit takes
    // effect once the namespace is part of a name given to validate_full_topic_name.
    case FullNameResult::kTooLong:
      return std::nullopt;
    case FullNameResult::kEmpty:
      return NameProblem{"namespace must not be empty", index};
    case FullNameResult::kNotAbsolute:
      return NameProblem{"namespace must be absolute, it must lead with a '/'", index};
    case FullNameResult::kEndsWithSlash:
      return NameProblem{"namespace must not end with a '/', unless only a '/'", index};
    case FullNameResult::kUnallowedCharacters:
      return NameProblem{
        "namespace must not contain characters other than alphanumerics, '_', or '/'", index};
    case FullNameResult::kRepeatedSlash:
      return NameProblem{"namespace must not contain repeated '/'", index};
    case FullNameResult::kTokenStartsWithNumber:
      return NameProblem{"namespace must not have a token that starts with a number", index};
  }
  // Each enumerator returns inside the switch, so this serves only a value outside the enum.
  // Having no default label lets the compiler warn when a new enumerator is not handled.
  return std::nullopt;
}

std::optional<NameProblem> validate_full_topic_name(const std::string & topic_name)
{
  size_t index = 0;
  switch (check_full_name(topic_name, index)) {
    case FullNameResult::kValid:
      return std::nullopt;
    case FullNameResult::kEmpty:
      return NameProblem{"topic name must not be empty", index};
    case FullNameResult::kNotAbsolute:
      return NameProblem{"topic name must be absolute, it must lead with a '/'", index};
    case FullNameResult::kEndsWithSlash:
      return NameProblem{"topic name must not end with a '/'", index};
    case FullNameResult::kUnallowedCharacters:
      return NameProblem{
        "topic name must not contain characters other than alphanumerics, '_', or '/'", index};
    case FullNameResult::kRepeatedSlash:
      return NameProblem{"topic name must not contain repeated '/'", index};
    case FullNameResult::kTokenStartsWithNumber:
      return NameProblem{"topic name must not have a token that starts with a number", index};
    case FullNameResult::kTooLong:
      // rmw prints its macro's expression, not the number.
      return NameProblem{"topic length should not exceed '255U - 8U'", index};
  }
  return std::nullopt;
}

// Works on the unexpanded text and leaves repeated slashes and total length to
// validate_full_topic_name: "a//b" passes here and is refused once it has become "/a//b".
std::optional<NameProblem> validate_topic_name(const std::string & topic_name)
{
  const size_t size = topic_name.size();
  if (size == 0) {
    return NameProblem{"topic name must not be empty string", 0};
  }
  if (is_digit(topic_name[0])) {
    return NameProblem{"topic name token must not start with a number", 0};
  }
  if (topic_name[size - 1] == '/') {
    return NameProblem{"topic name must not end with a forward slash", size - 1};
  }
  constexpr const char * kUnallowedInSubstitution =
    "substitution name must not contain characters other than alphanumerics or '_'";
  bool in_substitution = false;
  size_t substitution_start = 0;
  for (size_t i = 0; i < size; ++i) {
    const char c = topic_name[i];
    // An underscore is allowed in every position, even as the first character of a substitution
    // name, so no state needs checking.
    if (c == '_') {
      continue;
    }
    if (is_alnum(c)) {
      // Only the character right after the opening brace is barred from being a digit: "{1a}"
      // fails at index 1, "{a1}" passes.
      if (is_digit(c) && in_substitution && i == substitution_start + 1) {
        return NameProblem{"substitution name must not start with a number", i};
      }
    } else if (c == '/') {
      if (in_substitution) {
        return NameProblem{kUnallowedInSubstitution, i};
      }
    } else if (c == '~') {
      // Tested without regard to in_substitution, so a tilde inside braces gets this message and
      // not the one about substitution names.
      if (i != 0) {
        return NameProblem{
          "topic name must not have tilde '~' unless it is the first character", i};
      }
    } else if (c == '{') {
      // Braces do not nest: "{a{b}}" fails at the second '{', index 2.
      if (in_substitution) {
        return NameProblem{kUnallowedInSubstitution, i};
      }
      in_substitution = true;
      substitution_start = i;
    } else if (c == '}') {
      if (!in_substitution) {
        return NameProblem{"topic name must not have unmatched (unbalanced) curly braces '{}'", i};
      }
      // Empty braces "{}" get through, since only the pairing is tracked; expand_topic_name then
      // rejects the empty key as an unknown substitution.
      in_substitution = false;
    } else if (in_substitution) {
      return NameProblem{kUnallowedInSubstitution, i};
    } else {
      return NameProblem{
        "topic name must not contain characters other than alphanumerics, '_', '~', '{', or "
        "'}'",
        i};
    }
  }
  // The index points at the brace left open, not at the end of the text: "ab{node" gives 2.
  // Expansion relies on this check to find a closing brace for each opening one.
  if (in_substitution) {
    return NameProblem{
      "topic name must not have unmatched (unbalanced) curly braces '{}'", substitution_start};
  }
  // A second pass, so a bad character anywhere is reported before a token that starts with a
  // digit: "a/1" gives index 2 here, but "a/1-" has already failed at index 3.
  for (size_t i = 0; i + 1 < size; ++i) {
    if (topic_name[i] == '/') {
      if (is_digit(topic_name[i + 1])) {
        return NameProblem{"topic name token must not start with a number", i + 1};
      }
    } else if (i == 1 && topic_name[0] == '~') {
      return NameProblem{
        "topic name must not have a tilde '~' that is not followed by a forward slash '/'", 1};
    }
  }
  return std::nullopt;
}

}  // namespace detail
}  // namespace rclcpp

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "ros_name_check.hpp"

#include <cctype>
#include <cstddef>

namespace vantrelo_arm_tools
{
namespace
{

// Checks an operator's name in one pass from left to right and reports the first broken rule with
// a caret under it. ros_name_problem() walks the characters with a small state, inside or outside
// a {substitution}, and refusal() lays out the message. Rules about the end of the name are
// checked after the loop.
const char * kind_text(RosNameKind kind)
{
  switch (kind) {
    case RosNameKind::kTopic:
      return "topic";
    case RosNameKind::kService:
      return "service";
    case RosNameKind::kAction:
      return "action";
    case RosNameKind::kNode:
      return "node";
  }
  return "";
}

// For 'bad//name' the index is 4: three columns of indent and quote plus four spaces put the caret
// under the second slash.
std::string refusal(
  RosNameKind kind, const std::string & name, const std::string & reason, std::size_t index)
{
  // The caret column counts the two-space indent and the opening quote.
  return std::string("Invalid ") + kind_text(kind) + " name: " + reason + ":\n  '" + name +
         "'\n   " + std::string(index, ' ') + "^";
}

// The cast is needed because isalnum() is undefined for negative char values, as non-ASCII bytes
// can be.
bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string ros_name_problem(RosNameKind kind, const std::string & name)
{
  // For a node, '~', '{' and '}' skip their own branches and are refused as ordinary wrong
  // characters.
  const bool node = kind == RosNameKind::kNode;
  if (name.empty()) {
    return refusal(kind, name, "must not be empty", 0);
  }
  bool in_substitution = false;
  std::size_t substitution_start = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool part_start = i == 0 || name[i - 1] == '/';
    // Characters inside braces are used up here, so the rules for slashes and leading digits do
    // not apply to them.
    if (in_substitution) {
      if (c == '}') {
        if (i == substitution_start + 1) {
          return refusal(kind, name, "a substitution '{}' must not be empty", i);
        }
        in_substitution = false;
      } else if (!is_word_char(c)) {
        return refusal(kind, name, "a substitution may hold only letters, digits and '_'", i);
      }
      continue;
    }
    if (c == '~' && !node) {
      if (i != 0) {
        return refusal(kind, name, "'~' is allowed only as the first character", i);
      }
      // A lone "~" passes; "~arm" is refused with the caret under the 'a'.
      if (name.size() > 1 && name[1] != '/') {
        return refusal(kind, name, "'~' must be followed by '/'", 1);
      }
    } else if (c == '{' && !node) {
      in_substitution = true;
      substitution_start = i;
    } else if (c == '}' && !node) {
      return refusal(kind, name, "'}' without a '{' before it", i);
    } else if (c == '/') {
      if (i > 0 && name[i - 1] == '/') {
        return refusal(kind, name, "must not contain '//'", i);
      }
    } else if (!is_word_char(c)) {
      return refusal(
        kind, name,
        node ? "may hold only letters, digits, '_' and '/'"
             : "may hold only letters, digits, '_', '/', a leading '~' and {substitutions}",
        i);
    } else if (is_digit(c) && part_start) {
      // A digit is also a word character, so it gets past the branch above. In "/arm/2nd" the '2'
      // at index 5 follows a slash and is refused.
      return refusal(kind, name, "a part of the name must not start with a digit", i);
    }
  }
  // An unclosed brace shows only at the end, so the caret goes back to where it opened.
  if (in_substitution) {
    return refusal(kind, name, "'{' without a '}' after it", substitution_start);
  }
  // This also refuses a bare "/" and "~/". back() is valid because an empty name was refused at
  // the top.
  if (name.back() == '/') {
    return refusal(kind, name, "must not end with '/'", name.size() - 1);
  }
  return std::string();
}

}  // namespace vantrelo_arm_tools

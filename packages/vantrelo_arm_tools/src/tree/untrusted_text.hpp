// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Node names, types and blackboard values come from the monitored node's XML
// file and memory: text from outside. These make such text safe for the
// terminal (no control sequences) and for HTML/SVG (no markup).
#ifndef TREE__UNTRUSTED_TEXT_HPP_
#define TREE__UNTRUSTED_TEXT_HPP_

#include <string>

#include "nlohmann/json.hpp"

namespace vantrelo_arm_tools
{
namespace tree
{

// Control characters (C0, DEL, and C1 in UTF-8) become '?'.
std::string terminal_safe(const std::string & text);

// & < > " ' escaped; control characters other than tab become '?'.
std::string markup_escape(const std::string & text);

// A blackboard value as one line of text: strings as they are, anything else
// as compact JSON; invalid UTF-8 replaced.
std::string value_text(const nlohmann::json & value);

// JSON text that never throws on invalid UTF-8 (replaced by U+FFFD).
std::string safe_dump(const nlohmann::json & value);

}  // namespace tree
}  // namespace vantrelo_arm_tools

#endif  // TREE__UNTRUSTED_TEXT_HPP_

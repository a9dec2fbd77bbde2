// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "tree/untrusted_text.hpp"

namespace vantrelo_arm_tools
{
namespace tree
{

// Works on bytes: a control byte becomes one '?', while the other bytes, including those of longer
// UTF-8 characters, are copied. Newline and tab are replaced too. ESC "[2J" comes out as "?[2J".
std::string terminal_safe(const std::string & text)
{
  std::string safe;
  safe.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7f) {
      safe += '?';
    } else if (
      byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
      static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      // C1 controls (U+0080..U+009F) include CSI, which terminals obey too.
      safe += '?';
      // Skips the second byte, so the pair C2 9B gives one '?'; C2 A9 is outside the range and is
      // kept.
      ++i;
    } else {
      safe += text[i];
    }
  }
  return safe;
}

std::string markup_escape(const std::string & text)
{
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        // Compares the unsigned byte, since a plain char may be signed and 0xC3 would then count
        // as below 0x20.
        escaped += (byte < 0x20 && c != '\t') || byte == 0x7f ? '?' : c;
    }
  }
  return escaped;
}

std::string safe_dump(const nlohmann::json & value)
{
  // Indent -1 keeps the output on one line; the default error handler would throw on invalid
  // UTF-8.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string value_text(const nlohmann::json & value)
{
  if (value.is_string()) {
    // Round-trip through JSON to replace invalid UTF-8, then drop the quotes.
    const std::string quoted =
      nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Parsing also undoes the escapes that dump added.
    return nlohmann::json::parse(quoted).get<std::string>();
  }
  return safe_dump(value);
}

}  // namespace tree
}  // namespace vantrelo_arm_tools

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A reader for exactly the JSON journalctl writes, not a general JSON parser:
// objects of fields whose values are strings, numbers in byte arrays, null, or
// arrays of those.
#include "process_test_support/journal_json.hpp"

#include <cstdint>
#include <stdexcept>

namespace test_support
{
namespace
{

// Parses by recursive descent over one text and one shared position, pos_: each method consumes
// what it recognises and leaves pos_ at the next unread byte. Entries calls Object for each entry,
// Object hands each value to Scalar or ArrayValue, and these end in String or Bytes. Malformed
// input goes to Fail, which throws, so a caller gets all entries or none. Peek skips white space
// between tokens, whereas String reads its content directly so that spaces in it survive.
class Reader
{
public:
  explicit Reader(const std::string & text) : text_(text) {}

  std::vector<JournalEntry> Entries()
  {
    std::vector<JournalEntry> entries;
    SkipSpace();
    // Entries may be separated by any white space or none, and blank text gives an empty list.
    while (pos_ < text_.size()) {
      entries.push_back(Object());
      SkipSpace();
    }
    return entries;
  }

private:
  [[noreturn]] void Fail(const std::string & what) const
  {
    throw std::runtime_error("journal JSON: " + what + " at byte " + std::to_string(pos_));
  }

  void SkipSpace()
  {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' ||
                                   text_[pos_] == '\t' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }

  char Peek()
  {
    SkipSpace();
    if (pos_ >= text_.size()) {
      Fail("unexpected end");
    }
    return text_[pos_];
  }

  void Expect(char c)
  {
    if (Peek() != c) {
      Fail(std::string("expected '") + c + "'");
    }
    ++pos_;
  }

  JournalEntry Object()
  {
    JournalEntry entry;
    Expect('{');
    if (Peek() == '}') {
      ++pos_;
      return entry;
    }
    while (true) {
      const std::string name = String();
      Expect(':');
      // Creates the field before its value is read, so a null leaves it present with no values. A
      // name that occurs again adds to the same list.
      std::vector<std::string> & values = entry[name];
      if (Peek() == '[') {
        ArrayValue(values);
      } else {
        Scalar(values);
      }
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      Expect('}');
      return entry;
    }
  }

  // A string or null; null stands for a value journalctl left out (too large).
  void Scalar(std::vector<std::string> & values)
  {
    if (Peek() == '"') {
      values.push_back(String());
    } else if (text_.compare(pos_, 4, "null") == 0) {
      pos_ += 4;
    } else {
      Fail("expected a string or null");
    }
  }

  // Either one value as a byte array, or several values (strings or byte arrays).
  void ArrayValue(std::vector<std::string> & values)
  {
    Expect('[');
    // The first element decides: [72,105] is the single value "Hi", while ["a",[72,105]] is the
    // two values "a" and "Hi". An empty array ends up in Bytes and fails there for want of a
    // digit.
    if (Peek() != '"' && Peek() != '[' && Peek() != 'n') {
      values.push_back(Bytes());
      return;
    }
    while (true) {
      if (Peek() == '[') {
        ++pos_;
        values.push_back(Bytes());
      } else {
        Scalar(values);
      }
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      Expect(']');
      return;
    }
  }

  // The rest of a byte array whose '[' was consumed: numbers 0..255, then ']'.
  std::string Bytes()
  {
    std::string bytes;
    while (true) {
      // Called for its side effects: it skips white space and fails at the end of the text.
      Peek();
      unsigned value = 0;
      std::size_t digits = 0;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
        value = value * 10 + static_cast<unsigned>(text_[pos_] - '0');
        ++pos_;
        // Stopping at the fourth digit keeps `value` from overflowing; 256 to 999 are rejected
        // below.
        if (++digits > 3) {
          Fail("byte value too long");
        }
      }
      if (digits == 0 || value > 255) {
        Fail("expected a byte value");
      }
      bytes.push_back(static_cast<char>(value));
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      Expect(']');
      return bytes;
    }
  }

  // Bytes other than quotes and backslashes are copied as they are. UTF-8 text passes unharmed,
  // because the bytes of its multi-byte characters are all 0x80 or above.
  std::string String()
  {
    Expect('"');
    std::string out;
    while (true) {
      if (pos_ >= text_.size()) {
        Fail("unterminated string");
      }
      const char c = text_[pos_++];
      if (c == '"') {
        return out;
      }
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (pos_ >= text_.size()) {
        Fail("unterminated escape");
      }
      const char e = text_[pos_++];
      switch (e) {
        case '"':
          out.push_back('"');
          break;
        case '\\':
          out.push_back('\\');
          break;
        case '/':
          out.push_back('/');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u':
          AppendUtf8(out, CodePoint());
          break;
        default:
          Fail(std::string("unknown escape \\") + e);
      }
    }
  }

  std::uint32_t Hex4()
  {
    // Checked once for all four digits, so the loop can index without further tests.
    if (pos_ + 4 > text_.size()) {
      Fail("short \\u escape");
    }
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[pos_++];
      value <<= 4;
      if (h >= '0' && h <= '9') {
        value |= static_cast<std::uint32_t>(h - '0');
      } else if (h >= 'a' && h <= 'f') {
        value |= static_cast<std::uint32_t>(h - 'a' + 10);
      } else if (h >= 'A' && h <= 'F') {
        value |= static_cast<std::uint32_t>(h - 'A' + 10);
      } else {
        Fail("bad hex digit in \\u escape");
      }
    }
    return value;
  }

  std::uint32_t CodePoint()
  {
    const std::uint32_t high = Hex4();
    if (high < 0xD800 || high > 0xDBFF) {
      return high;
    }
    // compare accepts a position at the very end of the text and then simply finds no match, so no
    // separate length check is needed.
    if (text_.compare(pos_, 2, "\\u") != 0) {
      Fail("lone surrogate");
    }
    pos_ += 2;
    const std::uint32_t low = Hex4();
    if (low < 0xDC00 || low > 0xDFFF) {
      Fail("bad low surrogate");
    }
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
  }

  // Puts the high bits in the lead byte and six bits in each byte after it: 0xE9 becomes C3 A9,
  // and 0x1F600 becomes F0 9F 98 80.
  static void AppendUtf8(std::string & out, std::uint32_t cp)
  {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  // A reference, so the text must outlive the reader; ParseJournalJson uses its reader within a
  // single expression.
  const std::string & text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::vector<JournalEntry> ParseJournalJson(const std::string & text)
{
  return Reader(text).Entries();
}

// A field whose only value was null has an empty list, so it throws with a count of 0, just as a
// missing field does.
std::string OnlyValue(const JournalEntry & entry, const std::string & field)
{
  const auto found = entry.find(field);
  if (found == entry.end() || found->second.size() != 1) {
    throw std::runtime_error(
      "journal entry has " + std::to_string(found == entry.end() ? 0 : found->second.size()) +
      " values of " + field + ", expected 1");
  }
  return found->second.front();
}

}  // namespace test_support

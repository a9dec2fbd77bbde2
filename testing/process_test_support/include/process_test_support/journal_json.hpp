// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Reads the output of `journalctl -o json`: one JSON object per line, whose
// fields are strings, byte arrays (values journalctl cannot print as text),
// null, or arrays of those (fields that occur more than once in an entry).
#ifndef PROCESS_TEST_SUPPORT__JOURNAL_JSON_HPP_
#define PROCESS_TEST_SUPPORT__JOURNAL_JSON_HPP_

#include <map>
#include <string>
#include <vector>

namespace test_support
{

// Every value of every field, decoded to its bytes.
using JournalEntry = std::map<std::string, std::vector<std::string>>;

// Throws std::runtime_error naming the position of the first malformed byte.
std::vector<JournalEntry> ParseJournalJson(const std::string & text);

// The field's only value; throws std::runtime_error if it is missing or repeated.
std::string OnlyValue(const JournalEntry & entry, const std::string & field);

}  // namespace test_support

#endif  // PROCESS_TEST_SUPPORT__JOURNAL_JSON_HPP_

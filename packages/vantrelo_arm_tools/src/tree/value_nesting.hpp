// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// How deeply objects and arrays nest in a value armctl was sent. Blackboard
// values are a few levels deep; the copies, dumps and drawings of a value
// recurse once per level, so a hostile one nested a million levels deep would
// end the process: such values are refused before anything recurses on them.
#ifndef TREE__VALUE_NESTING_HPP_
#define TREE__VALUE_NESTING_HPP_

#include <string>

#include "nlohmann/json.hpp"

namespace vantrelo_arm_tools
{
namespace tree
{

// The deepest blackboard value armctl accepts, in levels of objects and arrays.
constexpr int kMaxValueNesting = 64;

// Whether `value` has more than `levels` objects and arrays inside one
// another. Walks without recursion.
bool nests_deeper_than(const nlohmann::json & value, int levels);

// The same for MessagePack bytes, before they are decoded (nlohmann's
// MessagePack reader recurses once per level). Bytes that are not MessagePack
// are left to the decoder to report.
bool msgpack_nests_deeper_than(const std::string & packed, int levels);

}  // namespace tree
}  // namespace vantrelo_arm_tools

#endif  // TREE__VALUE_NESTING_HPP_

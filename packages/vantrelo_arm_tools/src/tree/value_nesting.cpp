// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "tree/value_nesting.hpp"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vantrelo_arm_tools
{
namespace tree
{
namespace
{

// Counts the open objects and arrays while the reader goes through the bytes,
// and stops it (before it recurses further) at the first one too many.
class NestingProbe
{
public:
  explicit NestingProbe(int levels) : levels_(levels) {}

  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(nlohmann::json::number_integer_t) { return true; }
  bool number_unsigned(nlohmann::json::number_unsigned_t) { return true; }
  bool number_float(nlohmann::json::number_float_t, const std::string &) { return true; }
  bool string(std::string &) { return true; }
  bool binary(nlohmann::json::binary_t &) { return true; }
  bool key(std::string &) { return true; }
  bool start_object(std::size_t) { return open(); }
  bool start_array(std::size_t) { return open(); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string &, const nlohmann::json::exception &)
  {
    return false;
  }

  bool too_deep() const { return too_deep_; }

private:
  bool open()
  {
    if (++depth_ > levels_) {
      too_deep_ = true;
      return false;
    }
    return true;
  }
  bool close()
  {
    --depth_;
    return true;
  }

  int levels_;
  int depth_{0};
  bool too_deep_{false};
};

}  // namespace

bool nests_deeper_than(const nlohmann::json & value, int levels)
{
  // Each entry: a value and the number of objects and arrays around it.
  std::vector<std::pair<const nlohmann::json *, int>> pending{{&value, 0}};
  while (!pending.empty()) {
    const auto [next, around] = pending.back();
    pending.pop_back();
    if (!next->is_structured()) {
      continue;
    }
    if (around + 1 > levels) {
      return true;
    }
    for (const auto & inner : *next) {
      pending.emplace_back(&inner, around + 1);
    }
  }
  return false;
}

bool msgpack_nests_deeper_than(const std::string & packed, int levels)
{
  NestingProbe probe(levels);
  nlohmann::json::sax_parse(packed, &probe, nlohmann::json::input_format_t::msgpack);
  return probe.too_deep();
}

}  // namespace tree
}  // namespace vantrelo_arm_tools

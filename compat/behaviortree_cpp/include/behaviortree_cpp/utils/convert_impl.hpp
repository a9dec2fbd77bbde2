// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// Range-checked conversions between the numeric types an Any can hold, and the
// parsing of numbers from text; a conversion that would lose information fails.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "behaviortree_cpp/exceptions.h"

namespace BT::details
{

// Converts `source` into `target`; returns an empty string on success, the
// reason otherwise.
template <typename SRC, typename DST>
std::string convertNumber(const SRC& source, DST& target)
{
  // Both types must be arithmetic, so an enum or a class fails at compile time. On failure
  // `target` keeps its previous value, because each branch assigns it after its checks have
  // passed.
  static_assert(std::is_arithmetic_v<SRC> && std::is_arithmetic_v<DST>);
  if constexpr(std::is_same_v<DST, bool>)
  {
    // A bool target takes exactly 0 and 1: the number 2 or 0.5 fails here instead of turning into
    // true.
    if(source != SRC(0) && source != SRC(1))
    {
      return "Implicit casting to bool is not allowed";
    }
    target = (source != SRC(0));
    return {};
  }
  else if constexpr(std::is_integral_v<SRC> && std::is_integral_v<DST>)
  {
    using DL = std::numeric_limits<DST>;
    if constexpr(std::is_signed_v<SRC>)
    {
      // Negative sources are dealt with apart, since the check against the maximum compares
      // unsigned values. For an int8_t target -129 is below -128 and fails, while an unsigned
      // target refuses every negative value.
      if(source < 0)
      {
        if constexpr(!std::is_signed_v<DST>)
        {
          return "Value is negative and can't be converted to unsigned";
        }
        else if(static_cast<long long>(source) < static_cast<long long>(DL::min()))
        {
          return "Value outside the lowest numerical limit.";
        }
      }
    }
    // The `source > 0` guard keeps negative values out of the cast to unsigned, where -1 would
    // become the largest 64-bit number. For a uint8_t target 300 is above 255 and fails.
    if(source > 0 &&
       static_cast<unsigned long long>(source) > static_cast<unsigned long long>(DL::max()))
    {
      return "Value outside the max numerical limit.";
    }
    target = static_cast<DST>(source);
    return {};
  }
  else if constexpr(std::is_floating_point_v<SRC> && std::is_integral_v<DST>)
  {
    // NaN, infinity and any fractional part are refused: 3.0 goes on to the range check, 3.5 does
    // not.
    if(!std::isfinite(source) || std::trunc(source) != source)
    {
      return "Floating point truncated";
    }
    // The upper bound is exclusive and one above the maximum, because the maximum of a 64-bit
    // integer has no exact double: it rounds up to 2^63 for int64_t, so `>` would let 2^63
    // through. For uint8_t the bound is 256, hence 255.0 passes and 256.0 fails. The check has to
    // precede the cast, which is undefined for values out of range.
    if(source < static_cast<SRC>(std::numeric_limits<DST>::lowest()) ||
       source >= static_cast<SRC>(std::numeric_limits<DST>::max()) + SRC(1))
    {
      return "Value outside the numerical limits.";
    }
    target = static_cast<DST>(source);
    return {};
  }
  else if constexpr(std::is_integral_v<SRC> && std::is_floating_point_v<DST>)
  {
    // The value is converted first and then compared with the source: 16777217 becomes 16777216 as
    // a float, so it fails.
    const DST converted = static_cast<DST>(source);
    // A 64-bit integer does not always fit in the mantissa of a double.
    if(static_cast<long double>(converted) != static_cast<long double>(source))
    {
      return "Loss of precision";
    }
    target = converted;
    return {};
  }
  else
  {
    // Between floating point types only the range is checked. A double of 1e39 is too large for a
    // float and fails, whereas 0.1 is rounded to the nearest float and accepted; NaN and infinity
    // pass through.
    if(std::isfinite(source) && (source > static_cast<SRC>(std::numeric_limits<DST>::max()) ||
                                 source < static_cast<SRC>(std::numeric_limits<DST>::lowest())))
    {
      return "Value outside the numerical limits.";
    }
    target = static_cast<DST>(source);
    return {};
  }
}

// Parses an integer or a floating point number; throws RuntimeError when the
// whole text is not a number of type T.
template <typename T>
T parseNumber(std::string_view str)
{
  static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
  if constexpr(std::is_integral_v<T>)
  {
    using Wide = std::conditional_t<std::is_signed_v<T>, long long, unsigned long long>;
    // The text is read into the widest type of the same signedness and narrowed at the end, so
    // "300" for a uint8_t is parsed as 300 and then refused by the range check below.
    Wide value = 0;
    const char* begin = str.data();
    const char* end = str.data() + str.size();
    // std::from_chars does not accept a leading plus sign, so it is skipped by hand.
    if(begin != end && *begin == '+')
    {
      ++begin;
    }
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if(ec == std::errc::result_out_of_range)
    {
      throw RuntimeError(StrCat("Value out of bound when converting [", str, "] to integer"));
    }
    // `ptr != end` refuses trailing characters, as in "12a". Empty text, a lone "+", leading
    // spaces, and a minus sign for an unsigned type fail here as well.
    if(ec != std::errc() || ptr != end || begin == end)
    {
      throw RuntimeError(StrCat("Can't convert string [", str, "] to integer"));
    }
    if(value > static_cast<Wide>(std::numeric_limits<T>::max()) ||
       value < static_cast<Wide>(std::numeric_limits<T>::min()))
    {
      throw RuntimeError(StrCat("Value out of bound when converting [", str, "] to integer"));
    }
    return static_cast<T>(value);
  }
  else
  {
    // strtod needs a terminated string, which a string_view does not guarantee, hence the copy.
    const std::string text(str);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The number must reach the end of the text, so "1.5x" fails. Unlike the integer branch,
    // strtod skips leading spaces, and " 1.5" is accepted.
    if(text.empty() || end != text.c_str() + text.size())
    {
      throw RuntimeError(StrCat("Can't convert string [", str, "] to double"));
    }
    return static_cast<T>(value);
  }
}

// Runs the real conversion into a scratch variable and keeps only whether it reported an error, so
// the answer cannot drift from what convertNumber does.
template <typename SRC, typename DST>
bool validCast(const SRC& value)
{
  DST target{};
  return convertNumber<SRC, DST>(value, target).empty();
}

// Whether `value` can be stored in an entry of numeric type `type` without loss.
template <typename T>
bool isCastingSafe(const std::type_index& type, const T& value)
{
  if(type == typeid(T))
  {
    return true;
  }
  // The branch is discarded at compile time for other types, for which convertNumber would trip
  // its static_assert. They are castable to their own type only.
  if constexpr(std::is_arithmetic_v<T>)
  {
    if(type == typeid(uint8_t))
      return validCast<T, uint8_t>(value);
    if(type == typeid(uint16_t))
      return validCast<T, uint16_t>(value);
    if(type == typeid(uint32_t))
      return validCast<T, uint32_t>(value);
    if(type == typeid(uint64_t))
      return validCast<T, uint64_t>(value);
    if(type == typeid(int8_t))
      return validCast<T, int8_t>(value);
    if(type == typeid(int16_t))
      return validCast<T, int16_t>(value);
    if(type == typeid(int32_t))
      return validCast<T, int32_t>(value);
    if(type == typeid(int64_t))
      return validCast<T, int64_t>(value);
    if(type == typeid(float))
      return validCast<T, float>(value);
    if(type == typeid(double))
      return validCast<T, double>(value);
  }
  // A target type not listed above ends here too: bool, for instance, is accepted only when T is
  // bool itself.
  return false;
}

}  // namespace BT::details

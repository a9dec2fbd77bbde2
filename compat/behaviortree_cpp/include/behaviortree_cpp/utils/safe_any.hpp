// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// BT::Any: the type-erased value of a blackboard entry or a port default.
// Numbers are stored widened (int64_t, uint64_t, double) and keep their original
// type, so a cast to another numeric type succeeds exactly when it loses nothing.
#pragma once

#include <any>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "behaviortree_cpp/utils/convert_impl.hpp"
#include "behaviortree_cpp/utils/demangle_util.h"
#include "behaviortree_cpp/contrib/expected.hpp"

namespace BT
{

// Keeps one value of arbitrary type in a std::any next to the type it was created with. The
// constructors sort the value into a small set of stored forms, so later casts need only a few
// numeric conversions. Reading goes from cast() to tryCast(), which returns an exact match
// directly and leaves the rest to convert(). There the target type picks the branch at compile
// time and the stored type picks the conversion at run time. Any(5).cast<int>() finds an int64_t,
// not an int, and so passes through convertNumberTo<int64_t, int>().
class Any
{
  // Enums, bool and the other integers are kept as int64_t.
  template <typename T>
  using EnableIntegral =
      std::enable_if_t<(std::is_integral_v<T> || std::is_enum_v<T>)&&!std::is_same_v<T, uint64_t> &&
                           !std::is_same_v<T, unsigned long long>,
                       int>;

  // Both names are tested because uint64_t is unsigned long on some platforms, where unsigned long
  // long is a distinct type. These values need their own storage, as the upper half of their range
  // does not fit in int64_t.
  template <typename T>
  using EnableUnsigned64 =
      std::enable_if_t<std::is_same_v<T, uint64_t> || std::is_same_v<T, unsigned long long>, int>;

  // Any itself is excluded so that copying an Any never wraps it in another one. Types convertible
  // to string_view are excluded so that a literal such as "abc" reaches the const char*
  // constructor instead of being stored as an array.
  template <typename T>
  using EnableNonIntegral =
      std::enable_if_t<!std::is_integral_v<T> && !std::is_enum_v<T> &&
                           !std::is_floating_point_v<T> && !std::is_same_v<T, std::string> &&
                           !std::is_same_v<T, Any> && !std::is_convertible_v<T, std::string_view>,
                       int>;

public:
  // An empty value reports void both as its original and as its stored type, so isNumber() and
  // isString() are false for it.
  Any() : original_type_(typeid(void)) {}
  ~Any() = default;
  Any(const Any&) = default;
  Any(Any&&) noexcept = default;
  Any& operator=(const Any&) = default;
  Any& operator=(Any&&) noexcept = default;

  explicit Any(const double& value) : any_(value), original_type_(typeid(double)) {}
  // Widened to double for storage, while type() still reports float.
  explicit Any(const float& value) : any_(double(value)), original_type_(typeid(float)) {}

  explicit Any(const std::string& str) : any_(str), original_type_(typeid(std::string)) {}
  // The text is copied, so the Any does not depend on the caller's buffer. The pointer must refer
  // to a null-terminated string.
  explicit Any(const char* str) : any_(std::string(str)), original_type_(typeid(std::string)) {}
  explicit Any(std::string_view str) : any_(std::string(str)), original_type_(typeid(std::string))
  {}

  // Any(int8_t(7)) stores int64_t 7 and remembers int8_t; an enumerator is stored as its
  // underlying number in the same way.
  template <typename T>
  explicit Any(const T& value, EnableIntegral<T> = 0)
    : any_(int64_t(value)), original_type_(typeid(T))
  {}

  template <typename T>
  explicit Any(const T& value, EnableUnsigned64<T> = 0)
    : any_(uint64_t(value)), original_type_(typeid(T))
  {}

  template <typename T>
  explicit Any(const T& value, EnableNonIntegral<T> = 0) : any_(value), original_type_(typeid(T))
  {}

  // The type the value was created with.
  const std::type_index& type() const noexcept
  {
    return original_type_;
  }

  // The type actually stored (int64_t, uint64_t, double, std::string or T).
  const std::type_info& castedType() const noexcept
  {
    return any_.type();
  }

  bool empty() const noexcept
  {
    return !any_.has_value();
  }

  // Three checks are enough because the constructors widen every arithmetic type to one of these.
  bool isNumber() const
  {
    return any_.type() == typeid(int64_t) || any_.type() == typeid(uint64_t) ||
           any_.type() == typeid(double);
  }

  bool isIntegral() const
  {
    return any_.type() == typeid(int64_t) || any_.type() == typeid(uint64_t);
  }

  bool isString() const
  {
    return any_.type() == typeid(std::string);
  }

  // Whether the value was created as a T.
  template <typename T>
  bool isType() const
  {
    // Compares the original type, not the stored one: for Any(5), isType<int>() is true and
    // isType<int64_t>() is false, although an int64_t is what is stored.
    return original_type_ == typeid(T);
  }

  // The stored value converted to T, or why it cannot be.
  template <typename T>
  Expected<T> tryCast() const;

  // As tryCast, throwing std::runtime_error on failure.
  template <typename T>
  T cast() const
  {
    auto res = tryCast<T>();
    if(!res)
    {
      throw std::runtime_error(res.error());
    }
    return std::move(res.value());
  }

  // The stored object itself, when it is exactly a T; nullptr otherwise.
  template <typename T>
  T* castPtr()
  {
    // T must be the stored type: on Any(5), castPtr<int>() gives nullptr and castPtr<int64_t>()
    // gives the number. The pointer refers into this object and ends with the value it holds.
    return std::any_cast<T>(&any_);
  }

  // Assigns this value to `dst`, keeping the type of `dst` when both are numbers.
  void copyInto(Any& dst)
  {
    if(dst.empty())
    {
      // An empty destination has no type to keep, so it takes over the original type along with
      // the value.
      dst = *this;
      return;
    }
    const auto& dst_type = dst.castedType();
    if(castedType() == dst_type || (isString() && dst.isString()))
    {
      // Only the stored value is replaced. The original type of dst stays, so an entry created as
      // int still reports int after receiving a value created as int64_t.
      dst.any_ = any_;
    }
    else if(isNumber() && dst.isNumber())
    {
      // The cast runs before the assignment, so when the conversion is refused the exception
      // leaves dst with its previous value.
      if(dst_type == typeid(int64_t))
      {
        dst.any_ = cast<int64_t>();
      }
      else if(dst_type == typeid(uint64_t))
      {
        dst.any_ = cast<uint64_t>();
      }
      else
      {
        dst.any_ = cast<double>();
      }
    }
    else
    {
      // Reached for a string against a number, for two different custom types, and for an empty
      // source when dst already holds a value.
      throw std::runtime_error("Any::copyInto fails");
    }
  }

private:
  template <typename T>
  std::string errorMsg() const
  {
    return StrCat("[Any::convert]: no known safe conversion between [", demangle(type()), "] and [",
                  demangle(typeid(T)), "]");
  }

  template <typename SRC, typename DST>
  Expected<DST> convertNumberTo() const
  {
    DST out{};
    // convertNumber reports failure through its returned text; an empty text means that out holds
    // the result.
    const std::string err = details::convertNumber<SRC, DST>(std::any_cast<SRC>(any_), out);
    if(!err.empty())
    {
      return nonstd::make_unexpected(StrCat(errorMsg<DST>(), ": ", err));
    }
    return out;
  }

  template <typename DST>
  Expected<DST> convert() const;

  std::any any_;
  std::type_index original_type_;
};

template <typename DST>
Expected<DST> Any::convert() const
{
  const auto& type = any_.type();
  if constexpr(std::is_same_v<DST, std::string>)
  {
    // A stored string does not get this far, since tryCast() returns it as an exact match. Only
    // numbers are formatted here; std::to_string writes a double with six decimals, so 0.5 becomes
    // "0.500000".
    if(type == typeid(int64_t))
    {
      return std::to_string(std::any_cast<int64_t>(any_));
    }
    if(type == typeid(uint64_t))
    {
      return std::to_string(std::any_cast<uint64_t>(any_));
    }
    if(type == typeid(double))
    {
      return std::to_string(std::any_cast<double>(any_));
    }
  }
  else if constexpr(std::is_arithmetic_v<DST>)
  {
    if(type == typeid(int64_t))
    {
      return convertNumberTo<int64_t, DST>();
    }
    if(type == typeid(uint64_t))
    {
      return convertNumberTo<uint64_t, DST>();
    }
    if(type == typeid(double))
    {
      return convertNumberTo<double, DST>();
    }
    // Text is not parsed into a bool: a stored string falls through to the error at the end. Other
    // arithmetic targets go through parseNumber, whose exceptions become an error result so that
    // tryCast() can return them.
    if constexpr(!std::is_same_v<DST, bool>)
    {
      if(type == typeid(std::string))
      {
        try
        {
          return details::parseNumber<DST>(std::any_cast<const std::string&>(any_));
        }
        catch(const std::exception& err)
        {
          return nonstd::make_unexpected(std::string(err.what()));
        }
      }
    }
  }
  else if constexpr(std::is_enum_v<DST>)
  {
    // An enum is stored as int64_t, so it comes back through this branch and not through the exact
    // match in tryCast(). Text is accepted as a number, not as the name of an enumerator.
    if(type == typeid(int64_t))
    {
      return static_cast<DST>(std::any_cast<int64_t>(any_));
    }
    if(type == typeid(uint64_t))
    {
      return static_cast<DST>(std::any_cast<uint64_t>(any_));
    }
    if(type == typeid(std::string))
    {
      try
      {
        return static_cast<DST>(
            details::parseNumber<int64_t>(std::any_cast<const std::string&>(any_)));
      }
      catch(const std::exception& err)
      {
        return nonstd::make_unexpected(std::string(err.what()));
      }
    }
  }
  return nonstd::make_unexpected(errorMsg<DST>());
}

template <typename T>
Expected<T> Any::tryCast() const
{
  static_assert(!std::is_reference_v<T>,
                "Any::cast uses value semantic, can not cast to reference");
  // Emptiness is thrown even here, not returned as an error, so a caller that relies on the
  // Expected result must check empty() first.
  if(any_.has_value() == false)
  {
    throw std::runtime_error("Any::cast failed because it is empty");
  }
  // Custom types can be read only through this exact match, as convert() has branches for strings,
  // numbers and enums alone.
  if(castedType() == typeid(T))
  {
    return std::any_cast<T>(any_);
  }
  return convert<T>();
}

}  // namespace BT

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// The vocabulary shared by every part of the library: node status and type,
// port declarations with their types and defaults, and the text conversions
// through which XML literals and string blackboard entries become typed values.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "behaviortree_cpp/exceptions.h"
#include "behaviortree_cpp/utils/demangle_util.h"
#include "behaviortree_cpp/contrib/expected.hpp"
#include "behaviortree_cpp/utils/safe_any.hpp"

namespace BT
{

using StringView = std::string_view;

// Defines the status and type enums of tree nodes and describes ports in a form that can be used
// at run time. A port helper such as InputPort<T> checks the name, records the type and picks a
// text converter for T at compile time; the resulting name and PortInfo pair goes into a
// PortsList, which getProvidedPorts fetches from a node class. Text becomes a typed value through
// convertFromString, and toStr goes the other way. Types without a conversion still compile, and
// fail or yield an empty value only when text is converted.
enum class NodeType
{
  UNDEFINED = 0,
  ACTION,
  CONDITION,
  CONTROL,
  DECORATOR,
  SUBTREE
};

// IDLE is zero, so a value-initialised status is IDLE.
enum class NodeStatus
{
  IDLE = 0,
  RUNNING = 1,
  SUCCESS = 2,
  FAILURE = 3,
  SKIPPED = 4,
};

// Active covers finished nodes too: RUNNING, SUCCESS and FAILURE all count, while IDLE and SKIPPED
// do not.
inline bool isStatusActive(const NodeStatus& status)
{
  return status != NodeStatus::IDLE && status != NodeStatus::SKIPPED;
}

// SKIPPED is not a completion, so a caller waiting for a result must handle it separately.
inline bool isStatusCompleted(const NodeStatus& status)
{
  return status == NodeStatus::SUCCESS || status == NodeStatus::FAILURE;
}

enum class PortDirection
{
  INPUT,
  OUTPUT,
  INOUT
};

using Duration = std::chrono::high_resolution_clock::duration;
using TimePoint = std::chrono::high_resolution_clock::time_point;

using KeyValueVector = std::vector<std::pair<std::string, std::string>>;

// The type of a port declared without one: any value is accepted.
struct AnyTypeAllowed
{};

// The parts are views that own no characters, so the text they refer to must outlive them.
std::vector<StringView> splitString(const StringView& strToSplit, char delimeter);

//------------------------------------------------------------------------
// Text conversion. Specialise convertFromString<T> for your own types to make
// them usable as XML literals and from string blackboard entries.

template <typename T>
[[nodiscard]] inline T convertFromString(StringView /*str*/)
{
  // Reached only for a type without a specialization. The call compiles, so the missing conversion
  // shows up at run time, first on stderr and then as a LogicError.
  auto type_name = BT::demangle(typeid(T));
  std::cerr << "You (maybe indirectly) called BT::convertFromString() for type [" << type_name
            << "], but I can't find the template specialization.\n"
            << std::endl;
  throw LogicError(std::string("You didn't implement the template specialization of "
                               "convertFromString for this type: ") +
                   type_name);
}

// Specializations must be declared before their first use, here the converter template further
// down; otherwise the throwing primary template would be chosen for these types.
template <>
[[nodiscard]] std::string convertFromString<std::string>(StringView str);
template <>
[[nodiscard]] const char* convertFromString<const char*>(StringView str);
template <>
[[nodiscard]] int8_t convertFromString<int8_t>(StringView str);
template <>
[[nodiscard]] int16_t convertFromString<int16_t>(StringView str);
template <>
[[nodiscard]] int32_t convertFromString<int32_t>(StringView str);
template <>
[[nodiscard]] int64_t convertFromString<int64_t>(StringView str);
template <>
[[nodiscard]] uint8_t convertFromString<uint8_t>(StringView str);
template <>
[[nodiscard]] uint16_t convertFromString<uint16_t>(StringView str);
template <>
[[nodiscard]] uint32_t convertFromString<uint32_t>(StringView str);
template <>
[[nodiscard]] uint64_t convertFromString<uint64_t>(StringView str);
template <>
[[nodiscard]] float convertFromString<float>(StringView str);
template <>
[[nodiscard]] double convertFromString<double>(StringView str);
// "1;2;3"
template <>
[[nodiscard]] std::vector<int> convertFromString<std::vector<int>>(StringView str);
template <>
[[nodiscard]] std::vector<double> convertFromString<std::vector<double>>(StringView str);
template <>
[[nodiscard]] std::vector<std::string> convertFromString<std::vector<std::string>>(StringView str);
// "true"/"false", "TRUE"/"FALSE", "True"/"False", "1"/"0"
template <>
[[nodiscard]] bool convertFromString<bool>(StringView str);
template <>
[[nodiscard]] NodeStatus convertFromString<NodeStatus>(StringView str);
template <>
[[nodiscard]] NodeType convertFromString<NodeType>(StringView str);
template <>
[[nodiscard]] PortDirection convertFromString<PortDirection>(StringView str);

using StringConverter = std::function<Any(StringView)>;
using StringConvertersMap = std::unordered_map<const std::type_info*, StringConverter>;

// The converter from text to an Any holding a T (empty for types that have none).
template <typename T>
inline StringConverter GetAnyFromStringFunctor()
{
  // Types that a StringView can be built from, such as std::string and const char*, need no
  // parsing, so the text is wrapped as it is.
  if constexpr(std::is_constructible_v<StringView, T>)
  {
    return [](StringView str) { return Any(str); };
  }
  else if constexpr(std::is_same_v<BT::AnyTypeAllowed, T> || std::is_same_v<BT::Any, T> ||
                    std::is_enum_v<T>)
  {
    // An empty function, not one that fails. Enums end up here as well, so a port of type
    // NodeStatus has no converter although convertFromString<NodeStatus> exists.
    return {};
  }
  else
  {
    // Parsing happens when the converter is called, so an exception from convertFromString
    // surfaces there and not when the port is declared.
    return [](StringView str) { return Any(convertFromString<T>(str)); };
  }
}

//------------------------------------------------------------------------

std::string toStr(NodeStatus status, bool colored);
// For these enums the plain overloads win over the template below, which would throw because a
// scoped enum is neither text nor arithmetic.
std::string toStr(NodeStatus status);
std::string toStr(NodeType type);
std::string toStr(PortDirection direction);

// The branch order matters: bool is also arithmetic, and without its own branch true would become
// "1". Floating-point values go through std::to_string, which gives six decimals, so 2.5 becomes
// "2.500000".
template <typename T>
inline std::string toStr(const T& value)
{
  if constexpr(std::is_convertible_v<T, std::string>)
  {
    return static_cast<std::string>(value);
  }
  else if constexpr(std::is_same_v<T, bool>)
  {
    return value ? "true" : "false";
  }
  else if constexpr(std::is_arithmetic_v<T>)
  {
    return std::to_string(value);
  }
  else
  {
    throw LogicError(StrCat("Function BT::toStr<", demangle(typeid(T)), "() not specialized"));
  }
}

// Scoped enums do not convert to int implicitly, so streaming them needs these operators.
std::ostream& operator<<(std::ostream& os, const BT::NodeStatus& status);
std::ostream& operator<<(std::ostream& os, const BT::NodeType& type);
std::ostream& operator<<(std::ostream& os, const BT::PortDirection& type);

//------------------------------------------------------------------------

// The declared type of a port or blackboard entry, with its text converter.
class TypeInfo
{
public:
  // Derives the type and its converter from the same T, which keeps the two consistent.
  template <typename T>
  static TypeInfo Create()
  {
    return TypeInfo{ typeid(T), GetAnyFromStringFunctor<T>() };
  }

  // Without a type the converter stays empty and isStronglyTyped returns false.
  TypeInfo() : type_info_(typeid(AnyTypeAllowed)), type_str_("AnyTypeAllowed") {}

  // The pair is stored without a check that they belong together, so a caller must pass a
  // converter that produces type_info.
  TypeInfo(std::type_index type_info, StringConverter conv)
    : type_info_(type_info), converter_(std::move(conv)), type_str_(BT::demangle(type_info))
  {}

  const std::type_index& type() const
  {
    return type_info_;
  }

  const std::string& typeName() const
  {
    return type_str_;
  }

  // Parses text into a value of this type; empty when there is no converter.
  Any parseString(const char* str) const;
  Any parseString(const std::string& str) const;

  // Takes arguments that are not text and gives an empty Any. A StringView also lands here,
  // because it does not convert implicitly to std::string; pass a std::string to have it parsed.
  template <typename T>
  Any parseString(const T&) const
  {
    return {};
  }

  // Both AnyTypeAllowed and Any count as untyped, so a port declared with either one places no
  // demand on the value's type.
  bool isStronglyTyped() const
  {
    return type_info_ != typeid(AnyTypeAllowed) && type_info_ != typeid(BT::Any);
  }

  // Test the result before calling it: calling an empty std::function throws
  // std::bad_function_call.
  const StringConverter& converter() const
  {
    return converter_;
  }

private:
  // A type_index can be copied and assigned, unlike the type_info it wraps, so TypeInfo can be
  // kept by value in containers.
  std::type_index type_info_;
  StringConverter converter_;
  std::string type_str_;
};

class PortInfo : public TypeInfo
{
public:
  // The default argument makes PortInfo default-constructible, which operator[] of a PortsList
  // needs when it inserts a new name.
  PortInfo(PortDirection direction = PortDirection::INOUT) : TypeInfo(), direction_(direction) {}

  PortInfo(PortDirection direction, std::type_index type_info, StringConverter conv)
    : TypeInfo(type_info, std::move(conv)), direction_(direction)
  {}

  PortDirection direction() const
  {
    return direction_;
  }

  const std::string& description() const
  {
    return description_;
  }

  void setDescription(StringView description)
  {
    description_ = std::string(description);
  }

  // Keeps the default twice, as a value and as text. The value is stored first, so it stays set
  // when toStr throws; the text then keeps its former content, which is empty on a new port.
  // Exceptions other than LogicError pass through to the caller.
  template <typename T>
  void setDefaultValue(const T& default_value)
  {
    default_value_ = Any(default_value);
    try
    {
      default_value_str_ = BT::toStr(default_value);
    }
    catch(LogicError&)
    {
      // A type without a text form has a default value but no text for it.
    }
  }

  const Any& defaultValue() const
  {
    return default_value_;
  }

  const std::string& defaultValueString() const
  {
    return default_value_str_;
  }

private:
  PortDirection direction_;
  std::string description_;
  Any default_value_;
  std::string default_value_str_;
};

// True unless the name is reserved ("name", "ID", or starting with '_') or
// does not start with a letter.
bool IsAllowedPortName(StringView str);

// Every port helper ends up here, so the name check applies to all of them. With no T given the
// port is untyped and has an empty converter.
template <typename T = AnyTypeAllowed>
std::pair<std::string, PortInfo> CreatePort(PortDirection direction, StringView name,
                                            StringView description = {})
{
  auto sname = static_cast<std::string>(name);
  if(!IsAllowedPortName(sname))
  {
    throw RuntimeError(
        "The name of a port must not be `name` or `ID` "
        "and must start with an alphabetic character. "
        "Underscore is reserved.");
  }
  std::pair<std::string, PortInfo> out = { sname, PortInfo(direction, typeid(T),
                                                           GetAnyFromStringFunctor<T>()) };
  if(!description.empty())
  {
    out.second.setDescription(description);
  }
  return out;
}

// With two arguments the second is the description, as in InputPort("value", "some text"). A
// default value needs the three-argument overload, whose description is mandatory.
template <typename T = AnyTypeAllowed>
inline std::pair<std::string, PortInfo> InputPort(StringView name, StringView description = {})
{
  return CreatePort<T>(PortDirection::INPUT, name, description);
}

template <typename T = AnyTypeAllowed>
inline std::pair<std::string, PortInfo> OutputPort(StringView name, StringView description = {})
{
  return CreatePort<T>(PortDirection::OUTPUT, name, description);
}

template <typename T = AnyTypeAllowed>
inline std::pair<std::string, PortInfo> BidirectionalPort(StringView name,
                                                          StringView description = {})
{
  return CreatePort<T>(PortDirection::INOUT, name, description);
}

namespace details
{
template <typename T, typename DefaultT>
inline std::pair<std::string, PortInfo> PortWithDefault(PortDirection direction, StringView name,
                                                        const DefaultT& default_value,
                                                        StringView description)
{
  // Stops an unusable default at compile time: it must have the port's type, be text or convert to
  // the port's type.
  static_assert(std::is_same_v<T, DefaultT> || std::is_constructible_v<StringView, DefaultT> ||
                    std::is_convertible_v<DefaultT, T>,
                "The default value must be either the same of the port or a string");
  auto out = CreatePort<T>(direction, name, description);
  // Text is stored as a string whatever T is and is not parsed here. An int port can therefore
  // have the default "{key}", which refers to a blackboard entry, or "42", which stays text at
  // this point.
  if constexpr(std::is_constructible_v<StringView, DefaultT>)
  {
    out.second.setDefaultValue(std::string(default_value));
  }
  else
  {
    // The cast stores the port's own type: a double port given the int 3 holds 3.0, with the text
    // "3.000000".
    out.second.setDefaultValue(static_cast<T>(default_value));
  }
  return out;
}
}  // namespace details

// DefaultT is deduced from the argument, so a call names only T and may still pass text for a port
// that is not text.
template <typename T = AnyTypeAllowed, typename DefaultT = T>
inline std::pair<std::string, PortInfo> InputPort(StringView name, const DefaultT& default_value,
                                                  StringView description)
{
  return details::PortWithDefault<T>(PortDirection::INPUT, name, default_value, description);
}

template <typename T = AnyTypeAllowed, typename DefaultT = T>
inline std::pair<std::string, PortInfo> BidirectionalPort(StringView name,
                                                          const DefaultT& default_value,
                                                          StringView description)
{
  return details::PortWithDefault<T>(PortDirection::INOUT, name, default_value, description);
}

template <typename T = AnyTypeAllowed>
inline std::pair<std::string, PortInfo> OutputPort(StringView name, StringView default_value,
                                                   StringView description)
{
  // The empty test must come first, since front() and back() are undefined on an empty view.
  // "{result}" passes, "result" throws.
  if(default_value.empty() || default_value.front() != '{' || default_value.back() != '}')
  {
    throw LogicError(
        "Output port can only refer to blackboard entries, i.e. use the syntax "
        "'{port_name}'");
  }
  auto out = CreatePort<T>(PortDirection::OUTPUT, name, description);
  out.second.setDefaultValue(std::string(default_value));
  return out;
}

using PortsList = std::unordered_map<std::string, PortInfo>;

// Detects a static `PortsList providedPorts()` in a node class.
template <typename T, typename = void>
struct has_static_method_providedPorts : std::false_type
{};

// Chosen only when T::providedPorts() can be called without an object or arguments and returns
// exactly PortsList by value. A method that returns a reference does not match, and the class is
// then treated as having no ports.
template <typename T>
struct has_static_method_providedPorts<
    T, typename std::enable_if_t<std::is_same_v<decltype(T::providedPorts()), PortsList>>>
  : std::true_type
{};

// The if constexpr discards the call for classes without the method, which would not compile
// otherwise; they get an empty list.
template <typename T>
inline PortsList getProvidedPorts()
{
  if constexpr(has_static_method_providedPorts<T>::value)
  {
    return T::providedPorts();
  }
  else
  {
    return {};
  }
}

// The blackboard bookkeeping of a value read from a port.
struct Timestamp
{
  // Both parts start at zero. The time is a plain duration that names no clock, so compare it only
  // with values taken from the same source.
  uint64_t seq = 0;
  std::chrono::nanoseconds time = std::chrono::nanoseconds(0);
};

}  // namespace BT

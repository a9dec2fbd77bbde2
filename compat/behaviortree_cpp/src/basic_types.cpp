// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/basic_types.h"
#include "name_rules.h"

#include <cctype>

namespace BT
{

// Translates between text and the basic types of the library: numbers, lists, booleans, node
// states, node types and port directions. Lists are cut up by splitString() and each part is then
// converted on its own; numbers are left to details::parseNumber. The toStr() overloads go the
// other way and feed the stream operators, while TypeInfo::parseString() applies the converter
// stored for a port's type. The name checks at the end decide which attribute names a port may
// use. The parts returned by splitString() are views into the given text, which must outlive them.
std::vector<StringView> splitString(const StringView& strToSplit, char delimeter)
{
  // "a;;b" has an empty part in the middle; a trailing delimiter adds none.
  std::vector<StringView> parts;
  size_t pos = 0;
  // An empty text never enters the loop and gives an empty list, not a list with one empty part.
  while(pos < strToSplit.size())
  {
    size_t end = strToSplit.find(delimeter, pos);
    if(end == StringView::npos)
    {
      end = strToSplit.size();
    }
    parts.push_back(strToSplit.substr(pos, end - pos));
    // Steps over the delimiter. For "a;" the position becomes 2, the size of the text, and the
    // loop ends with the single part "a". After a last part without a delimiter it lies one past
    // the size, which ends the loop as well.
    pos = end + 1;
  }
  return parts;
}

template <>
std::string convertFromString<std::string>(StringView str)
{
  return std::string(str);
}

template <>
const char* convertFromString<const char*>(StringView str)
{
  // No copy is made: the pointer refers to the caller's characters and is valid only as long as
  // they are.
  return str.data();
}

// This and the other numeric specialisations share parseNumber with the string branch of Any, so a
// number in port text and one in a stored string are read by the same rules.
template <>
int8_t convertFromString<int8_t>(StringView str)
{
  return details::parseNumber<int8_t>(str);
}
template <>
int16_t convertFromString<int16_t>(StringView str)
{
  return details::parseNumber<int16_t>(str);
}
template <>
int32_t convertFromString<int32_t>(StringView str)
{
  return details::parseNumber<int32_t>(str);
}
template <>
int64_t convertFromString<int64_t>(StringView str)
{
  return details::parseNumber<int64_t>(str);
}
template <>
uint8_t convertFromString<uint8_t>(StringView str)
{
  return details::parseNumber<uint8_t>(str);
}
template <>
uint16_t convertFromString<uint16_t>(StringView str)
{
  return details::parseNumber<uint16_t>(str);
}
template <>
uint32_t convertFromString<uint32_t>(StringView str)
{
  return details::parseNumber<uint32_t>(str);
}
template <>
uint64_t convertFromString<uint64_t>(StringView str)
{
  return details::parseNumber<uint64_t>(str);
}
template <>
float convertFromString<float>(StringView str)
{
  return details::parseNumber<float>(str);
}
template <>
double convertFromString<double>(StringView str)
{
  return details::parseNumber<double>(str);
}

// "1;2;3" gives {1, 2, 3} and an empty text gives an empty vector. An exception from one part
// leaves the function, so no partial list is returned.
template <>
std::vector<int> convertFromString<std::vector<int>>(StringView str)
{
  std::vector<int> out;
  for(const auto& part : splitString(str, ';'))
  {
    out.push_back(convertFromString<int>(part));
  }
  return out;
}

template <>
std::vector<double> convertFromString<std::vector<double>>(StringView str)
{
  std::vector<double> out;
  for(const auto& part : splitString(str, ';'))
  {
    out.push_back(convertFromString<double>(part));
  }
  return out;
}

// Parts are copied as they stand, without trimming: "a; b" gives "a" and " b", and "a;;b" keeps an
// empty string in the middle.
template <>
std::vector<std::string> convertFromString<std::vector<std::string>>(StringView str)
{
  std::vector<std::string> out;
  for(const auto& part : splitString(str, ';'))
  {
    out.emplace_back(part);
  }
  return out;
}

// Only these eight spellings are accepted. Other capitalisation, surrounding blanks or an empty
// text end in the exception.
template <>
bool convertFromString<bool>(StringView str)
{
  if(str == "1" || str == "true" || str == "TRUE" || str == "True")
  {
    return true;
  }
  if(str == "0" || str == "false" || str == "FALSE" || str == "False")
  {
    return false;
  }
  throw RuntimeError(StrCat("convertFromString(): invalid bool conversion [", str, "]"));
}

// Matches the uncoloured output of toStr(NodeStatus) exactly, including case, so the two form a
// round trip.
template <>
NodeStatus convertFromString<NodeStatus>(StringView str)
{
  if(str == "IDLE")
  {
    return NodeStatus::IDLE;
  }
  if(str == "RUNNING")
  {
    return NodeStatus::RUNNING;
  }
  if(str == "SUCCESS")
  {
    return NodeStatus::SUCCESS;
  }
  if(str == "FAILURE")
  {
    return NodeStatus::FAILURE;
  }
  if(str == "SKIPPED")
  {
    return NodeStatus::SKIPPED;
  }
  throw RuntimeError(StrCat("Cannot convert this to NodeStatus: ", str));
}

// Unlike the conversions for NodeStatus and PortDirection, an unknown name does not throw but
// gives UNDEFINED, which the caller has to check for.
template <>
NodeType convertFromString<NodeType>(StringView str)
{
  if(str == "Action")
  {
    return NodeType::ACTION;
  }
  if(str == "Condition")
  {
    return NodeType::CONDITION;
  }
  if(str == "Control")
  {
    return NodeType::CONTROL;
  }
  if(str == "Decorator")
  {
    return NodeType::DECORATOR;
  }
  if(str == "SubTree")
  {
    return NodeType::SUBTREE;
  }
  return NodeType::UNDEFINED;
}

// The mixed-case form is the one toStr(PortDirection) writes; the upper-case form is accepted
// besides it. Lower case throws.
template <>
PortDirection convertFromString<PortDirection>(StringView str)
{
  if(str == "Input" || str == "INPUT")
  {
    return PortDirection::INPUT;
  }
  if(str == "Output" || str == "OUTPUT")
  {
    return PortDirection::OUTPUT;
  }
  if(str == "InOut" || str == "INOUT")
  {
    return PortDirection::INOUT;
  }
  throw RuntimeError(StrCat("Cannot convert this to PortDirection: ", str));
}

// The coloured form wraps the name in ANSI terminal sequences and ends with a reset, so text
// printed after it keeps its normal colour. It is not readable by convertFromString<NodeStatus>().
std::string toStr(NodeStatus status, bool colored)
{
  if(!colored)
  {
    return toStr(status);
  }
  switch(status)
  {
    case NodeStatus::SUCCESS:
      return "\x1b[32mSUCCESS\x1b[0m";
    case NodeStatus::FAILURE:
      return "\x1b[31mFAILURE\x1b[0m";
    case NodeStatus::RUNNING:
      return "\x1b[33mRUNNING\x1b[0m";
    case NodeStatus::SKIPPED:
      return "\x1b[34mSKIPPED\x1b[0m";
    case NodeStatus::IDLE:
      return "\x1b[36mIDLE\x1b[0m";
  }
  return "Undefined";
}

std::string toStr(NodeStatus status)
{
  switch(status)
  {
    case NodeStatus::SUCCESS:
      return "SUCCESS";
    case NodeStatus::FAILURE:
      return "FAILURE";
    case NodeStatus::RUNNING:
      return "RUNNING";
    case NodeStatus::IDLE:
      return "IDLE";
    case NodeStatus::SKIPPED:
      return "SKIPPED";
  }
  // Reached only for a value outside the enumerators; the coloured overload returns "Undefined" in
  // that case.
  return "";
}

std::string toStr(NodeType type)
{
  switch(type)
  {
    case NodeType::ACTION:
      return "Action";
    case NodeType::CONDITION:
      return "Condition";
    case NodeType::DECORATOR:
      return "Decorator";
    case NodeType::CONTROL:
      return "Control";
    case NodeType::SUBTREE:
      return "SubTree";
    case NodeType::UNDEFINED:
      // Leaves the switch for the shared return below, which also covers values outside the
      // enumerators.
      break;
  }
  return "Undefined";
}

std::string toStr(PortDirection direction)
{
  switch(direction)
  {
    case PortDirection::INPUT:
      return "Input";
    case PortDirection::OUTPUT:
      return "Output";
    case PortDirection::INOUT:
      return "InOut";
  }
  return "InOut";
}

std::ostream& operator<<(std::ostream& os, const NodeStatus& status)
{
  return os << toStr(status);
}

std::ostream& operator<<(std::ostream& os, const NodeType& type)
{
  return os << toStr(type);
}

std::ostream& operator<<(std::ostream& os, const PortDirection& type)
{
  return os << toStr(type);
}

// Without a converter the result is an empty Any. Casting that throws, so callers test empty()
// first.
Any TypeInfo::parseString(const char* str) const
{
  if(converter_)
  {
    return converter_(str);
  }
  return {};
}

Any TypeInfo::parseString(const std::string& str) const
{
  if(converter_)
  {
    return converter_(str);
  }
  return {};
}

bool IsAllowedPortName(StringView str)
{
  if(str.empty())
  {
    return false;
  }
  if(str == "name" || str == "ID")
  {
    return false;
  }
  // Only the first character is checked, so "goal_1" passes while "_goal" and "1goal" do not. The
  // cast is needed because isalpha is undefined for negative char values, which non-ASCII bytes
  // can produce.
  return std::isalpha(static_cast<unsigned char>(str.front())) != 0;
}

// Not the exact opposite of IsAllowedPortName(): "1goal" is neither reserved nor allowed as a port
// name.
bool IsReservedAttribute(StringView str)
{
  return str == "name" || str == "ID" || (!str.empty() && str.front() == '_');
}

}  // namespace BT

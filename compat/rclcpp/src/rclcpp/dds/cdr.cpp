// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// CDR walker over rosidl introspection tables. The in-memory size of every
// rosidl C++ primitive equals its CDR size, so contiguous arrays are copied in
// one go; bool sequences (std::vector<bool>) go through fetch/assign.
#include "rclcpp/dds/cdr.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

#include "rosidl_typesupport_introspection_cpp/field_types.hpp"

namespace rclcpp::dds
{

namespace its = rosidl_typesupport_introspection_cpp;

namespace
{

// Thrown inside the reader and writer; carries the path of the field it was
// raised in so the final CdrError names it.
struct FieldError
{
  // Built from the inside out: each enclosing message puts its member name in front, so "x"
  // becomes "position.x" and then "pose.position.x".
  std::string path;
  std::string reason;
};

// Returns 0 for strings, messages and unknown ids. Callers must check for that before they divide
// by the size or copy with it.
size_t primitive_size(uint8_t type_id)
{
  switch (type_id) {
    case its::ROS_TYPE_BOOLEAN:
    case its::ROS_TYPE_OCTET:
    case its::ROS_TYPE_UINT8:
    case its::ROS_TYPE_INT8:
    case its::ROS_TYPE_CHAR:
      return 1;
    case its::ROS_TYPE_UINT16:
    case its::ROS_TYPE_INT16:
    case its::ROS_TYPE_WCHAR:
      return 2;
    case its::ROS_TYPE_UINT32:
    case its::ROS_TYPE_INT32:
    case its::ROS_TYPE_FLOAT:
      return 4;
    case its::ROS_TYPE_UINT64:
    case its::ROS_TYPE_INT64:
    case its::ROS_TYPE_DOUBLE:
      return 8;
    case its::ROS_TYPE_LONG_DOUBLE:
      return 16;
    default:
      return 0;
  }
}

const MessageMembers * nested_members(const its::MessageMember & member);

// The fewest bytes a message of this type takes on the wire (alignment
// aside): a sequence announcing more elements than fit is refused before
// anything is allocated for it.
size_t minimum_message_size(const MessageMembers * members);

// A string counts as its 4-byte length alone, because the reader accepts a length of 0 with
// nothing after it.
size_t minimum_element_size(const its::MessageMember & member)
{
  switch (member.type_id_) {
    case its::ROS_TYPE_STRING:
    case its::ROS_TYPE_WSTRING:
      return 4;
    case its::ROS_TYPE_MESSAGE:
      return minimum_message_size(nested_members(member));
    default:
      return primitive_size(member.type_id_);
  }
}

size_t minimum_message_size(const MessageMembers * members)
{
  // The tables are walked once per type and thread; being thread_local, the cache needs no lock.
  thread_local std::unordered_map<const MessageMembers *, size_t> known;
  const auto found = known.find(members);
  if (found != known.end()) {
    return found->second;
  }
  size_t total = 0;
  for (uint32_t i = 0; i < members->member_count_; ++i) {
    const its::MessageMember & member = members->members_[i];
    if (!member.is_array_) {
      total += minimum_element_size(member);
    } else if (member.array_size_ > 0 && !member.is_upper_bound_) {
      // Fixed arrays have no length prefix, so they count in full: 3 doubles add 24. Other
      // sequences may be empty and add only their 4-byte length.
      total += member.array_size_ * minimum_element_size(member);
    } else {
      total += 4;
    }
  }
  // A message without fields still takes one byte on the wire. This also keeps the result above
  // zero for the division in read_member.
  total = std::max<size_t>(total, 1);
  known.emplace(members, total);
  return total;
}

// array_size_ alone does not decide this: for a bounded sequence it holds the bound. An array of 3
// is fixed, while a sequence of at most 3 has the same array_size_ but is_upper_bound_ set and
// carries a length on the wire.
bool is_fixed_array(const its::MessageMember & member)
{
  return member.is_array_ && member.array_size_ > 0 && !member.is_upper_bound_;
}

const MessageMembers * nested_members(const its::MessageMember & member)
{
  return static_cast<const MessageMembers *>(member.members_->data);
}

// The stride between elements in memory, not on the wire: a std::string takes sizeof(std::string)
// however long its text is.
size_t element_memory_size(const its::MessageMember & member)
{
  switch (member.type_id_) {
    case its::ROS_TYPE_STRING:
      return sizeof(std::string);
    case its::ROS_TYPE_WSTRING:
      return sizeof(std::u16string);
    case its::ROS_TYPE_MESSAGE:
      return nested_members(member)->size_of_;
    default:
      return primitive_size(member.type_id_);
  }
}

// Prefers the accessor from the introspection table, which knows the container. Without one, the
// field is taken as a plain array and the address is worked out from the stride.
const void * element(const its::MessageMember & member, const void * field, size_t index)
{
  if (member.get_const_function != nullptr) {
    return member.get_const_function(field, index);
  }
  return static_cast<const unsigned char *>(field) + index * element_memory_size(member);
}

void * element(const its::MessageMember & member, void * field, size_t index)
{
  if (member.get_function != nullptr) {
    return member.get_function(field, index);
  }
  return static_cast<unsigned char *>(field) + index * element_memory_size(member);
}

// Swaps byte order value by value. With size 4 and count 2, bytes 0-3 and 4-7 are reversed
// separately, so the elements keep their places.
void reverse_each(unsigned char * data, size_t count, size_t size)
{
  for (size_t i = 0; i < count; ++i) {
    std::reverse(data + i * size, data + (i + 1) * size);
  }
}

}  // namespace

CdrWriter::CdrWriter(std::vector<unsigned char> & out) : out_(out) {}

void CdrWriter::begin(std::vector<unsigned char> & out)
{
  out.clear();
  out.insert(out.end(), {0x00, 0x01, 0x00, 0x00});
}

void CdrWriter::finish(std::vector<unsigned char> & out)
{
  // Adding 3 and clearing the low two bits rounds up: 13 bytes become 16, and 12 stay 12. The
  // added bytes are zero.
  out.resize((out.size() + 3) & ~size_t{3}, 0);
}

void CdrWriter::align(size_t n)
{
  // The 4 header bytes do not count. With 9 bytes in the buffer the offset is 5, so n = 4 gives 3
  // bytes of padding. The outer % n turns a full n into 0 when the offset is already aligned.
  const size_t offset = out_.size() - 4;
  const size_t padding = (n - offset % n) % n;
  out_.insert(out_.end(), padding, 0);
}

void CdrWriter::put(const void * data, size_t size, size_t alignment)
{
  align(alignment);
  const auto * bytes = static_cast<const unsigned char *>(data);
  out_.insert(out_.end(), bytes, bytes + size);
}

void CdrWriter::write_u32(uint32_t value) { put(&value, 4, 4); }
void CdrWriter::write_u64(uint64_t value) { put(&value, 8, 8); }
void CdrWriter::write_i64(int64_t value) { put(&value, 8, 8); }

void CdrWriter::write_string(const std::string & value)
{
  // The length includes the terminating NUL: "abc" is written as 4, then the three characters and
  // a zero byte. An empty string has length 1.
  write_u32(static_cast<uint32_t>(value.size() + 1));
  out_.insert(out_.end(), value.begin(), value.end());
  out_.push_back(0);
}

void CdrWriter::write_wstring(const std::u16string & value)
{
  // rmw_cyclonedds' legacy encoding: a character count, each character as a
  // 4-byte wchar_t, no terminator.
  write_u32(static_cast<uint32_t>(value.size()));
  for (char16_t c : value) {
    const uint32_t wide = c;
    // Alignment 1 adds no padding; none is needed, since the 4-byte count has just left the buffer
    // on a 4-byte boundary.
    put(&wide, 4, 1);
  }
}

void CdrWriter::write_message(const MessageMembers * members, const void * message)
{
  // An empty structure is sent as a single zero byte, which read_message skips again.
  if (members->member_count_ == 0) {
    out_.push_back(0);
    return;
  }
  const auto * base = static_cast<const unsigned char *>(message);
  for (uint32_t i = 0; i < members->member_count_; ++i) {
    const its::MessageMember & member = members->members_[i];
    try {
      write_member(member, base + member.offset_);
    } catch (FieldError & e) {
      // The exception is caught by reference and rethrown with a bare throw, so the longer path
      // travels on to the next enclosing message.
      e.path = std::string(member.name_) + (e.path.empty() ? "" : "." + e.path);
      throw;
    }
  }
}

void CdrWriter::write_member(const its::MessageMember & member, const void * field)
{
  if (!member.is_array_) {
    write_elements(member, field, 1);
    return;
  }
  size_t count = member.array_size_;
  // Only sequences write their count. For a fixed array both sides take it from the introspection
  // table.
  if (!is_fixed_array(member)) {
    count = member.size_function(field);
    if (member.is_upper_bound_ && count > member.array_size_) {
      throw FieldError{
        "", "sequence of " + std::to_string(count) + " elements exceeds its bound " +
              std::to_string(member.array_size_)};
    }
    write_u32(static_cast<uint32_t>(count));
  }
  write_elements(member, field, count);
}

void CdrWriter::write_elements(const its::MessageMember & member, const void * field, size_t count)
{
  // An empty sequence writes nothing after its length, not even alignment.
  if (count == 0) {
    return;
  }
  // Decides how the data is reached: a sequence field is a container that needs the accessor
  // functions, while a fixed array or single value starts at the field address itself.
  const bool sequence = member.is_array_ && !is_fixed_array(member);
  switch (member.type_id_) {
    case its::ROS_TYPE_STRING:
      for (size_t i = 0; i < count; ++i) {
        const auto & s =
          *static_cast<const std::string *>(member.is_array_ ? element(member, field, i) : field);
        if (member.string_upper_bound_ > 0 && s.size() > member.string_upper_bound_) {
          throw FieldError{
            "", "string of " + std::to_string(s.size()) + " characters exceeds its bound " +
                  std::to_string(member.string_upper_bound_)};
        }
        write_string(s);
      }
      return;
    case its::ROS_TYPE_WSTRING:
      for (size_t i = 0; i < count; ++i) {
        write_wstring(*static_cast<const std::u16string *>(
          member.is_array_ ? element(member, field, i) : field));
      }
      return;
    case its::ROS_TYPE_MESSAGE:
      for (size_t i = 0; i < count; ++i) {
        write_message(nested_members(member), member.is_array_ ? element(member, field, i) : field);
      }
      return;
    case its::ROS_TYPE_BOOLEAN:
      if (sequence) {
        for (size_t i = 0; i < count; ++i) {
          // std::vector<bool> packs its values, so there is no bool in memory to point at and each
          // one is fetched into a local.
          bool value = false;
          member.fetch_function(field, i, &value);
          out_.push_back(value ? 1 : 0);
        }
      } else {
        for (size_t i = 0; i < count; ++i) {
          out_.push_back(static_cast<const bool *>(field)[i] ? 1 : 0);
        }
      }
      return;
    default: {
      const size_t size = primitive_size(member.type_id_);
      if (size == 0) {
        throw FieldError{"", "unsupported field type id " + std::to_string(member.type_id_)};
      }
      const void * data = sequence ? member.get_const_function(field, 0) : field;
      // Aligning once is enough for the whole run, because each size is a multiple of its
      // alignment. Alignment stops at 8, so a 16-byte long double may start at offset 8.
      put(data, size * count, std::min<size_t>(size, 8));
      return;
    }
  }
}

CdrReader::CdrReader(const unsigned char * data, size_t size)
: data_(data), size_(size), pos_(4), swap_(false)
{
  if (size < 4) {
    throw CdrError(
      "sample of " + std::to_string(size) + " bytes is shorter than its encapsulation header");
  }
  // The second header byte gives the byte order: 0x00 is big-endian, so values from such a sample
  // are reversed after copying.
  swap_ = data[1] == 0x00;
}

void CdrReader::need(size_t n, const char * what)
{
  // Comparing with the bytes left, rather than adding n to pos_, cannot overflow. It relies on
  // pos_ never passing size_, which holds because the constructor refuses fewer than 4 bytes and
  // each advance is checked first.
  if (n > size_ - pos_) {
    throw FieldError{
      "", std::string(what) + " needs " + std::to_string(n) + " bytes, " +
            std::to_string(size_ - pos_) + " left"};
  }
}

void CdrReader::align(size_t n)
{
  const size_t offset = pos_ - 4;
  const size_t padding = (n - offset % n) % n;
  need(padding, "alignment");
  pos_ += padding;
}

void CdrReader::get(void * out, size_t size, size_t alignment)
{
  align(alignment);
  need(size, "value");
  std::memcpy(out, data_ + pos_, size);
  pos_ += size;
}

uint32_t CdrReader::read_u32(const char * what)
{
  // Does its own align and need instead of calling get, so that a sample ending here is reported
  // as, say, a missing "sequence length".
  align(4);
  need(4, what);
  uint32_t value;
  std::memcpy(&value, data_ + pos_, 4);
  pos_ += 4;
  if (swap_) {
    reverse_each(reinterpret_cast<unsigned char *>(&value), 1, 4);
  }
  return value;
}

uint64_t CdrReader::read_u64()
{
  uint64_t value;
  try {
    get(&value, 8, 8);
  } catch (const FieldError & e) {
    // The header is read outside read_message, where no field path exists, so the internal
    // FieldError is turned into the public CdrError here.
    throw CdrError("request header: " + e.reason);
  }
  if (swap_) {
    reverse_each(reinterpret_cast<unsigned char *>(&value), 1, 8);
  }
  return value;
}

int64_t CdrReader::read_i64() { return static_cast<int64_t>(read_u64()); }

std::string CdrReader::read_string(const its::MessageMember & member)
{
  const uint32_t length = read_u32("string length");
  if (length == 0) {
    return std::string();
  }
  // Must come before the NUL check below, which reads the last byte of the announced text.
  need(length, "string");
  if (data_[pos_ + length - 1] != 0) {
    throw FieldError{"", "string of length " + std::to_string(length) + " is not NUL-terminated"};
  }
  // The bound counts characters without the NUL, hence length - 1: a length of 11 just fits a
  // bound of 10.
  if (member.string_upper_bound_ > 0 && length - 1 > member.string_upper_bound_) {
    throw FieldError{
      "", "string of " + std::to_string(length - 1) + " characters exceeds its bound " +
            std::to_string(member.string_upper_bound_)};
  }
  std::string value(reinterpret_cast<const char *>(data_ + pos_), length - 1);
  pos_ += length;
  return value;
}

std::u16string CdrReader::read_wstring(const its::MessageMember & member)
{
  const uint32_t count = read_u32("wstring length");
  // Dividing the bytes left by 4 avoids overflow and refuses an impossible count before the string
  // is allocated. With 10 bytes left, at most 2 characters pass. The loop below can then copy
  // without further checks.
  if (count > (size_ - pos_) / 4) {
    throw FieldError{
      "", "wstring of " + std::to_string(count) + " characters needs more than the " +
            std::to_string(size_ - pos_) + " bytes left"};
  }
  if (member.string_upper_bound_ > 0 && count > member.string_upper_bound_) {
    throw FieldError{
      "", "wstring of " + std::to_string(count) + " characters exceeds its bound " +
            std::to_string(member.string_upper_bound_)};
  }
  std::u16string value(count, u'\0');
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t wide;
    std::memcpy(&wide, data_ + pos_, 4);
    if (swap_) {
      reverse_each(reinterpret_cast<unsigned char *>(&wide), 1, 4);
    }
    value[i] = static_cast<char16_t>(wide);
    pos_ += 4;
  }
  return value;
}

void CdrReader::read_message(const MessageMembers * members, void * message)
{
  // path_ only marks that a message is already being read. Nested calls find it set and pass
  // FieldError upwards; the outermost call alone turns it into CdrError, once the path is
  // complete.
  const bool top_level = path_.empty();
  if (top_level) {
    path_ = "/";
  }
  try {
    if (members->member_count_ == 0) {
      need(1, "empty structure");
      ++pos_;
      return;
    }
    auto * base = static_cast<unsigned char *>(message);
    for (uint32_t i = 0; i < members->member_count_; ++i) {
      const its::MessageMember & member = members->members_[i];
      try {
        read_member(member, base + member.offset_);
      } catch (FieldError & e) {
        e.path = std::string(member.name_) + (e.path.empty() ? "" : "." + e.path);
        throw;
      }
    }
  } catch (const FieldError & e) {
    if (!top_level) {
      throw;
    }
    throw CdrError("field '" + e.path + "': " + e.reason);
  }
}

void CdrReader::read_member(const its::MessageMember & member, void * field)
{
  if (!member.is_array_) {
    read_elements(member, field, 1);
    return;
  }
  size_t count = member.array_size_;
  if (!is_fixed_array(member)) {
    count = read_u32("sequence length");
    if (member.is_upper_bound_ && count > member.array_size_) {
      throw FieldError{
        "", "sequence of " + std::to_string(count) + " elements exceeds its bound " +
              std::to_string(member.array_size_)};
    }
    // Refuse before allocating: every element takes at least this many bytes.
    const size_t minimum = minimum_element_size(member);
    // An unknown type id gives a minimum of 0, and testing that first avoids dividing by zero.
    // Otherwise, with 800 bytes left and elements of at least 16 bytes, a count of 51 is refused.
    if (minimum == 0 || count > (size_ - pos_) / minimum) {
      throw FieldError{
        "", "sequence length " + std::to_string(count) + " does not fit in the " +
              std::to_string(size_ - pos_) + " bytes left"};
    }
    // Runs for a count of 0 too, so a message that is used again does not keep its old elements.
    // It must come before read_elements, which writes into elements that already exist.
    member.resize_function(field, count);
  }
  read_elements(member, field, count);
}

void CdrReader::read_elements(const its::MessageMember & member, void * field, size_t count)
{
  if (count == 0) {
    return;
  }
  const bool sequence = member.is_array_ && !is_fixed_array(member);
  switch (member.type_id_) {
    case its::ROS_TYPE_STRING:
      for (size_t i = 0; i < count; ++i) {
        *static_cast<std::string *>(member.is_array_ ? element(member, field, i) : field) =
          read_string(member);
      }
      return;
    case its::ROS_TYPE_WSTRING:
      for (size_t i = 0; i < count; ++i) {
        *static_cast<std::u16string *>(member.is_array_ ? element(member, field, i) : field) =
          read_wstring(member);
      }
      return;
    case its::ROS_TYPE_MESSAGE:
      for (size_t i = 0; i < count; ++i) {
        read_message(nested_members(member), member.is_array_ ? element(member, field, i) : field);
      }
      return;
    case its::ROS_TYPE_BOOLEAN:
      // Each bool is one byte, so this single check covers the unchecked reads in the loop.
      need(count, "bool array");
      for (size_t i = 0; i < count; ++i) {
        const bool value = data_[pos_++] != 0;
        if (sequence) {
          member.assign_function(field, i, &value);
        } else {
          static_cast<bool *>(field)[i] = value;
        }
      }
      return;
    default: {
      const size_t size = primitive_size(member.type_id_);
      if (size == 0) {
        throw FieldError{"", "unsupported field type id " + std::to_string(member.type_id_)};
      }
      align(std::min<size_t>(size, 8));
      // Padding is skipped first, so only bytes usable for values are counted. The division keeps
      // count * size from overflowing before the copy.
      if (count > (size_ - pos_) / size) {
        throw FieldError{
          "", std::to_string(count) + " values of " + std::to_string(size) +
                " bytes do not fit in the " + std::to_string(size_ - pos_) + " bytes left"};
      }
      // For a sequence, the address of element 0 leads to its contiguous storage, so one memcpy
      // fills the whole run and any byte swapping is done in place.
      auto * out = static_cast<unsigned char *>(sequence ? member.get_function(field, 0) : field);
      std::memcpy(out, data_ + pos_, size * count);
      pos_ += size * count;
      if (swap_ && size > 1) {
        reverse_each(out, count, size);
      }
      return;
    }
  }
}

std::vector<unsigned char> serialize_message(const MessageMembers * members, const void * message)
{
  std::vector<unsigned char> out;
  CdrWriter::begin(out);
  CdrWriter writer(out);
  try {
    writer.write_message(members, message);
  } catch (const FieldError & e) {
    throw CdrError("field '" + e.path + "': " + e.reason);
  }
  // Padding goes in only after the last field; added earlier, it would be read as message data.
  CdrWriter::finish(out);
  return out;
}

void deserialize_message(
  const MessageMembers * members, const unsigned char * data, size_t size, void * message)
{
  CdrReader reader(data, size);
  reader.read_message(members, message);
}

std::vector<unsigned char> serialize_service_message(
  const MessageMembers * members, const RequestHeader & header, const void * message)
{
  std::vector<unsigned char> out;
  CdrWriter::begin(out);
  CdrWriter writer(out);
  // Header and message share one writer, so alignment runs on across both. The two 8-byte values
  // fill offsets 0 to 15, and the message starts at offset 16.
  writer.write_u64(header.guid);
  writer.write_i64(header.sequence_number);
  try {
    writer.write_message(members, message);
  } catch (const FieldError & e) {
    throw CdrError("field '" + e.path + "': " + e.reason);
  }
  CdrWriter::finish(out);
  return out;
}

RequestHeader deserialize_request_header(const unsigned char * data, size_t size)
{
  // Reads the first 20 bytes, encapsulation header included, and leaves the rest undecoded, so no
  // message type is needed.
  CdrReader reader(data, size);
  RequestHeader header;
  header.guid = reader.read_u64();
  header.sequence_number = reader.read_i64();
  return header;
}

RequestHeader deserialize_service_message(
  const MessageMembers * members, const unsigned char * data, size_t size, void * message)
{
  CdrReader reader(data, size);
  RequestHeader header;
  // The reads must follow the order in serialize_service_message, since nothing in the sample
  // labels the values. The same reader then goes on into the message fields.
  header.guid = reader.read_u64();
  header.sequence_number = reader.read_i64();
  reader.read_message(members, message);
  return header;
}

}  // namespace rclcpp::dds

// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "goal_file.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "usage_error.hpp"
#include "value_parsing.hpp"
#include "yaml-cpp/yaml.h"

namespace vantrelo_arm_tools
{
namespace
{

// A goal is a few hundred bytes of YAML.
constexpr size_t kMaxGoalFileBytes = 1024 * 1024;

// Where a node came from, for error texts: "goal.yaml line 4: aim_trash_info.class_id".
class Place
{
public:
  Place(std::string source, std::string path) : source_(std::move(source)), path_(std::move(path))
  {
  }

  Place child(const std::string & key) const
  {
    // At the top level the path is empty, so the key stands alone without a leading dot: "" gives
    // "aim_trash_info", and its child "class_id" gives "aim_trash_info.class_id".
    return Place(source_, path_.empty() ? key : path_ + "." + key);
  }

  Place element(std::size_t index) const
  {
    // The index counts from 0, so the third number of a short pose reads
    // "aim_trash_info.map_pose[2]".
    return Place(source_, path_ + "[" + std::to_string(index) + "]");
  }

  std::string describe(const YAML::Node & node) const
  {
    std::string text = source_;
    const YAML::Mark mark = node.Mark();
    // yaml-cpp counts lines from 0 and gives a negative line for a node without a position; then
    // the text names just the source and the path.
    if (mark.line >= 0) {
      text += " line " + std::to_string(mark.line + 1);
    }
    return text + ": " + (path_.empty() ? std::string("top level") : path_);
  }

private:
  std::string source_;
  std::string path_;
};

std::string scalar_of(const YAML::Node & node, const Place & place)
{
  // A key with no value is a null node, not a scalar, so "class_id:" alone is refused here,
  // whereas an empty mapping such as "map_pose:" is accepted by read_mapping.
  if (!node.IsScalar()) {
    throw UsageError(place.describe(node) + ": expected a single value, got a list or a mapping");
  }
  return node.Scalar();
}

using KeyHandler = std::function<void(const YAML::Node &, const Place &)>;

// Walks one mapping: every key must be one of `handlers` and appear once.
void read_mapping(
  const YAML::Node & node, const Place & place, const std::map<std::string, KeyHandler> & handlers)
{
  // Nothing written means nothing to set: an empty document or a key without a value leaves the
  // target's defaults untouched.
  if (node.IsNull()) {
    return;
  }
  if (!node.IsMap()) {
    throw UsageError(place.describe(node) + ": expected a mapping of keys");
  }
  // Tracks the keys of this mapping only, so "x" may occur under both position and orientation.
  std::set<std::string> seen;
  for (const auto & entry : node) {
    const YAML::Node & key_node = entry.first;
    if (!key_node.IsScalar()) {
      throw UsageError(place.describe(key_node) + ": a key must be a plain name");
    }
    const std::string key = key_node.Scalar();
    // Looked up before the duplicate check, so an unknown key is reported as unknown at its first
    // appearance.
    const auto handler = handlers.find(key);
    if (handler == handlers.end()) {
      // Lists the accepted keys in the map's sorted order, not in message order: at the top level
      // "aim_trash_info, goal_seq, task_mode".
      std::string known;
      for (const auto & [name, unused] : handlers) {
        known += known.empty() ? name : ", " + name;
      }
      throw UsageError(
        place.child(key).describe(key_node) + ": unknown key (expected one of " + known + ")");
    }
    if (!seen.insert(key).second) {
      throw UsageError(place.child(key).describe(key_node) + ": key given twice");
    }
    // The handler gets the path extended by this key. For a nested mapping it calls read_mapping
    // again, so the path grows with each level.
    handler->second(entry.second, place.child(key));
  }
}

// The returned handler keeps a reference to the field, so it must run while the message it writes
// into still exists. The same holds for all the *_into functions here; their handlers are used up
// within the read_mapping call they are built for.
KeyHandler number_into(double & target)
{
  return [&target](const YAML::Node & node, const Place & place) {
    target = parse_number(scalar_of(node, place), place.describe(node));
  };
}

template <typename IntegerT>
KeyHandler integer_into(IntegerT & target)
{
  // The limits handed to parse_integer come from the field's own type, for example 0 to 255 for a
  // uint8_t, so that the cast afterwards does not change the value.
  return [&target](const YAML::Node & node, const Place & place) {
    target = static_cast<IntegerT>(parse_integer(
      scalar_of(node, place), std::numeric_limits<IntegerT>::min(),
      std::numeric_limits<IntegerT>::max(), place.describe(node)));
  };
}

KeyHandler bool_into(bool & target)
{
  return [&target](const YAML::Node & node, const Place & place) {
    target = parse_bool(scalar_of(node, place), place.describe(node));
  };
}

// The short form of a pose or vector: a list of numbers, as on the command line.
std::vector<double> numbers_of_list(
  const YAML::Node & node, const Place & place, const std::vector<std::size_t> & counts,
  const std::string & form)
{
  bool count_ok = false;
  // The length must equal one of the allowed counts: with {3, 7}, a list of 4 is refused rather
  // than read as a position with a partial orientation.
  for (std::size_t count : counts) {
    count_ok = count_ok || node.size() == count;
  }
  if (!count_ok) {
    throw UsageError(
      place.describe(node) + ": expected a list " + form + ", got " + std::to_string(node.size()) +
      " numbers");
  }
  std::vector<double> numbers;
  for (std::size_t i = 0; i < node.size(); ++i) {
    // Each element gets its own place, so an error names the one bad number and not the whole
    // list.
    const Place element = place.element(i);
    numbers.push_back(parse_number(scalar_of(node[i], element), element.describe(node[i])));
  }
  return numbers;
}

KeyHandler point_into(geometry_msgs::msg::Point & point)
{
  return [&point](const YAML::Node & node, const Place & place) {
    read_mapping(
      node, place,
      {{"x", number_into(point.x)}, {"y", number_into(point.y)}, {"z", number_into(point.z)}});
  };
}

KeyHandler quaternion_into(geometry_msgs::msg::Quaternion & quaternion)
{
  return [&quaternion](const YAML::Node & node, const Place & place) {
    read_mapping(
      node, place,
      {{"x", number_into(quaternion.x)},
       {"y", number_into(quaternion.y)},
       {"z", number_into(quaternion.z)},
       {"w", number_into(quaternion.w)}});
  };
}

KeyHandler pose_into(geometry_msgs::msg::Pose & pose)
{
  return [&pose](const YAML::Node & node, const Place & place) {
    // A list is the short form and replaces the whole pose. A mapping takes the other path and
    // changes only the fields it names, so a pose with just "position" keeps its default
    // orientation.
    if (node.IsSequence()) {
      pose = pose_from_numbers(numbers_of_list(node, place, {3, 7}, "[x, y, z(, qx, qy, qz, qw)]"));
      return;
    }
    read_mapping(
      node, place,
      {{"position", point_into(pose.position)},
       {"orientation", quaternion_into(pose.orientation)}});
  };
}

KeyHandler vector3_into(geometry_msgs::msg::Vector3 & vector)
{
  return [&vector](const YAML::Node & node, const Place & place) {
    if (node.IsSequence()) {
      // The length was checked to be exactly 3, which the three indexed reads below rely on.
      const std::vector<double> numbers = numbers_of_list(node, place, {3}, "[x, y, z]");
      vector.x = numbers[0];
      vector.y = numbers[1];
      vector.z = numbers[2];
      return;
    }
    read_mapping(
      node, place,
      {{"x", number_into(vector.x)}, {"y", number_into(vector.y)}, {"z", number_into(vector.z)}});
  };
}

// One handler per message field. A new field has to be added here too, or goal files that use it
// are refused as having an unknown key.
KeyHandler trash_info_into(vantrelo_protocol::msg::TrashInfo & trash)
{
  return [&trash](const YAML::Node & node, const Place & place) {
    read_mapping(
      node, place,
      {{"class_id", integer_into(trash.class_id)},
       {"location", integer_into(trash.location)},
       {"mainaxis_type", integer_into(trash.mainaxis_type)},
       {"is_transparent", bool_into(trash.is_transparent)},
       {"map_pose", pose_into(trash.map_pose)},
       {"grab_pose", pose_into(trash.grab_pose)},
       {"obb_pose", pose_into(trash.obb_pose)},
       {"obb_size", vector3_into(trash.obb_size)}});
  };
}

}  // namespace

// Parses the text to a node tree, then lets the handlers fill a local goal. An error throws before
// the return, so a caller never gets a half-filled goal.
ArmTaskGoal goal_from_yaml(const std::string & yaml_text, const std::string & source)
{
  YAML::Node root;
  // Turns the YAML library's exception into a UsageError, so that syntax errors reach the caller
  // as the same type as wrong keys and values.
  try {
    root = YAML::Load(yaml_text);
  } catch (const YAML::Exception & error) {
    throw UsageError(source + ": not valid YAML: " + error.what());
  }

  ArmTaskGoal goal;
  // The empty path marks the top level. The handlers refer into `goal`, which outlives this call.
  read_mapping(
    root, Place(source, ""),
    {{"goal_seq", integer_into(goal.goal_seq)},
     {"task_mode", integer_into(goal.task_mode)},
     {"aim_trash_info", trash_info_into(goal.aim_trash_info)}});
  return goal;
}

ArmTaskGoal load_goal_file(const std::string & path)
{
  const std::string cannot_read = "--file: cannot read goal file '" + path + "'";
  // Checked before opening: opening a FIFO waits for a writer, and a device
  // such as /dev/zero never ends.
  std::error_code error;
  // Follows symbolic links, so a link to a regular file is accepted.
  const auto status = std::filesystem::status(path, error);
  if (error) {
    throw UsageError(cannot_read);
  }
  if (status.type() != std::filesystem::file_type::regular) {
    throw UsageError(cannot_read + ": not a regular file");
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw UsageError(cannot_read);
  }
  // Read one byte past the limit, so a file that grows after the check is
  // refused as well.
  std::string text(kMaxGoalFileBytes + 1, '\0');
  // A file shorter than the buffer sets the end-of-file and fail flags, which is the normal case
  // here. That is why only bad() counts as an error below.
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (file.bad()) {
    throw UsageError("--file: error while reading goal file '" + path + "'");
  }
  // Cuts off the unread zero bytes, so the parser sees just what the file held.
  text.resize(static_cast<size_t>(file.gcount()));
  // A file of exactly 1048576 bytes passes; the buffer's one extra byte is filled only when there
  // is more.
  if (text.size() > kMaxGoalFileBytes) {
    throw UsageError(
      cannot_read + ": larger than " + std::to_string(kMaxGoalFileBytes) +
      " bytes, far more than a goal needs");
  }
  return goal_from_yaml(text, path);
}

}  // namespace vantrelo_arm_tools

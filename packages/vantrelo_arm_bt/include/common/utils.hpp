// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Helpers shared by the arm task center and its behaviour-tree plug-ins. They are
// inline so their log lines name this header and the helper as their call site.
#ifndef COMMON__UTILS_HPP_
#define COMMON__UTILS_HPP_

#include <common/logger.hpp>
#include <vantrelo_protocol/msg/trash_info.hpp>

// Logs a trash description field by field, in eleven coloured INFO lines;
// orientations are written w first.
inline void PrintfTrashInfo(const vantrelo_protocol::msg::TrashInfo & trash_info)
{
  const auto & map = trash_info.map_pose;
  const auto & grab = trash_info.grab_pose;
  const auto & obb = trash_info.obb_pose;
  const auto & size = trash_info.obb_size;
  // uint8 fields are widened so they print as numbers, never as characters.
  LOG_INFO(BLUE + "class_id: {}" + RESET, static_cast<unsigned>(trash_info.class_id));
  LOG_INFO(DIM_BLUE + "location: {}" + RESET, static_cast<unsigned>(trash_info.location));
  LOG_INFO(DIM_BLUE + "mainaxis_type: {}" + RESET, static_cast<unsigned>(trash_info.mainaxis_type));
  LOG_INFO(DIM_BLUE + "is_transparent: {}" + RESET, static_cast<bool>(trash_info.is_transparent));
  LOG_INFO(
    DIM_GREEN + "map_pose/pos:({:.6f}, {:.6f}, {:.6f})" + RESET, map.position.x, map.position.y,
    map.position.z);
  LOG_INFO(
    DIM_GREEN + "map_pose/ori:({:.6f}, {:.6f}, {:.6f}, {:.6f})" + RESET, map.orientation.w,
    map.orientation.x, map.orientation.y, map.orientation.z);
  LOG_INFO(
    GREEN + "grab_pose/pos:({:.6f}, {:.6f}, {:.6f})" + RESET, grab.position.x, grab.position.y,
    grab.position.z);
  LOG_INFO(
    GREEN + "grab_pose/ori:({:.6f}, {:.6f}, {:.6f}, {:.6f})" + RESET, grab.orientation.w,
    grab.orientation.x, grab.orientation.y, grab.orientation.z);
  LOG_INFO(
    DIM_BLUE + "obb_pose/pos:({:.6f}, {:.6f}, {:.6f})" + RESET, obb.position.x, obb.position.y,
    obb.position.z);
  LOG_INFO(
    DIM_BLUE + "obb_pose/ori:({:.6f}, {:.6f}, {:.6f}, {:.6f})" + RESET, obb.orientation.w,
    obb.orientation.x, obb.orientation.y, obb.orientation.z);
  LOG_INFO(DIM_BLUE + "obb_size:({:.6f}, {:.6f}, {:.6f})" + RESET, size.x, size.y, size.z);
}

#endif  // COMMON__UTILS_HPP_

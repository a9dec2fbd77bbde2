// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A compact text table of measured figures: a header row, then one row per
// figure, columns padded to their widest cell.
#ifndef FIGURE_TABLE_HPP_
#define FIGURE_TABLE_HPP_

#include <string>
#include <vector>

namespace task_center_bench
{

class FigureTable
{
public:
  explicit FigureTable(std::vector<std::string> header);

  // A row needs one cell per header column.
  void AddRow(std::vector<std::string> cells);
  void Print() const;

private:
  std::vector<std::vector<std::string>> rows_;
};

// `value` with `decimals` digits after the point.
std::string Fixed(double value, int decimals);

// One figure for scripts (bench/compare): a line `figure <name> <value>`,
// the unit at the end of the name.
void PrintFigure(const std::string & name, double value);

}  // namespace task_center_bench

#endif  // FIGURE_TABLE_HPP_

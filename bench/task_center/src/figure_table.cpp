// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "figure_table.hpp"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace task_center_bench
{

// Collects rows of text and prints them as a Markdown-style table, with helpers that format or
// print single numbers. The header is kept as row 0, so the cell check in AddRow and the column
// count in Print both come from the first row.
FigureTable::FigureTable(std::vector<std::string> header) { rows_.push_back(std::move(header)); }

void FigureTable::AddRow(std::vector<std::string> cells)
{
  if (cells.size() != rows_.front().size()) {
    throw std::invalid_argument(
      "table row has " + std::to_string(cells.size()) + " cells, header has " +
      std::to_string(rows_.front().size()));
  }
  rows_.push_back(std::move(cells));
}

void FigureTable::Print() const
{
  // Widths are settled over all rows before anything is printed, so the padding counts below
  // cannot go negative.
  std::vector<std::size_t> widths(rows_.front().size(), 0);
  for (const auto & row : rows_) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      widths[i] = std::max(widths[i], row[i].size());
    }
  }
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    std::string line;
    for (std::size_t i = 0; i < rows_[r].size(); ++i) {
      std::string cell = rows_[r][i];
      // The first column is a name (left-aligned), the others are figures.
      if (i == 0) {
        cell.append(widths[i] - cell.size(), ' ');
      } else {
        cell.insert(0, widths[i] - cell.size(), ' ');
      }
      line += (i == 0 ? "| " : " | ") + cell;
    }
    line += " |";
    std::printf("%s\n", line.c_str());
    if (r == 0) {
      std::string rule;
      for (std::size_t i = 0; i < widths.size(); ++i) {
        // The extra 2 covers the spaces around a cell: a column 6 wide gets 8 dashes.
        rule += "|" + std::string(widths[i] + 2, '-');
      }
      std::printf("%s|\n", rule.c_str());
    }
  }
  std::fflush(stdout);
}

std::string Fixed(double value, int decimals)
{
  // Longer text is cut to 63 characters, as snprintf keeps one byte for the terminator.
  char text[64];
  std::snprintf(text, sizeof(text), "%.*f", decimals, value);
  return text;
}

void PrintFigure(const std::string & name, double value)
{
  std::printf("figure %s %.6g\n", name.c_str(), value);
  std::fflush(stdout);
}

}  // namespace task_center_bench

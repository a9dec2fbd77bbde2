// A compact text table of measured figures: a header row, then one row per
// figure, columns padded to their widest cell.
#pragma once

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

}  // namespace task_center_bench

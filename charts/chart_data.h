// The data values of a chart read once from its table: series k is table row first data
// row + k, category j is column first data column + j; text and non-finite cells are 0.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kvchrt {

struct ChartData {
  int series = 0;
  int categories = 0;
  std::vector<double> values;  // series by series
  double value(int k, int j) const {
    return k >= 0 && j >= 0 && k < series && j < categories ? values[static_cast<size_t>(k) * categories + j] : 0.0;
  }
};

ChartData read_chart_data(std::span<const uint8_t> block);

}  // namespace kvchrt

// Small charts for the tests: a table of values built into a block.
#pragma once

#include "chart_block.h"

#include <w16/windows.h>

#include <string>
#include <vector>

namespace kvchrt_test {

// A chart of `values[series][category]` with labels "C1".. and "S1".., built the way the
// data entry dialog builds its tables: one header row and one header column.
inline HGLOBAL make_chart(const std::vector<std::vector<double>>& values, int type = CHART_BAR) {
  const int series = static_cast<int>(values.size());
  const int categories = series ? static_cast<int>(values[0].size()) : 0;
  std::vector<uint8_t> cells;
  kvchrt::CellTable t;
  t.rows = series + 1;
  t.columns = categories + 1;
  kvchrt::append_text_cell(cells, "");
  for (int j = 0; j < categories; ++j) {
    t.category_labels.push_back("C" + std::to_string(j + 1));
    kvchrt::append_text_cell(cells, t.category_labels.back());
  }
  for (int k = 0; k < series; ++k) {
    t.series_labels.push_back("S" + std::to_string(k + 1));
    kvchrt::append_text_cell(cells, t.series_labels.back());
    for (int j = 0; j < categories; ++j) kvchrt::append_number_cell(cells, values[k][j]);
  }
  t.cells = cells;
  HGLOBAL block = kvchrt::buildChartBlock(0, t);
  if (block) {
    kvchrt::set_chart_type(block, type);
    kvchrt::set_chart_width(block, 7200);
    kvchrt::set_chart_height(block, 4320);
  }
  return block;
}

// The bytes of a block, copied out.
inline std::vector<uint8_t> block_bytes(HGLOBAL block) {
  kvchrt::LockedBlock lock(block);
  return {lock.bytes().begin(), lock.bytes().end()};
}

}  // namespace kvchrt_test

#include "chart_module.h"

#include <kvutil.h>

namespace kvchrt_test {

// The module's reference context for a test: the suite's printer (the display when it is
// missing), mapped to twips; released with the font caches.
struct ReferenceContext {
  HDC dc = 0;
  ReferenceContext() {
    dc = CreateIC("KVPDF", "Kaveldor PDF Printer", "FILE:", nullptr);
    if (!dc) dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, 1440, 1440);
    SetViewportExt(dc, GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY));
    kvchrt::chart_module().printer = dc;
  }
  ~ReferenceContext() {
    _CLEARPRINTERFONTCACHE(dc);
    _CLEARSCREENFONTCACHE();
    kvchrt::chart_module().printer = 0;
    DeleteDC(dc);
  }
  ReferenceContext(const ReferenceContext&) = delete;
  ReferenceContext& operator=(const ReferenceContext&) = delete;
};

}  // namespace kvchrt_test

// The charts the container tests embed, and the fixture they share: the installation's
// registration entries written, a chart file on drive C:, and every process started on the
// way (the frames) ended with the test.
#pragma once

#include "container_run.h"

#include <w16/host.h>
#include <w16/ole.h>
#include <w16/windows.h>
#include <w16/winexec.h>

#include "chart_block.h"
#include "chart_file.h"

namespace container_run {

// A bar chart of three categories and two series, written with the module's own file code.
inline void write_chart(const char* path) {
  using namespace kvchrt;
  std::vector<uint8_t> cells;
  CellTable t;
  t.rows = 3;
  t.columns = 4;
  append_text_cell(cells, "");
  for (const char* c : {"North", "South", "West"}) {
    append_text_cell(cells, c);
    t.category_labels.push_back(c);
  }
  for (int k = 0; k < 2; ++k) {
    t.series_labels.push_back(k ? "1994" : "1993");
    append_text_cell(cells, t.series_labels.back());
    for (int j = 0; j < 3; ++j) append_number_cell(cells, 10.0 * (j + 1) + 5 * k);
  }
  t.cells = cells;
  HGLOBAL block = buildChartBlock(0, t);
  set_chart_width(block, 4320);
  set_chart_height(block, 2880);
  ASSERT_TRUE(write_chart_file(path, block, ChartReference{}));
  GlobalFree(block);
}

class ChartContainerTest : public testing::Test {
 protected:
  void SetUp() override {
    container_run::adopt_orphans();
    W16ScreenSettings s{1024, 768, 96, 96, 0, 1};
    w16_host_start(W16_HOST_HEADLESS, &s);
    // The installation's entries, written as the start command writes them.
    ASSERT_GE(WinExec("KVINSTALL", SW_HIDE), 32u);
    ASSERT_TRUE(container_run::children_end_within(30000));
    write_chart("C:\\SALES.CHT");
  }
  void TearDown() override { container_run::end_children(); }
};

// The status of the first line of the log that begins with `prefix`: its last word.
inline int status_of(const container_run::Run& run, const std::string& prefix) {
  std::vector<std::string> lines = run.starting(prefix);
  if (lines.empty()) return -1;
  return std::stoi(lines[0].substr(lines[0].rfind(' ') + 1));
}

}  // namespace container_run

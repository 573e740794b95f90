// Fuzz target: a chart block made of arbitrary bytes goes through the check every chart
// from outside passes; what passes is repaired, painted from its own layout, then laid out
// as each chart type and painted on a memory bitmap. Nothing may read or write outside
// the block, loop without end or trip a sanitizer.
//
// Build: scripts/kv fuzz; run: build-fuzz/bin/fuzz_charts.
#include "chart_block.h"
#include "chart_check.h"
#include "chart_drawing.h"
#include "chart_layout.h"
#include "chart_module.h"
#include "chart_paint.h"

#include <w16/byte_io.h>
#include <w16/windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

HDC g_canvas = 0;

void prepare() {
  kvchrt::ChartModule& m = kvchrt::chart_module();
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  SetMapMode(ic, MM_ANISOTROPIC);
  SetWindowExt(ic, 1440, 1440);
  SetViewportExt(ic, 96, 96);
  m.printer = ic;
  g_canvas = CreateCompatibleDC(0);
  SelectObject(g_canvas, CreateBitmap(320, 240, 1, 24, nullptr));
  kvchrt::chartMapping(g_canvas);
  SetTextAlign(g_canvas, TA_BASELINE);
  m.mark = CreateBitmap(6, 6, 1, 24, nullptr);
  m.mark_width = m.mark_height = 6;
}

void paint(HGLOBAL block) {
  kvchrt::LockedBlock lock(block);
  if (!lock) return;
  kvchrt::paint_chart(g_canvas, lock.bytes());
  POINT p{300, 300};
  kvchrt::hit_chart(g_canvas, lock.bytes(), p);
}

HGLOBAL to_block(const std::vector<uint8_t>& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
  if (!block) return 0;
  kvchrt::LockedBlock lock(block);
  std::memcpy(lock.bytes().data(), bytes.data(), bytes.size());
  return block;
}

// A chart built from the input: series and category counts, type, options, then values.
HGLOBAL built_chart(w16::ByteReader& r) {
  const int series = r.u8() % 8, categories = r.u8() % 16, type = r.u8() % 11, flags = r.u8();
  std::vector<uint8_t> cells;
  kvchrt::CellTable t;
  t.rows = series + 1;
  t.columns = categories + 1;
  kvchrt::append_text_cell(cells, "");
  for (int j = 0; j < categories; ++j) {
    t.category_labels.push_back(std::string(static_cast<size_t>(j % 5), 'W'));
    kvchrt::append_text_cell(cells, t.category_labels.back());
  }
  for (int k = 0; k < series; ++k) {
    t.series_labels.push_back("S");
    kvchrt::append_text_cell(cells, "S");
    for (int j = 0; j < categories; ++j) kvchrt::append_number_cell(cells, r.f64());
  }
  t.cells = cells;
  HGLOBAL block = kvchrt::buildChartBlock(0, t);
  if (!block) return 0;
  kvchrt::LockedBlock lock(block);
  const std::span<uint8_t> b = lock.bytes();
  kvchrt::put_u16(b, CB_TYPE, static_cast<uint16_t>(type));
  kvchrt::put_i16(b, CB_WIDTH, 60 + r.u16() % 12000);
  kvchrt::put_i16(b, CB_HEIGHT, 60 + r.u16() % 12000);
  kvchrt::put_u16(b, kvchrt::kOptionsOffset + kvchrt::kOptLegend, flags & 1);
  kvchrt::put_u16(b, kvchrt::kOptionsOffset + kvchrt::kOptGrid, (flags >> 1) & 1);
  kvchrt::put_u16(b, CB_SHOW_VALUES, (flags >> 2) & 1);
  kvchrt::put_u16(b, kvchrt::kOptionsOffset + kvchrt::kOptAutoScale, (flags >> 3) & 1);
  kvchrt::put_u16(b, kvchrt::kOptionsOffset + kvchrt::kOptPercent, (flags >> 4) & 1);
  kvchrt::put_f64(b, CB_CLUSTER_GAP, (r.u8() % 21) / 2.0);
  for (size_t field : {10, 18, 26, 34}) kvchrt::put_f64(b, kvchrt::kScaleOffset + field, r.f64());
  if (flags & 0x20) std::memcpy(b.data() + kvchrt::title_offset(0) + kvchrt::kTitleText, "Title", 6);
  if (flags & 0x40) std::memcpy(b.data() + kvchrt::title_offset(2) + kvchrt::kTitleText, "Upright", 8);
  return block;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  w16::ByteReader r(std::span(data + 1, size - 1));
  std::vector<uint8_t> bytes;
  switch (data[0] % 3) {
    case 0:  // a block as it comes from outside
      bytes.assign(data + 1, data + size);
      break;
    default: {  // a chart built and laid out, then damaged at the input's offsets
      HGLOBAL block = built_chart(r);
      if (!block) return 0;
      if (kvchrt::layoutChart(block)) paint(block);
      {
        kvchrt::LockedBlock lock(block);
        bytes.assign(lock.bytes().begin(), lock.bytes().end());
      }
      GlobalFree(block);
      if (data[0] % 3 == 1) return 0;
      while (r.ok && r.left() >= 3) {
        const size_t at = r.u16();
        const uint8_t v = r.u8();
        if (at < bytes.size()) bytes[at] ^= v;
      }
      break;
    }
  }
  if (!kvchrt::check_chart_block(bytes, kvchrt::ChartForm::kWholeBlock)) {
    if (!kvchrt::check_chart_block(bytes, kvchrt::ChartForm::kStoredPart)) return 0;
    kvchrt::repair_chart_block(bytes, kvchrt::ChartForm::kStoredPart);
    bytes.resize(kvchrt::get_u16(bytes, CB_STORED_SIZE));
  } else {
    kvchrt::repair_chart_block(bytes, kvchrt::ChartForm::kWholeBlock);
    bytes.resize(kvchrt::get_u16(bytes, CB_TOTAL_SIZE));
  }
  HGLOBAL block = to_block(bytes);
  if (!block) return 0;
  paint(block);
  for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 9}) {
    kvchrt::set_chart_type(block, type);
    if (kvchrt::layoutChart(block)) paint(block);
  }
  GlobalFree(block);
  return 0;
}

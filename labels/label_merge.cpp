// Merging records into the label lines and drawing a page of labels.
#include "label_merge.h"

#include <w16/windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "label_module.h"

namespace labels {
namespace {

// Turns the job's lines and a data record into text and paints pages of labels, or an envelope,
// for the printer and for previews. When there is data to merge, prepareMerge comes first: it
// fills the job's merge info and the shared PrintState, from which drawLabelPage works out the
// record for a label. Lines then pass through mergeLine, which looks field names up in a cached
// list, and drawLine puts the result on the DC. Callers open the data file before drawing and
// close it afterwards.
POINT g_page_bounds{0, 0};

// The field list as mergeLine looks names up in it, read once per list.
std::vector<MergeField> g_fields;
HGLOBAL g_fields_of = 0;
char g_value[5001];  // _GETMAILMERGESTRING takes no size: room for any value

// The cache is keyed on the list's handle alone, so new contents under the same handle go unseen
// until forgetFieldList is called. The count is held between 0 and what the memory block can
// contain, which keeps the copy inside the block.
const std::vector<MergeField>& fieldList() {
  const MergeInfo& info = state().job.merge;
  if (info.fields != g_fields_of || g_fields_of == 0) {
    g_fields.clear();
    g_fields_of = info.fields;
    if (info.fields)
      if (auto* p = static_cast<const MergeField*>(GlobalLock(info.fields))) {
        g_fields.assign(p, p + std::min<size_t>(std::max<int16_t>(info.count, 0), GlobalSize(info.fields) / sizeof(MergeField)));
        GlobalUnlock(info.fields);
      }
  }
  return g_fields;
}

// The list of record numbers, locked while a page is drawn.
class LockedList {
 public:
  explicit LockedList(HGLOBAL list) : list_(list) {
    if (list_) {
      numbers_ = static_cast<const DWORD*>(GlobalLock(list_));
      size_ = GlobalSize(list_) / sizeof(DWORD);
    }
  }
  ~LockedList() {
    if (numbers_) GlobalUnlock(list_);
  }
  LockedList(const LockedList&) = delete;
  LockedList& operator=(const LockedList&) = delete;
  bool failed() const { return list_ && !numbers_; }
  bool present() const { return numbers_ != nullptr; }
  DWORD at(size_t k) const { return k < size_ ? numbers_[k] : 0; }

 private:
  HGLOBAL list_;
  const DWORD* numbers_ = nullptr;
  size_t size_ = 0;
};

// Answers whether the label may get its text. A rectangle with an edge at or below 0, or in the
// template box one reaching past the bounds from setPageBounds, gets neither frame nor text.
bool drawLabelFrame(HDC dc, int view, const RECT& r) {
  if (r.left <= 0 || r.top <= 0 || r.right <= 0 || r.bottom <= 0) return false;
  if (view == kTemplatePreview && (r.right > g_page_bounds.x || r.bottom > g_page_bounds.y)) return false;
  if (state().job.envelope()) Rectangle(dc, r.left, r.top, r.right, r.bottom);
  else {
    const int corner = (r.bottom - r.top) / 4;
    RoundRect(dc, r.left, r.top, r.right, r.bottom, corner, corner);
  }
  return true;
}

// The lines' fonts, each made at its first use on a page and deleted with the page.
struct PageFonts {
  HFONT fonts[kLines] = {};
  int heights[kLines] = {};
  ~PageFonts() {
    for (HFONT f : fonts)
      if (f) DeleteObject(f);
  }
  HFONT of(int line) {
    if (!fonts[line]) {
      const LabelJobRecord& j = state().job;
      LOGFONT font = j.fonts[line];
      // 20 units to a point, as the preview's mapping has 1440 units to the inch: size 12 gives
      // -240. The negative sign asks for character height without internal leading.
      font.lfHeight = static_cast<int16_t>(-20 * j.sizes[line]);
      fonts[line] = CreateFontIndirect(&font);
    }
    return fonts[line];
  }
};

// Draws one line at (x, y) clipped to the rectangle; answers the line's height.
int drawLine(HDC dc, PageFonts& fonts, int line, const std::string& text, int x, int y, const RECT& clip) {
  const HFONT made = fonts.of(line);
  const HGDIOBJ old = made ? SelectObject(dc, made) : HGDIOBJ(0);
  ExtTextOut(dc, x, y, ETO_CLIPPED, &clip, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  if (!fonts.heights[line]) {
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    fonts.heights[line] = tm.tmHeight + tm.tmExternalLeading;
  }
  // PageFonts deletes its fonts at the end of the page, and none may still be selected in the DC
  // then.
  if (old) SelectObject(dc, old);
  return fonts.heights[line];
}

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

}  // namespace

PrintState& printState() {
  static PrintState p;
  return p;
}

void forgetFieldList() {
  g_fields.clear();
  g_fields_of = 0;
}

void setPageBounds(int right, int bottom) { g_page_bounds = {s16(right), s16(bottom)}; }

// An unknown name or an unclosed brace is copied as typed: the '{' alone is taken over and the
// scan goes on behind it, so in {a{Name}} the inner {Name} can still be found. Inserted values are
// not scanned again.
std::string mergeLine(const char* line, DWORD record) {
  const MergeInfo& info = state().job.merge;
  const std::vector<MergeField>& fields = fieldList();
  std::string out;
  const std::string_view text(line);
  for (size_t k = 0; k < text.size() && out.size() < kMergedLineMax;) {
    if (text[k] == '{') {
      const size_t close = text.find('}', k + 1);
      if (close != std::string_view::npos) {
        const std::string_view name = text.substr(k + 1, close - k - 1);
        const auto found = std::find_if(fields.begin(), fields.end(), [&](const MergeField& f) {
          return name == std::string_view(f.name, strnlen(f.name, sizeof f.name));
        });
        if (found != fields.end()) {
          g_value[0] = 0;
          _GETMAILMERGESTRING(info.fields, info.type, static_cast<int>(found - fields.begin()), record, g_value);
          // Cuts the value to 255 characters. The line's own limit is tested between steps, so a
          // value may overshoot 199 and is trimmed after the loop.
          g_value[kValueMax] = 0;
          out += g_value;
          k = close + 1;
          continue;
        }
      }
    }
    out.push_back(text[k++]);
  }
  if (out.size() > kMergedLineMax) out.resize(kMergedLineMax);
  return out;
}

bool hasMergeFields() {
  readJobLines();
  for (const auto& line : state().job.lines) {
    const char* open = std::strchr(line, '{');
    if (open && std::strchr(open + 1, '}')) return true;
  }
  return false;
}

// Clears the selection of an earlier run, then reads the field list unless the job still holds
// one. False means the list could not be read.
bool prepareMerge() {
  ModuleState& m = state();
  PrintState& p = printState();
  p.selected = 0;
  p.only_selected = 0;
  p.option = 0;
  const std::string file = dataFileOf(m.job.source, m.job.source_type);
  MergeInfo& info = m.job.merge;
  forgetFieldList();
  if (!info.fields) {
    info.count = 0;
    if (!_READDATAFIELDS(&info, file.c_str())) return false;
  }
  lstrcpyn(p.data_file, file.c_str(), sizeof p.data_file);
  info.name = p.data_file;
  SETMERGEINFO(&info, &p.selected, &p.only_selected, &p.option, m.data_directory);
  p.source_records = _GETTOTALRECORDS(info.type, p.data_file);
  p.book = info.type < 0;
  return true;
}

void drawLabelPage(int64_t page, HDC dc, int view, int x_offset, int y_offset) {
  const LabelJobRecord& j = state().job;
  const PrintState& p = printState();
  const LockedList list(p.list);
  if (list.failed()) return;
  const bool printing = view == 1;
  HGDIOBJ old_brush = 0, old_pen = 0;
  if (!printing) {
    old_brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  }
  const int64_t N = int64_t(std::max<int16_t>(j.rows, 1)) * std::max<int16_t>(j.columns, 1);
  const int64_t F = view == kTemplatePreview ? 1 : std::clamp<int64_t>(p.first_label, 1, N);
  const int64_t K = view == 1 ? std::max(p.copies, 1) : 1;
  const int64_t R = p.records;
  const int64_t T = p.labels;
  const int64_t S = p.first_record;
  int64_t n, g;
  // Page 0 leaves F - 1 places free, which shifts the later pages: with N = 10 and F = 4 it takes
  // labels 0 to 6, and page 1 starts at g = 10 - 4 + 1 = 7.
  if (page == 0) {
    n = N - (F - 1);
    g = 0;
  } else {
    n = N;
    g = N * page - F + 1;
  }
  PageFonts fonts;
  // Copies repeat the whole run of records, not each record in turn: with R = 3 and K = 2, label g
  // = 4 is index 1 of the second run, and copies_left is 2 - 1 = 1.
  int64_t i = R > 0 ? g % R : g;
  int64_t copies_left = R > 0 ? K - g / R : K;
  const int columns = std::max<int16_t>(j.columns, 1);
  int64_t row = 0, column = 0;
  if (page == 0 && F > 1 && !j.envelope() && view != kOneLabel && view != kEnteringPreview) {
    // F counts from 1 along the rows. With 3 columns, F = 4 gives column 0 of row 1; F = 6 gives
    // column 2 of row 1, the case the subtraction is for.
    column = (F % columns == 0 ? columns : F % columns) - 1;
    row = F / columns - (F % columns == 0 ? 1 : 0);
  }
  for (int64_t drawn = 0; drawn < n && g < T; ++drawn) {
    if (copies_left > 1 && R > 0 && i >= R) {
      i = 0;
      copies_left = K - g / R;
    }
    POINT text_origin{j.text_left, j.text_top};
    POINT origin;
    if (j.envelope()) {
      if (printing) origin = {j.page_left, j.page_top};
      else {
        origin = {0, 0};
        text_origin = {j.page_left, j.page_top};
      }
    } else if (view == kOneLabel || view == kEnteringPreview) {
      origin = {0, 0};
    } else {
      origin = {s16((j.width + j.gap_x) * column + j.page_left), s16((j.height + j.gap_y) * row + j.page_top)};
    }
    if (!printing) {
      origin.x = s16(origin.x + x_offset);
      origin.y = s16(origin.y + y_offset);
    }
    RECT rect{origin.x, origin.y, s16(origin.x + j.width), s16(origin.y + j.height)};
    bool with_text = printing || drawLabelFrame(dc, view, rect);
    DWORD record = 0;
    if (R > 0) {
      if (i < R) {
        // A range from record 5 has S = 5, so its first label gets k = 4 and record 5. With a
        // list, k is the index into it.
        const int64_t k = (i % R) + S - 1;
        record = list.present() ? list.at(static_cast<size_t>(k)) : static_cast<DWORD>(k + 1);
        ++i;
      } else {
        with_text = false;
      }
    }
    for (int k = 0; k < kLines && with_text; ++k) {
      if (j.envelope()) {
        if (k == 9) continue;
        if (k == 4) {
          // The To address starts here; the line itself is not drawn.
          if (printing) {
            origin = {j.gap_x, j.gap_y};
            text_origin = {0, 0};
          } else {
            text_origin = {j.gap_x, j.gap_y};
          }
          continue;
        }
      }
      std::string line = j.lines[k];
      // A line left empty in the job still takes up its height, while one that merging leaves
      // blank is skipped and the lines below move up.
      if (line.empty()) line = " ";
      else if (R > 0) {
        line = mergeLine(j.lines[k], record);
        if (blank(line)) continue;
      }
      const int height = drawLine(dc, fonts, k, line, origin.x + text_origin.x, origin.y + text_origin.y, rect);
      text_origin.y += height;
      // The height just drawn stands in for the next line's: stop when another like it would cross
      // the bottom edge.
      if (text_origin.y + origin.y + height > rect.bottom) break;
    }
    if (++column >= columns) {
      column = 0;
      ++row;
    }
    ++g;
  }
  if (old_brush) SelectObject(dc, old_brush);
  if (old_pen) SelectObject(dc, old_pen);
}

}  // namespace labels

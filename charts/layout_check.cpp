// The check of a layout that comes with a block from outside (Native data, a link's or the
// clipboard's whole block): painting and hit tests read its offsets, counts and texts
// without further checks, so each must lie where it may be read. Coordinates and fill
// codes are drawn as they are.
#include "chart_check.h"

#include "chart_block.h"
#include "chart_layout.h"

namespace kvchrt {

namespace {

// The layout area is the end part of the block. Records and entries must lie inside it, while a
// text reached by offset may lie anywhere in the block, as labels can stand in the stored part
// before begin.
struct Area {
  std::span<const uint8_t> b;
  size_t begin, end;  // the layout area
  // The room left is compared with n instead of adding at and n, so a huge n cannot wrap. With an
  // area from 900 to 1000, 10 bytes at 990 pass and 11 do not.
  bool holds(size_t at, size_t n) const { return at >= begin && at <= end && end - at >= n; }
  // A text by offset and length within the block.
  bool text(size_t at, long length) const { return length >= 0 && at <= end && end - at >= static_cast<size_t>(length); }
};

// A high-low-close chart has one item per category, the others one per value: 3 series of 5
// categories give 5 or 15.
size_t expected_items(int type, const TableHead& h) {
  const size_t s = h.series(), c = h.categories();
  if (s == 0 || c == 0) return 0;
  return type == CHART_HLC ? c : s * c;
}

// The default serves the types that remain once check_layout has dealt with pies and refused 8 and
// whatever lies above CHART_HLC.
size_t record_size(int type) {
  switch (type) {
    case CHART_LINE:
    case CHART_POINT:
      return kPointRecordSize;
    case CHART_AREA:
      return kAreaRecordSize;
    case CHART_HLC:
      return kHLCRecordSize;
    default:
      return kBarRecordSize;
  }
}

// The entries vary in length, so they are walked one by one. Each head must be known to lie in the
// area before its length is read, and that length then leads to the next head.
bool check_value_labels(const Area& a, size_t at) {
  if (!a.holds(at, kLabelHeaderSize)) return false;
  const int count = get_i16(a.b, at);
  if (count < 0 || count > kMaxTickLabels) return false;
  at += kLabelHeaderSize;
  for (int i = 0; i < count; ++i) {
    if (!a.holds(at, kValueLabelHead)) return false;
    const int length = get_i16(a.b, at + 4);
    if (length < 0 || !a.holds(at + kValueLabelHead, static_cast<size_t>(length))) return false;
    at += kValueLabelHead + length;
  }
  return true;
}

// These entries have a fixed size, so the array is checked as a whole and then the text each entry
// points to.
bool check_category_labels(const Area& a, size_t at) {
  if (!a.holds(at, kLabelHeaderSize)) return false;
  const int count = get_i16(a.b, at);
  if (count < 0 || !a.holds(at + kLabelHeaderSize, static_cast<size_t>(count) * kCategoryEntrySize)) return false;
  for (int i = 0; i < count; ++i) {
    const size_t e = at + kLabelHeaderSize + static_cast<size_t>(i) * kCategoryEntrySize;
    if (!a.text(get_u16(a.b, e + 6), get_i16(a.b, e + 4))) return false;
  }
  return true;
}

// An absent legend is one zero word, possibly the last of the block, so the full header is asked
// for after that word has been read.
bool check_legend(const Area& a, size_t at) {
  if (!a.holds(at, 2)) return false;
  if (get_i16(a.b, at) == 0) return true;
  if (!a.holds(at, kLegendHeaderSize)) return false;
  const int bytes = get_i16(a.b, at + 10);
  const int placed = get_i16(a.b, at + 12);
  // The byte count must make whole entries, and no more may be placed than there are: with three
  // entries, placed may be 0 to 3. The texts of all three are checked below, placed or not.
  if (bytes < 0 || bytes % kLegendEntrySize != 0 || placed < 0 || placed > bytes / static_cast<int>(kLegendEntrySize))
    return false;
  if (!a.holds(at + kLegendHeaderSize, static_cast<size_t>(bytes))) return false;
  for (int i = 0; i < bytes / static_cast<int>(kLegendEntrySize); ++i) {
    const size_t e = at + kLegendHeaderSize + static_cast<size_t>(i) * kLegendEntrySize;
    if (!a.text(get_u16(a.b, e + 16), get_i16(a.b, e + 14))) return false;
  }
  return true;
}

}  // namespace

// True also for a block without a layout, whose total does not exceed its stored size. The header,
// scale and table are read here without a size test, so the caller must pass a block that holds
// them.
bool check_layout(std::span<const uint8_t> b) {
  const size_t stored = get_u16(b, CB_STORED_SIZE);
  const size_t total = get_u16(b, CB_TOTAL_SIZE);
  if (total <= stored) return true;
  if (total > b.size()) return false;
  const Area a{b, stored, total};
  if (!a.holds(stored, kDirectorySize)) return false;
  // Neither of these two spacings may be zero or negative. The test stands before the split by
  // type, so it applies to pies as well.
  if (get_i16(b, kScaleOffset + 8) < 1 || get_i16(b, kScaleOffset + 52) < 1) return false;
  const LayoutDirectory dir = layout_directory(b);
  const int type = get_u16(b, CB_TYPE);
  const TableHead head = table_head(b);
  // A pie has a segment list with its own header, one segment per category, and no value or
  // category labels to check.
  if (type == CHART_PIE || type == CHART_EXPLODED_PIE) {
    if (!a.holds(dir.items, kPieHeaderSize)) return false;
    const size_t n = get_u16(b, dir.items);
    if (n != static_cast<size_t>(head.categories())) return false;
    if (!a.holds(dir.items + kPieHeaderSize, n * kPieSegmentSize)) return false;
    return check_legend(a, dir.legend);
  }
  if (type == 8 || type > CHART_HLC) return false;
  if (!a.holds(dir.items, 2)) return false;
  const size_t n = get_u16(b, dir.items);
  if (n != expected_items(type, head) || !a.holds(dir.items + 2, n * record_size(type))) return false;
  return check_value_labels(a, dir.value_labels) && check_category_labels(a, dir.category_labels) &&
         check_legend(a, dir.legend);
}

}  // namespace kvchrt

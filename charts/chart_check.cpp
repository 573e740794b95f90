/*
 * Decides whether a run of bytes can be read as a chart, and resets the few fields that must not
 * be carried over. The block check works from the outside in: header and sizes first, then the
 * order of the parts, then the contents of each part against the start of the next. The inner
 * checks index the bytes directly and rely on those outer bounds, so the order matters. A packed
 * chart is checked by chaining the reference, block and face checks, and the repairs are meant for
 * bytes that have passed.
 */
#include "chart_check.h"

#include "chart_block.h"

#include <kvchrt.h>
#include <w16/byte_io.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kvchrt {

namespace {

constexpr size_t kFaceNameSize = 28;
constexpr size_t kMaxFaces = 255;

bool terminated(std::span<const uint8_t> b, size_t at, size_t n) {
  // The tests run left to right, so the subtraction cannot wrap and memchr starts only when all n
  // bytes are present.
  return at <= b.size() && b.size() - at >= n && std::memchr(b.data() + at, 0, n) != nullptr;
}

// A label list {count, count offsets, strings} lying within [start, end).
bool check_label_list(std::span<const uint8_t> b, size_t start, size_t end) {
  // Needs end to lie within b, as the memchr below is bounded by end alone; the caller's ordering
  // test sees to that.
  if (start + 2 > end) return false;
  const size_t count = get_u16(b, start);
  if (start + 2 + 2 * count > end) return false;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = get_u16(b, start + 2 + 2 * i);
    if (at < start || at >= end) return false;
    // The NUL must come before the list's end, or the text would run on into the next part.
    if (!std::memchr(b.data() + at, 0, end - at)) return false;
  }
  return true;
}

// The table: row offsets and cells between the head and the first label list.
bool check_table(std::span<const uint8_t> b, size_t first_list) {
  const TableHead head = table_head(b);
  // The first byte after the row offsets: with 3 rows, 481 + 8 + 6 = 495.
  const size_t cells_start = kTableOffset + kTableHeadSize + 2 * static_cast<size_t>(head.rows);
  if (cells_start > first_list) return false;
  if (head.first_row > head.rows || head.first_column > head.columns) return false;
  for (int row = 0; row < head.rows; ++row) {
    size_t at = get_u16(b, kTableOffset + kTableHeadSize + 2 * static_cast<size_t>(row));
    // A row may start right at the label list, which is valid when the table has no columns; with
    // columns, the next test refuses it.
    if (at < cells_start || at > first_list) return false;
    for (int column = 0; column < head.columns; ++column) {
      if (at + 3 > first_list) return false;
      // The walk steps exactly as cell_info does, a number taking 8 bytes whatever its length byte
      // says. The two must change together, or a table could pass here and be read differently
      // later.
      const bool number = get_u16(b, at) != 0;
      const size_t length = get_u8(b, at + 2);
      if (number) {
        at += 3 + 8;
        if (at > first_list) return false;
      } else {
        if (length == 0 || at + 3 + length > first_list) return false;
        if (b[at + 3 + length - 1] != 0) return false;
        at += 3 + length;
      }
    }
  }
  return true;
}

}  // namespace

bool check_chart_block(std::span<const uint8_t> b, ChartForm form) {
  if (b.size() < CB_HEADER_SIZE) return false;
  const size_t stored = get_u16(b, CB_STORED_SIZE);
  if (b.size() < stored) return false;
  const uint16_t version = get_u16(b, CB_VERSION);
  if (version != kVersion && version != kOldVersion) return false;
  if (get_u16(b, CB_SELECTION) != kSelectionOffset || get_u16(b, CB_OPTIONS) != kOptionsOffset ||
      get_u16(b, CB_SCALE) != kScaleOffset || get_u16(b, CB_TABLE) != kTableOffset)
    return false;
  // A transpose swaps the two label lists, so either may come first.
  const size_t categories = get_u16(b, CB_CATEGORY_LABELS);
  const size_t series = get_u16(b, CB_SERIES_LABELS);
  const size_t first = std::min(categories, series);
  const size_t second = std::max(categories, series);
  const size_t shades = get_u16(b, CB_SHADES);
  const size_t values = get_u16(b, CB_VALUE_RECORDS);
  const size_t end = get_u16(b, CB_STORED_END);
  // With end equal to stored, and stored within the bytes, this chain keeps every part inside the
  // range for the checks that follow.
  if (!(second <= shades && shades <= values && values <= end) || end != stored) return false;
  const size_t total = form == ChartForm::kStoredPart ? stored : get_u16(b, CB_TOTAL_SIZE);
  if (total < stored || total > b.size()) return false;
  if (!check_table(b, first)) return false;
  // Each list ends where the next part begins. Two lists at the same offset leave the first no
  // room and are refused.
  if (!check_label_list(b, first, second) || !check_label_list(b, second, shades)) return false;
  if (shades + 2 > values) return false;
  const size_t shade_entries = get_u16(b, shades);
  if (shades + 2 + 2 * shade_entries > values) return false;
  const TableHead head = table_head(b);
  // Shades are looked up by row and then by column, so 3 rows and 4 columns need at least 7; extra
  // entries are allowed.
  if (shade_entries < static_cast<size_t>(head.rows) + head.columns) return false;
  for (int title = 0; title < 3; ++title)
    if (!terminated(b, title_offset(title) + kTitleText, kTitleTextSize)) return false;
  const double gap = get_f64(b, CB_CLUSTER_GAP);
  // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
  if (!(gap >= 0.0 && gap <= 10.0)) return false;
  if (form == ChartForm::kWholeBlock && total > stored && !check_layout(b.first(total))) return false;
  return true;
}

void repair_chart_block(std::span<uint8_t> b, ChartForm form) {
  put_u16(b, CB_FACE_TABLE, 0);
  // The stored size is copied as it stands, so the block must have passed the check first.
  if (form == ChartForm::kStoredPart) put_u16(b, CB_TOTAL_SIZE, get_u16(b, CB_STORED_SIZE));
  clear_stale_selection(b);
}

// Kinds that name a single object are kept whatever their index. The others are held to the
// table's current counts: with 2 series and 3 categories, segments run from 0 to 2, bars from 0 to
// 5, and areas and lines from 0 to 1.
void clear_stale_selection(std::span<uint8_t> b) {
  const TableHead head = table_head(b);
  const long s = head.series();
  const long c = head.categories();
  const uint16_t kind = get_u16(b, kSelectionOffset);
  const long index = get_u16(b, kSelectionOffset + 2);
  bool keep = false;
  switch (kind) {
    case kSelectNothing:
    case kSelectLegend:
    case kSelectCategoryAxis:
    case kSelectValueAxis:
    case kSelectMainTitle:
    case kSelectXTitle:
    case kSelectYTitle:
      keep = true;
      break;
    case kSelectSegment:
      keep = index < c;
      break;
    case kSelectBar:
      keep = index < s * c;
      break;
    case kSelectArea:
    case kSelectLine:
      keep = index < s;
      break;
    default:
      break;
  }
  if (!keep) {
    put_u16(b, kSelectionOffset, kSelectNothing);
    put_u16(b, kSelectionOffset + 2, 0);
  }
}

bool check_face_records(std::span<const uint8_t> b, size_t at, size_t count, size_t record_size) {
  if (count > kMaxFaces) return false;
  // Dividing the space left avoids a product that could overflow: 100 bytes hold 3 records of 30,
  // so a count of 4 fails. record_size must not be 0.
  if (at > b.size() || (b.size() - at) / record_size < count) return false;
  for (size_t i = 0; i < count; ++i)
    if (!terminated(b, at + i * record_size, kFaceNameSize)) return false;
  return true;
}

bool check_chart_reference(std::span<const uint8_t> b, bool size_counts) {
  if (b.size() < sizeof(ChartReference)) return false;
  if (!terminated(b, offsetof(ChartReference, name), sizeof(ChartReference::name)) ||
      !terminated(b, offsetof(ChartReference, path), sizeof(ChartReference::path)) ||
      !terminated(b, offsetof(ChartReference, caption), sizeof(ChartReference::caption)))
    return false;
  // The subtraction cannot wrap, because the size test at the top has already passed.
  if (size_counts && get_u16(b, offsetof(ChartReference, size)) > b.size() - sizeof(ChartReference))
    return false;
  return true;
}

bool check_packed_chart(std::span<const uint8_t> b) {
  if (!check_chart_reference(b, true)) return false;
  const std::span<const uint8_t> rest = b.subspan(sizeof(ChartReference));
  if (rest.size() < CB_HEADER_SIZE) return false;
  const size_t total = get_u16(rest, CB_TOTAL_SIZE);
  // The block check sees exactly total bytes, so nothing in the chart can reach into the face
  // records behind it.
  if (total > rest.size() || !check_chart_block(rest.first(total), ChartForm::kWholeBlock)) return false;
  // A count word past the end would read as 0 and pass for an empty face table, so its presence is
  // tested first.
  if (total + 2 > rest.size()) return false;
  const size_t faces = get_u16(rest, total);
  return check_face_records(rest, total + 2, faces, kFaceRecordSize);
}

}  // namespace kvchrt

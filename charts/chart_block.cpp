/*
 * Reads and writes the chart's memory block as little-endian fields at fixed or stored offsets,
 * and builds a whole block from a packed cell table. The field helpers work on a byte range; the
 * table, label, shade and title readers are built on them and follow offsets held in the block
 * itself. Functions that take a handle lock it through LockedBlock for the length of the access.
 * The builder assembles its image in a private buffer, patches each offset once the part's
 * position is known, and goes to global memory only when the whole fits the 16-bit size words.
 */
#include "chart_block.h"

#include <w16/byte_io.h>

#include <cmath>
#include <limits>

namespace kvchrt {

uint16_t get_u16(std::span<const uint8_t> b, size_t at) {
  w16::ByteReader r(b, at);
  return r.u16();
}

uint8_t get_u8(std::span<const uint8_t> b, size_t at) {
  w16::ByteReader r(b, at);
  return r.u8();
}

double get_f64(std::span<const uint8_t> b, size_t at) {
  w16::ByteReader r(b, at);
  return r.f64();
}

void put_u16(std::span<uint8_t> b, size_t at, uint16_t v) {
  // Testing at first keeps the subtraction from wrapping. A word that would straddle the end is
  // dropped whole, not half written.
  if (at > b.size() || b.size() - at < 2) return;
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put_u8(std::span<uint8_t> b, size_t at, uint8_t v) {
  if (at < b.size()) b[at] = v;
}

void put_f64(std::span<uint8_t> b, size_t at, double v) {
  if (at > b.size() || b.size() - at < 8) return;
  // The bits go out by shifting, low byte first, so the field needs no alignment and does not
  // depend on the host's byte order.
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}

int16_t saturate16(double v) {
  // Only a NaN differs from itself. NaN and out-of-range values must be caught before the cast,
  // which is undefined for them; values in range lose their fraction toward zero, so -12.9 gives
  // -12.
  if (!(v == v)) return 0;
  if (v >= 32767.0) return 32767;
  if (v <= -32768.0) return -32768;
  return static_cast<int16_t>(v);
}

int16_t saturate16(long long v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<int16_t>(v);
}

LockedBlock::LockedBlock(HGLOBAL block) : block_(block) {
  // After a null handle or a failed lock data_ stays null and size_ stays 0, so bytes() is empty
  // and field writes through it do nothing.
  if (!block) return;
  void* p = GlobalLock(block);
  if (!p) return;
  data_ = static_cast<uint8_t*>(p);
  // GlobalSize may answer more than was asked for at allocation, so this range can run past the
  // chart's own end; the size words in the header tell where that is.
  size_ = GlobalSize(block);
}

LockedBlock::~LockedBlock() {
  if (data_) GlobalUnlock(block_);
}

TextAttr get_attr(std::span<const uint8_t> b, size_t at) {
  return {get_u8(b, at), get_u8(b, at + 1), get_u8(b, at + 2), get_i16(b, at + 3)};
}

void put_attr(std::span<uint8_t> b, size_t at, const TextAttr& a) {
  put_u8(b, at, a.face);
  put_u8(b, at + 1, a.style);
  put_u8(b, at + 2, a.size);
  put_i16(b, at + 3, a.height);
}

TableHead table_head(std::span<const uint8_t> b) {
  return {get_u16(b, kTableOffset), get_u16(b, kTableOffset + 2), get_u16(b, kTableOffset + 4),
          get_u16(b, kTableOffset + 6)};
}

// Only rows have stored offsets, so a cell is found by walking its row from the start, stepping
// over a 3-byte head and the data each time. With a number at 500 and the text "Q1" (length byte
// 3) after it, column 1 starts at 511 and column 2 at 517.
CellInfo cell_info(std::span<const uint8_t> b, int row, int column) {
  const TableHead head = table_head(b);
  if (row < 0 || column < 0 || row >= head.rows || column >= head.columns) return {};
  size_t at = get_u16(b, kTableOffset + kTableHeadSize + 2 * static_cast<size_t>(row));
  for (int k = 0;; ++k) {
    // Offset 0 marks a missing cell, and a walk that leaves the bytes ends here as well.
    if (at == 0 || at + 3 > b.size()) return {};
    const bool number = get_u16(b, at) != 0;
    const int length = get_u8(b, at + 2);
    // The length byte of a text counts its NUL, which is taken off here; for a number the byte is
    // ignored and the size is always 8.
    if (k == column) return {at, number, number ? 8 : length - 1};
    at += 3 + (number ? 8 : static_cast<size_t>(length));
  }
}

double cell_value(std::span<const uint8_t> b, int row, int column) {
  const CellInfo cell = cell_info(b, row, column);
  if (!cell.offset || !cell.number) return 0.0;
  const double v = get_f64(b, cell.offset + 3);
  return std::isfinite(v) ? v : 0.0;
}

int label_count(std::span<const uint8_t> b, size_t list) { return list ? get_u16(b, list) : 0; }

// The view points into the block's bytes, so it must not outlive the lock they came from. A label
// without a NUL before the end of the range reads as empty.
std::string_view label_text(std::span<const uint8_t> b, size_t list, int i) {
  if (!list || i < 0 || i >= label_count(b, list)) return {};
  const size_t at = get_u16(b, list + 2 + 2 * static_cast<size_t>(i));
  if (at >= b.size()) return {};
  const void* nul = std::memchr(b.data() + at, 0, b.size() - at);
  if (!nul) return {};
  return {reinterpret_cast<const char*>(b.data() + at),
          static_cast<size_t>(static_cast<const uint8_t*>(nul) - (b.data() + at))};
}

int shade_count(std::span<const uint8_t> b) { return get_u16(b, get_u16(b, CB_SHADES)); }

uint16_t shade_entry(std::span<const uint8_t> b, int i) {
  if (i < 0 || i >= shade_count(b)) return 0;
  // Entries follow the count word, two bytes each. Rows come first, so in a table of 3 rows the
  // shade of column 1 is entry 4.
  return get_u16(b, get_u16(b, CB_SHADES) + 2 + 2 * static_cast<size_t>(i));
}

void set_shade_entry(std::span<uint8_t> b, int i, uint16_t v) {
  if (i < 0 || i >= shade_count(b)) return;
  put_u16(b, get_u16(b, CB_SHADES) + 2 + 2 * static_cast<size_t>(i), v);
}

std::string_view title_text(std::span<const uint8_t> b, int title) {
  const size_t at = title_offset(title) + kTitleText;
  if (at + kTitleTextSize > b.size()) return {};
  const char* p = reinterpret_cast<const char*>(b.data() + at);
  const void* nul = std::memchr(p, 0, kTitleTextSize);
  // Without a NUL the text is cut to 79 characters, the most a terminated field can hold.
  return {p, nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : kTitleTextSize - 1};
}

namespace {

void put_doubles(std::span<uint8_t> b, const ScaleFigures& f) {
  put_f64(b, kScaleOffset + 10, f.maximum);
  put_f64(b, kScaleOffset + 18, f.minimum);
  put_f64(b, kScaleOffset + 26, f.unit);
  put_f64(b, kScaleOffset + 34, f.crossing);
}

}  // namespace

// The setters raise both steps to at least 1, since painting steps by them.
void set_vertical_scale(std::span<uint8_t> b, ScaleFigures f) {
  if (f.pitch < 1) f.pitch = 1;
  if (f.tick_spacing < 1) f.tick_spacing = 1;
  const size_t s = kScaleOffset;
  put_i16(b, s + 0, saturate16(static_cast<long long>(f.top)));
  // The lower edge takes in 60 twips more when the crossing line lies on it: a bottom of 3000 is
  // stored as 3060 then, and as 3000 otherwise. Widening to long long before adding rules out int
  // overflow, and it also selects the overload, since a plain int would be ambiguous between the
  // two.
  put_i16(b, s + 2, saturate16(static_cast<long long>(f.bottom) + (f.crossing_line == f.bottom ? 60 : 0)));
  put_i16(b, s + 4, saturate16(static_cast<long long>(f.left)));
  put_i16(b, s + 6, saturate16(static_cast<long long>(f.intervals)));
  put_i16(b, s + 8, saturate16(static_cast<long long>(f.tick_spacing)));
  put_doubles(b, f);
  put_i16(b, s + 42, saturate16(static_cast<long long>(f.left) - 60));
  put_i16(b, s + 44, saturate16(static_cast<long long>(f.right)));
  put_i16(b, s + 46, saturate16(static_cast<long long>(f.zero_line)));
  put_i16(b, s + 48, saturate16(static_cast<long long>(f.crossing_line)));
  put_i16(b, s + 50, saturate16(static_cast<long long>(f.slots)));
  put_i16(b, s + 52, saturate16(static_cast<long long>(f.pitch)));
  put_i16(b, s + 54, saturate16(static_cast<long long>(f.first_divider)));
}

// Differs from the vertical form in what the words hold: the bottom gets its 60 twips in every
// case, the word at 4 takes the crossing line, the one at 42 the unshifted left edge, and the two
// line positions at 46 and 48 are zeroed.
void set_horizontal_scale(std::span<uint8_t> b, ScaleFigures f) {
  if (f.pitch < 1) f.pitch = 1;
  if (f.tick_spacing < 1) f.tick_spacing = 1;
  const size_t s = kScaleOffset;
  put_i16(b, s + 0, saturate16(static_cast<long long>(f.top)));
  put_i16(b, s + 2, saturate16(static_cast<long long>(f.bottom) + 60));
  put_i16(b, s + 4, saturate16(static_cast<long long>(f.crossing_line)));
  put_i16(b, s + 6, saturate16(static_cast<long long>(f.intervals)));
  put_i16(b, s + 8, saturate16(static_cast<long long>(f.tick_spacing)));
  put_doubles(b, f);
  put_i16(b, s + 42, saturate16(static_cast<long long>(f.left)));
  put_i16(b, s + 44, saturate16(static_cast<long long>(f.right)));
  put_i16(b, s + 46, 0);
  put_i16(b, s + 48, 0);
  put_i16(b, s + 50, saturate16(static_cast<long long>(f.slots)));
  put_i16(b, s + 52, saturate16(static_cast<long long>(f.pitch)));
  put_i16(b, s + 54, saturate16(static_cast<long long>(f.first_divider)));
}

double scale_double(std::span<const uint8_t> b, size_t field) { return get_f64(b, kScaleOffset + field); }

int get_chart_type(HGLOBAL block) {
  LockedBlock lock(block);
  // A block that cannot be locked answers 0, which a caller cannot tell from a stored type 0.
  return lock ? get_u16(lock.bytes(), CB_TYPE) : 0;
}

void set_chart_type(HGLOBAL block, int type) {
  LockedBlock lock(block);
  if (lock) put_u16(lock.bytes(), CB_TYPE, static_cast<uint16_t>(type));
}

int get_chart_width(HGLOBAL block) {
  LockedBlock lock(block);
  return lock ? get_i16(lock.bytes(), CB_WIDTH) : 0;
}

void set_chart_width(HGLOBAL block, int twips) {
  LockedBlock lock(block);
  if (lock) put_i16(lock.bytes(), CB_WIDTH, twips);
}

int get_chart_height(HGLOBAL block) {
  LockedBlock lock(block);
  return lock ? get_i16(lock.bytes(), CB_HEIGHT) : 0;
}

void set_chart_height(HGLOBAL block, int twips) {
  LockedBlock lock(block);
  if (lock) put_i16(lock.bytes(), CB_HEIGHT, twips);
}

double get_cluster_gap(HGLOBAL block) {
  LockedBlock lock(block);
  return lock ? get_f64(lock.bytes(), CB_CLUSTER_GAP) : 0.0;
}

void set_cluster_gap(HGLOBAL block, double gap) {
  LockedBlock lock(block);
  if (lock) put_f64(lock.bytes(), CB_CLUSTER_GAP, gap);
}

int get_legend_option(HGLOBAL block) {
  LockedBlock lock(block);
  return lock ? get_u16(lock.bytes(), kOptionsOffset + kOptLegend) : 0;
}

// The result is a bare header owned by the caller. Its version and offsets are still 0, so
// check_chart_block refuses it until a chart has been loaded into it.
HGLOBAL createEmptyChartBlock() {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, CB_HEADER_SIZE);
  if (!block) return 0;
  LockedBlock lock(block);
  put_f64(lock.bytes(), CB_CLUSTER_GAP, 0.5);
  put_u16(lock.bytes(), CB_TYPE, 0);
  return block;
}

// A number takes 11 bytes: kind 1, length 8 and the double. The cell goes at the end of the
// vector, so calls must come row by row, left to right.
void append_number_cell(std::vector<uint8_t>& cells, double v) {
  w16::ByteWriter w;
  w.u16(1);
  w.u8(8);
  w.f64(v);
  cells.insert(cells.end(), w.bytes.begin(), w.bytes.end());
}

void append_text_cell(std::vector<uint8_t>& cells, std::string_view text) {
  // The length byte counts the NUL too, so 254 characters are the most that fit. "Q1" is stored
  // with length 3.
  if (text.size() > 254) text = text.substr(0, 254);
  w16::ByteWriter w;
  w.u16(0);
  w.u8(static_cast<uint8_t>(text.size() + 1));
  w.c_string(text);
  cells.insert(cells.end(), w.bytes.begin(), w.bytes.end());
}

namespace {

// The bytes of each row of a packed table, checked: every cell fits and every text cell
// ends in its NUL.
bool split_rows(const CellTable& t, std::vector<std::span<const uint8_t>>& rows) {
  // Cells have no separators, so the table's row and column counts alone decide where each row
  // ends. The spans collected here point into t.cells and copy nothing.
  w16::ByteReader r(t.cells);
  for (int row = 0; row < t.rows; ++row) {
    const size_t start = r.at;
    for (int column = 0; column < t.columns; ++column) {
      const uint16_t kind = r.u16();
      const uint8_t length = r.u8();
      if (kind != 0) {
        r.skip(8);
      } else {
        const uint8_t* text = r.take(length);
        // The null test has to come first, since take gives no pointer when the bytes run out;
        // length 0 must be ruled out before the last byte is indexed.
        if (!text || length == 0 || text[length - 1] != 0) return false;
      }
      if (!r.ok) return false;
    }
    rows.push_back(t.cells.subspan(start, r.at - start));
  }
  return true;
}

void write_labels(w16::ByteWriter& w, const std::vector<std::string>& labels) {
  const size_t head = w.size();
  w.u16(static_cast<uint16_t>(labels.size()));
  w.zeros(2 * labels.size());
  for (size_t i = 0; i < labels.size(); ++i) {
    // The writer starts at the block's first byte, so its size is the string's offset in the
    // block. For "Jan" and "Feb" in a list at 600, the offsets at 602 and 604 become 606 and 610,
    // and the list ends at 614.
    w.put_u16(head + 2 + 2 * i, static_cast<uint16_t>(w.size()));
    const std::string& s = labels[i];
    // A label is cut at its first embedded NUL, where label_text would stop reading anyway.
    w.c_string(std::string_view(s.data(), std::strlen(s.c_str())));
  }
}

}  // namespace

HGLOBAL buildChartBlock(HGLOBAL reuse, const CellTable& t) {
  if (t.rows < 0 || t.columns < 0 || t.rows > 0xFFFF || t.columns > 0xFFFF) return 0;
  std::vector<std::span<const uint8_t>> rows;
  // The cells are checked before anything is built, and a malformed table returns with the reused
  // block untouched.
  if (!split_rows(t, rows)) return 0;

  // The header starts from the reused block's, whose type, size, border, faces and title
  // texts are kept.
  w16::ByteWriter w;
  w.zeros(CB_HEADER_SIZE);
  if (reuse) {
    // The inner scope ends this lock before the reallocation below, because a locked block cannot
    // be moved.
    LockedBlock old(reuse);
    if (!old) return 0;
    // An old block shorter than the header fills only its front; the rest keeps the zeros written
    // above.
    const size_t keep = std::min<size_t>(old.bytes().size(), CB_HEADER_SIZE);
    std::memcpy(w.bytes.data(), old.bytes().data(), keep);
  }
  // This span covers the header only until the writer grows: an append may move the buffer, so all
  // writes through h come before the first one.
  std::span<uint8_t> h(w.bytes);
  put_u16(h, CB_VERSION, kVersion);
  put_u16(h, 2, 0);
  put_u16(h, CB_SELECTION, kSelectionOffset);
  put_u16(h, CB_OPTIONS, kOptionsOffset);
  put_u16(h, CB_SCALE, kScaleOffset);
  put_u16(h, CB_TABLE, kTableOffset);
  for (size_t attr : {CB_LEGEND_ATTR, CB_VALUE_ATTR, CB_CATEGORY_ATTR, CB_PIE_ATTR, CB_DATA_ATTR})
    put_attr(h, attr, TextAttr{});
  put_f64(h, CB_CLUSTER_GAP, 0.5);
  put_i16(h, CB_RIGHT_MARGIN, 0);
  put_u16(h, CB_SHOW_VALUES, 0);
  for (int title = 0; title < 3; ++title) {
    put_attr(h, title_offset(title) + kTitleAttr, TextAttr{});
    // A reused title keeps its text, always terminated within its field.
    h[title_offset(title) + kTitleText + kTitleTextSize - 1] = 0;
  }

  // These appends must add up to the fixed offsets: 12 bytes of selection reach 417, 8 of options
  // (auto scale on, the rest 0) reach 425, and 56 of scale reach 481, where the table begins.
  w.u16(kSelectNothing);
  w.u16(0);
  w.zeros(8);
  w.u16(1);
  w.zeros(6);
  w.zeros(56);
  w.u16(static_cast<uint16_t>(t.columns));
  w.u16(static_cast<uint16_t>(t.rows));
  w.u16(static_cast<uint16_t>(t.first_row));
  w.u16(static_cast<uint16_t>(t.first_column));
  const size_t row_offsets = w.size();
  w.zeros(2 * rows.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    // Tested before the offset is stored, so the cast to 16 bits cannot cut it.
    if (w.size() > kMaxBlockSize) return 0;
    w.put_u16(row_offsets + 2 * r, static_cast<uint16_t>(w.size()));
    w.raw(rows[r].data(), rows[r].size());
  }
  if (w.size() > kMaxBlockSize) return 0;
  const size_t categories = w.size();
  write_labels(w, t.category_labels);
  if (w.size() > kMaxBlockSize) return 0;
  const size_t series = w.size();
  write_labels(w, t.series_labels);
  if (w.size() > kMaxBlockSize) return 0;
  const size_t shades = w.size();
  w.u16(static_cast<uint16_t>(t.rows + t.columns));
  for (int r = 0; r < t.rows; ++r) w.u16(kChartPalette[r % kPaletteSize]);
  // The palette starts again after 19 entries, and category shades also carry the 0x8000 flag:
  // category 0 gets 16 | 0x8000, which is 0x8010.
  for (int c = 0; c < t.columns; ++c) w.u16(kChartPalette[c % kPaletteSize] | kShadeUnset);
  const size_t values = w.size();
  // The end is worked out before the records are written, so an oversized chart is refused without
  // filling them. With 3 rows and 4 columns they take 120 + 32 + 18 = 170 bytes. The loops below
  // must write exactly this many, as the final copy takes end bytes from the buffer.
  const size_t end = values + 10 * static_cast<size_t>(t.rows) * t.columns + 8 * static_cast<size_t>(t.columns) +
                     6 * static_cast<size_t>(t.rows);
  if (end > kMaxBlockSize) return 0;
  for (long cell = 0; cell < static_cast<long>(t.rows) * t.columns; ++cell) {
    w.u8(0);   // face
    w.u8(0);   // style
    w.u8(8);   // size
    w.i16(0);  // height
    w.u8(0);
    w.u16(1);
    w.u8(0);
    w.u8(0);
  }
  for (int c = 0; c < t.columns; ++c) w.zeros(8);
  w.zeros(6 * static_cast<size_t>(t.rows));

  // A fresh span is needed here, since the appends may have moved the buffer. Total and stored
  // size are equal, which says that no layout follows.
  std::span<uint8_t> b(w.bytes);
  put_u16(b, CB_TOTAL_SIZE, static_cast<uint16_t>(end));
  put_u16(b, CB_STORED_SIZE, static_cast<uint16_t>(end));
  put_u16(b, CB_CATEGORY_LABELS, static_cast<uint16_t>(categories));
  put_u16(b, CB_SERIES_LABELS, static_cast<uint16_t>(series));
  put_u16(b, CB_SHADES, static_cast<uint16_t>(shades));
  put_u16(b, CB_VALUE_RECORDS, static_cast<uint16_t>(values));
  put_u16(b, CB_STORED_END, static_cast<uint16_t>(end));
  // Default figures are not all zero once stored: pitch and tick spacing become 1, so that
  // stepping by them moves on.
  set_vertical_scale(b, ScaleFigures{});

  // The handle may change on reallocation, so callers go on with the returned one. If it fails,
  // the old block stays valid and still belongs to the caller.
  HGLOBAL block = reuse ? GlobalReAlloc(reuse, end, GMEM_MOVEABLE | GMEM_ZEROINIT)
                        : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, end);
  if (!block) return 0;
  LockedBlock lock(block);
  if (!lock) return 0;
  std::memcpy(lock.bytes().data(), w.bytes.data(), end);
  return block;
}

}  // namespace kvchrt

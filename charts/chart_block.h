// The ChartBlock in memory: field access on its bytes, the lock that gives them, the
// accessors of the header and of the data table, and the builder that turns a cell table
// into a complete block.
//
// Layout of the stored part (offsets from the block start; the header offsets are in
// kvchrt.h):
//   0    405-byte header: sizes, the offsets below, type, size, text attributes, the
//        cluster gap, border, options words and three 107-byte title records at 84
//   405  ChartSelection  {u16 kind, u16 index, 8 bytes 0}
//   417  ChartOptions    {u16 auto scale, u16 legend, u16 grid, u16 pie percentages}
//   425  ScaleRecord     56 bytes: words written by layout, four doubles at 10..41
//   481  ChartTable      {u16 columns, rows, first data row, first data column},
//                        one u16 row offset per row, the cells row by row:
//                        {u16 kind (0 text), byte length, 8-byte double or length bytes}
//   then the category labels, the series labels {u16 count, count u16 offsets, strings},
//   the shade list {u16 count, one FillCode per row, then one per column}, value records
//   (10 bytes per cell), column records (8 bytes) and row records (6 bytes) to the end of
//   the stored part; behind it, the layout geometry.
#pragma once

#include <kvchrt.h>
#include <w16/windows.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvchrt {

constexpr uint16_t kVersion = 1001;
constexpr uint16_t kOldVersion = 1000;
constexpr size_t kSelectionOffset = 405;
constexpr size_t kOptionsOffset = 417;
constexpr size_t kScaleOffset = 425;
constexpr size_t kTableOffset = 481;
constexpr size_t kTableHeadSize = 8;
constexpr size_t kMaxBlockSize = 65535;  // the size words are 16 bits
constexpr size_t kTitleTextSize = 80;
constexpr size_t kFaceRecordSize = 30;     // a face as files and transfers carry it
constexpr size_t kOldFaceRecordSize = 29;  // in files of version 1000
constexpr int kPaletteSize = 19;
constexpr uint16_t kShadeUnset = 0x8000;

// The chart palette: the fill codes given in turn to new series and categories.
constexpr uint16_t kChartPalette[kPaletteSize] = {16, 12, 19, 13, 18, 14, 17, 15, 1, 2,
                                                  3,  4,  5,  6,  7,  8,  9,  10, 11};

// Selection kinds.
enum SelectionKind : uint16_t {
  kSelectNothing = 0,
  kSelectLegend = 1,
  kSelectCategoryAxis = 2,
  kSelectValueAxis = 3,
  kSelectSegment = 4,
  kSelectBar = 5,
  kSelectArea = 6,
  kSelectLine = 7,
  kSelectMainTitle = 11,
  kSelectXTitle = 12,
  kSelectYTitle = 13,
};

// Options words, from the options record's start.
constexpr size_t kOptAutoScale = 0;
constexpr size_t kOptLegend = 2;
constexpr size_t kOptGrid = 4;
constexpr size_t kOptPercent = 6;

// Title record fields, from the record's start.
constexpr size_t kTitleNumber = 0;
constexpr size_t kTitleText = 2;
constexpr size_t kTitleAttr = 82;
constexpr size_t kTitleRect = 88;
constexpr size_t kTitleCharWidth = 96;
constexpr size_t kTitleCharHeight = 98;
constexpr size_t kTitleHorizontal = 100;
constexpr size_t kTitleExtent = 101;
constexpr size_t kTitleLength = 103;
constexpr size_t kTitleAscent = 105;

inline size_t title_offset(int title) { return CB_TITLES + static_cast<size_t>(title) * CB_TITLE_SIZE; }

// Little-endian fields of a byte range; reads outside the range give 0 and writes outside
// it do nothing, so a damaged block can never carry an access past its end.
uint16_t get_u16(std::span<const uint8_t> b, size_t at);
inline int16_t get_i16(std::span<const uint8_t> b, size_t at) { return static_cast<int16_t>(get_u16(b, at)); }
double get_f64(std::span<const uint8_t> b, size_t at);
uint8_t get_u8(std::span<const uint8_t> b, size_t at);
void put_u16(std::span<uint8_t> b, size_t at, uint16_t v);
inline void put_i16(std::span<uint8_t> b, size_t at, int v) { put_u16(b, at, static_cast<uint16_t>(v)); }
void put_f64(std::span<uint8_t> b, size_t at, double v);
void put_u8(std::span<uint8_t> b, size_t at, uint8_t v);

// A double in twips saturated into a 16-bit field.
int16_t saturate16(double v);
int16_t saturate16(long long v);

// The bytes of a locked global block; unlocked when it goes.
class LockedBlock {
 public:
  explicit LockedBlock(HGLOBAL block);
  ~LockedBlock();
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;
  explicit operator bool() const { return data_ != nullptr; }
  std::span<uint8_t> bytes() const { return {data_, size_}; }

 private:
  HGLOBAL block_;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// A text attribute: face index, style bits, point size and the layout's font height.
struct TextAttr {
  uint8_t face = 0;
  uint8_t style = 0;
  uint8_t size = 8;
  int16_t height = 0;
};
TextAttr get_attr(std::span<const uint8_t> b, size_t at);
void put_attr(std::span<uint8_t> b, size_t at, const TextAttr& a);

// The table's four head words.
struct TableHead {
  int columns = 0;
  int rows = 0;
  int first_row = 0;
  int first_column = 0;
  int series() const { return rows > first_row ? rows - first_row : 0; }
  int categories() const { return columns > first_column ? columns - first_column : 0; }
};
TableHead table_head(std::span<const uint8_t> b);

// One cell of the table: where it starts, whether it is a number, its text length (8 for
// numbers). offset 0 when the cell is not there.
struct CellInfo {
  size_t offset = 0;
  bool number = false;
  int length = 0;
};
CellInfo cell_info(std::span<const uint8_t> b, int row, int column);
// The value of a cell; 0 for text, for a cell that is not there and for a non-finite number.
double cell_value(std::span<const uint8_t> b, int row, int column);

// A label list: its count and the offset of label i (0 when i is not in the list).
int label_count(std::span<const uint8_t> b, size_t list);
std::string_view label_text(std::span<const uint8_t> b, size_t list, int i);

// The shade list: entry count and entries (series entries first, then categories).
int shade_count(std::span<const uint8_t> b);
uint16_t shade_entry(std::span<const uint8_t> b, int i);
void set_shade_entry(std::span<uint8_t> b, int i, uint16_t v);

// The title's text, up to its NUL within the 80 bytes.
std::string_view title_text(std::span<const uint8_t> b, int title);

// The value axis and plot figures written into the ScaleRecord by the layout.
struct ScaleFigures {
  int left = 0, top = 0, right = 0, bottom = 0;
  int zero_line = 0, crossing_line = 0;
  int slots = 0, intervals = 0;
  int pitch = 1;         // p: category pitch
  int tick_spacing = 1;  // q: twips between value ticks
  int first_divider = 0;
  double maximum = 0, minimum = 0, unit = 0, crossing = 0;
};
void set_vertical_scale(std::span<uint8_t> b, ScaleFigures f);
void set_horizontal_scale(std::span<uint8_t> b, ScaleFigures f);
double scale_double(std::span<const uint8_t> b, size_t field);  // field 10, 18, 26 or 34

// Header accessors on a block handle, each locking and unlocking it.
int get_chart_type(HGLOBAL block);
void set_chart_type(HGLOBAL block, int type);
int get_chart_width(HGLOBAL block);
void set_chart_width(HGLOBAL block, int twips);
int get_chart_height(HGLOBAL block);
void set_chart_height(HGLOBAL block, int twips);
double get_cluster_gap(HGLOBAL block);
void set_cluster_gap(HGLOBAL block, double gap);
int get_legend_option(HGLOBAL block);

// The empty block into which a chart is loaded: 405 zeroed bytes, gap 0.5, type 0.
HGLOBAL createEmptyChartBlock();

// The packed cell table and labels the builder takes.
struct CellTable {
  std::span<const uint8_t> cells;  // ChartCells one after another, row by row
  int columns = 0;
  int rows = 0;
  std::vector<std::string> category_labels;
  std::vector<std::string> series_labels;
  int first_row = 1;
  int first_column = 1;
};
// Builds a complete block from the table into `reuse` (reallocated; a new block when 0).
// Answers the block, or 0 with `reuse` unchanged when memory is short, the table is
// malformed or the block would pass 65,535 bytes.
HGLOBAL buildChartBlock(HGLOBAL reuse, const CellTable& table);

// Appends one ChartCell to a packed table.
void append_number_cell(std::vector<uint8_t>& cells, double v);
void append_text_cell(std::vector<uint8_t>& cells, std::string_view text);

// The text of a value for axis labels, data values and dialogs; the buffer holds at least
// 50 bytes.
void formatChartValue(double value, int digits, char* buffer);
std::string chart_value_text(double value);

}  // namespace kvchrt

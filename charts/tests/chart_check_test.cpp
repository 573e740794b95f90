// The check of charts from outside: one row per thing that is refused, the repairs of what
// passes, and the face and reference parts that travel with a chart.
#include "chart_check.h"

#include "chart_block.h"
#include "chart_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace kvchrt;

namespace {

// Two series, three categories: rows 3, columns 4.
std::vector<uint8_t> good_chart() {
  HGLOBAL block = kvchrt_test::make_chart({{1, 2, 3}, {4, 5, 6}});
  std::vector<uint8_t> b = kvchrt_test::block_bytes(block);
  GlobalFree(block);
  return b;
}

size_t word(const std::vector<uint8_t>& b, size_t at) { return get_u16(b, at); }
void set_word(std::vector<uint8_t>& b, size_t at, size_t v) { put_u16(b, at, static_cast<uint16_t>(v)); }
size_t row_offset(const std::vector<uint8_t>& b, int row) { return word(b, 489 + 2 * row); }

struct Damage {
  const char* name;
  std::function<void(std::vector<uint8_t>&)> apply;
};

const Damage kRefused[] = {
    {"shorter_than_the_header", [](auto& b) { b.resize(404); }},
    {"shorter_than_the_stored_size", [](auto& b) { b.resize(b.size() - 1); }},
    {"version_999", [](auto& b) { set_word(b, CB_VERSION, 999); }},
    {"version_1002", [](auto& b) { set_word(b, CB_VERSION, 1002); }},
    {"selection_offset", [](auto& b) { set_word(b, CB_SELECTION, 406); }},
    {"options_offset", [](auto& b) { set_word(b, CB_OPTIONS, 418); }},
    {"scale_offset", [](auto& b) { set_word(b, CB_SCALE, 426); }},
    {"table_offset", [](auto& b) { set_word(b, CB_TABLE, 482); }},
    {"shades_before_series_labels", [](auto& b) { set_word(b, CB_SHADES, word(b, CB_SERIES_LABELS) - 1); }},
    {"values_before_shades", [](auto& b) { set_word(b, CB_VALUE_RECORDS, word(b, CB_SHADES) - 1); }},
    {"end_before_values", [](auto& b) { set_word(b, CB_STORED_END, word(b, CB_VALUE_RECORDS) - 1); }},
    {"end_is_not_the_stored_size", [](auto& b) { set_word(b, CB_STORED_END, word(b, CB_STORED_SIZE) - 1); }},
    {"table_head_passes_the_labels", [](auto& b) { set_word(b, 483, 200); }},
    {"first_data_row_beyond_rows", [](auto& b) { set_word(b, 485, 4); }},
    {"first_data_column_beyond_columns", [](auto& b) { set_word(b, 487, 5); }},
    {"row_offset_past_the_table", [](auto& b) { set_word(b, 491, word(b, CB_CATEGORY_LABELS) + 1); }},
    {"row_offset_inside_the_head", [](auto& b) { set_word(b, 489, 481); }},
    {"cells_run_past_the_labels", [](auto& b) { set_word(b, 481, 20); }},
    {"text_cell_of_length_0", [](auto& b) { b[row_offset(b, 0) + 2] = 0; }},
    {"text_cell_without_its_nul", [](auto& b) { b[row_offset(b, 0) + 4 + 5] = 'x'; }},
    {"category_count_overruns", [](auto& b) { set_word(b, word(b, CB_CATEGORY_LABELS), 100); }},
    {"category_offset_outside_its_list",
     [](auto& b) { set_word(b, word(b, CB_CATEGORY_LABELS) + 2, word(b, CB_SERIES_LABELS)); }},
    {"category_string_without_nul", [](auto& b) { b[word(b, CB_SERIES_LABELS) - 1] = 'x'; }},
    {"series_count_overruns", [](auto& b) { set_word(b, word(b, CB_SERIES_LABELS), 30); }},
    {"shade_count_overruns", [](auto& b) { set_word(b, word(b, CB_SHADES), 100); }},
    {"fewer_shades_than_rows_and_columns", [](auto& b) { set_word(b, word(b, CB_SHADES), 6); }},
    {"title_without_nul", [](auto& b) { std::memset(b.data() + title_offset(1) + kTitleText, 'A', 80); }},
    {"gap_not_a_number", [](auto& b) { put_f64(b, CB_CLUSTER_GAP, std::nan("")); }},
    {"gap_below_0", [](auto& b) { put_f64(b, CB_CLUSTER_GAP, -0.1); }},
    {"gap_above_10", [](auto& b) { put_f64(b, CB_CLUSTER_GAP, 10.5); }},
};

TEST(ChartCheck, GoodChartPassesInBothForms) {
  const std::vector<uint8_t> b = good_chart();
  EXPECT_TRUE(check_chart_block(b, ChartForm::kStoredPart));
  EXPECT_TRUE(check_chart_block(b, ChartForm::kWholeBlock));
}

TEST(ChartCheck, EachDamageIsRefusedInBothForms) {
  for (const Damage& d : kRefused) {
    std::vector<uint8_t> b = good_chart();
    d.apply(b);
    EXPECT_FALSE(check_chart_block(b, ChartForm::kStoredPart)) << d.name;
    EXPECT_FALSE(check_chart_block(b, ChartForm::kWholeBlock)) << d.name;
  }
}

TEST(ChartCheck, TotalSizeCountsOnlyForWholeBlocks) {
  std::vector<uint8_t> b = good_chart();
  set_word(b, CB_TOTAL_SIZE, b.size() + 1);  // past the bytes
  EXPECT_TRUE(check_chart_block(b, ChartForm::kStoredPart));
  EXPECT_FALSE(check_chart_block(b, ChartForm::kWholeBlock));
  set_word(b, CB_TOTAL_SIZE, b.size() - 1);  // below the stored size
  EXPECT_FALSE(check_chart_block(b, ChartForm::kWholeBlock));
}

TEST(ChartCheck, AcceptedEdges) {
  const std::vector<std::pair<const char*, std::function<void(std::vector<uint8_t>&)>>> accepted = {
      {"gap_0", [](auto& b) { put_f64(b, CB_CLUSTER_GAP, 0.0); }},
      {"gap_10", [](auto& b) { put_f64(b, CB_CLUSTER_GAP, 10.0); }},
      {"version_1000", [](auto& b) { set_word(b, CB_VERSION, 1000); }},
      {"title_of_79_characters", [](auto& b) { std::memset(b.data() + title_offset(0) + kTitleText, 'A', 79); }},
      {"text_cell_kind_other_than_1_is_a_number", [](auto& b) { set_word(b, row_offset(b, 1) + 6, 7); }},
      // A transpose swaps the two label lists.
      {"label_lists_swapped",
       [](auto& b) {
         const size_t c = word(b, CB_CATEGORY_LABELS), s = word(b, CB_SERIES_LABELS);
         set_word(b, CB_CATEGORY_LABELS, s);
         set_word(b, CB_SERIES_LABELS, c);
       }},
  };
  for (const auto& [name, apply] : accepted) {
    std::vector<uint8_t> b = good_chart();
    apply(b);
    EXPECT_TRUE(check_chart_block(b, ChartForm::kStoredPart)) << name;
  }
}

TEST(ChartCheck, RepairsFacesSelectionAndTotal) {
  struct Case {
    uint16_t kind, index, kept_kind, kept_index;
  };
  const Case cases[] = {
      {8, 1, 0, 0},  {14, 0, 0, 0}, {5, 5, 5, 5}, {5, 6, 0, 0}, {4, 2, 4, 2},
      {4, 3, 0, 0},  {6, 1, 6, 1},  {7, 2, 0, 0}, {1, 9, 1, 9}, {13, 0, 13, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = good_chart();
    set_word(b, CB_FACE_TABLE, 0x1234);
    set_word(b, CB_TOTAL_SIZE, 60000);
    set_word(b, kSelectionOffset, c.kind);
    set_word(b, kSelectionOffset + 2, c.index);
    repair_chart_block(b, ChartForm::kStoredPart);
    EXPECT_EQ(word(b, CB_FACE_TABLE), 0u);
    EXPECT_EQ(word(b, CB_TOTAL_SIZE), word(b, CB_STORED_SIZE));
    EXPECT_EQ(word(b, kSelectionOffset), c.kept_kind) << c.kind << "/" << c.index;
    EXPECT_EQ(word(b, kSelectionOffset + 2), c.kept_index) << c.kind << "/" << c.index;
  }
}

std::vector<uint8_t> faces(int n) {
  std::vector<uint8_t> b(30 * n, 0);
  for (int i = 0; i < n; ++i) std::memcpy(b.data() + 30 * i, "Arial", 6);
  return b;
}

TEST(ChartCheck, FaceRecords) {
  EXPECT_TRUE(check_face_records(faces(2), 0, 2, 30));
  EXPECT_TRUE(check_face_records(faces(0), 0, 0, 30));
  EXPECT_TRUE(check_face_records(faces(255), 0, 255, 30));
  EXPECT_FALSE(check_face_records(faces(256), 0, 256, 30)) << "indexes are bytes";
  EXPECT_FALSE(check_face_records(faces(2), 0, 3, 30)) << "beyond the bytes";
  std::vector<uint8_t> b = faces(2);
  std::memset(b.data() + 30, 'A', 28);
  EXPECT_FALSE(check_face_records(b, 0, 2, 30)) << "name without its NUL";
  EXPECT_TRUE(check_face_records(b, 0, 1, 30));
}

TEST(ChartCheck, Reference) {
  std::vector<uint8_t> b(sizeof(ChartReference) + 10, 0);
  EXPECT_TRUE(check_chart_reference(b, true));
  set_word(b, offsetof(ChartReference, size), 10);
  EXPECT_TRUE(check_chart_reference(b, true));
  set_word(b, offsetof(ChartReference, size), 11);
  EXPECT_FALSE(check_chart_reference(b, true)) << "size beyond the bytes that follow";
  EXPECT_TRUE(check_chart_reference(b, false));
  for (size_t field : {offsetof(ChartReference, name), offsetof(ChartReference, path), offsetof(ChartReference, caption)}) {
    std::vector<uint8_t> r(sizeof(ChartReference), 0);
    const size_t n = field == offsetof(ChartReference, name) ? 60 : 80;
    std::memset(r.data() + field, 'x', n);
    EXPECT_FALSE(check_chart_reference(r, false)) << field;
  }
  EXPECT_FALSE(check_chart_reference(std::vector<uint8_t>(263, 0), false));
}

TEST(ChartCheck, PackedChart) {
  const std::vector<uint8_t> chart = good_chart();
  std::vector<uint8_t> packed(sizeof(ChartReference), 0);
  packed.insert(packed.end(), chart.begin(), chart.end());
  packed.push_back(2);
  packed.push_back(0);
  const std::vector<uint8_t> f = faces(2);
  packed.insert(packed.end(), f.begin(), f.end());
  set_word(packed, offsetof(ChartReference, size), chart.size() + 2 + 60);
  EXPECT_TRUE(check_packed_chart(packed));
  std::vector<uint8_t> short_faces(packed.begin(), packed.end() - 1);
  EXPECT_FALSE(check_packed_chart(short_faces));
  std::vector<uint8_t> bad_version = packed;
  set_word(bad_version, sizeof(ChartReference) + CB_VERSION, 7);
  EXPECT_FALSE(check_packed_chart(bad_version));
}

}  // namespace

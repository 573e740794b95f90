// Chart files: the bytes written, reading them back, version-1000 files, the "?" of
// unlinked charts, refused files, and the whole-file save under a failing write.
#include "chart_file.h"

#include "chart_block.h"
#include "chart_fixtures.h"
#include "chart_module.h"

#include <document_header.h>
#include <kvutil.h>
#include <w16/byte_io.h>
#include <w16/kernel_testing.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace kvchrt;
using kvchrt_test::block_bytes;
using kvchrt_test::make_chart;

namespace {

namespace fs = std::filesystem;

class ChartFile : public testing::Test {
 protected:
  void SetUp() override {
    // Drive C: of the test's layer home.
    folder_ = fs::path(std::getenv("W16_HOME")) / "drive_c" / "CHARTS";
    fs::create_directories(folder_);
  }
  std::string dos(const std::string& name) const {
    return "C:\\CHARTS\\" + name;
  }
  // The layer keeps DOS names in lower case on the host.
  static std::string host_name(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
  }
  std::vector<uint8_t> host_bytes(const std::string& name) const {
    std::ifstream in(folder_ / host_name(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void put_host(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(folder_ / host_name(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A chart with two faces in its table.
  HGLOBAL chart_with_faces() {
    HGLOBAL block = make_chart({{1, 2, 3}, {4, 5, 6}});
    int16_t count = 0;
    HLOCAL table = _CREATEFACES(0, &count);
    _ADDFACE(&table, &count, "Arial", VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET);
    _ADDFACE(&table, &count, "Courier New", FIXED_PITCH | FF_MODERN, ANSI_CHARSET);
    LockedBlock lock(block);
    put_u16(lock.bytes(), CB_FACE_TABLE, static_cast<uint16_t>(table));
    put_u16(lock.bytes(), CB_FACE_COUNT, static_cast<uint16_t>(count));
    put_u16(lock.bytes(), kSelectionOffset, kSelectLegend);
    return block;
  }
  static void free_chart(HGLOBAL block) {
    if (!block) return;
    _DESTROYFACES(static_cast<HLOCAL>(get_u16(block_bytes(block), CB_FACE_TABLE)));
    GlobalFree(block);
  }
  fs::path folder_;
};

TEST_F(ChartFile, FileBytesAndBack) {
  HGLOBAL block = chart_with_faces();
  const std::vector<uint8_t> b = block_bytes(block);
  const size_t stored = get_u16(b, CB_STORED_SIZE);
  ChartReference link{};  // no link
  ASSERT_TRUE(write_chart_file(dos("SALES.CHT").c_str(), block, link));
  const std::vector<uint8_t> file = host_bytes("SALES.CHT");
  // 106 + 264 + 2 + 2 + 30 × 2 + the stored part, as a 1,000-byte chart gives 1,434.
  ASSERT_EQ(file.size(), 106 + 264 + 2 + 2 + 60 + stored);
  w16::ByteReader r(file);
  EXPECT_EQ(r.u32(), file.size());
  EXPECT_EQ(r.u16(), 106);
  EXPECT_EQ(r.field(32), "Kaveldor Chart Id");
  EXPECT_EQ(r.u16(), 1001);
  EXPECT_EQ(r.u16(), 0);
  r.skip(64);
  const size_t reference = r.at;
  EXPECT_EQ(r.u16(), 0);
  EXPECT_EQ(r.field(60), "?") << "a chart without a link stores the name \"?\"";
  r.seek(reference + offsetof(ChartReference, update_mode));
  EXPECT_EQ(r.u16(), 0);
  r.seek(reference + 264);
  EXPECT_EQ(r.u16(), 2);
  EXPECT_EQ(r.u16(), 1);
  EXPECT_EQ(r.field(28), "Arial");
  r.skip(2);
  EXPECT_EQ(r.field(28), "Courier New");
  r.skip(2);
  std::vector<uint8_t> expected(b.begin(), b.begin() + stored);
  put_u16(expected, kSelectionOffset, kSelectNothing);
  const std::span<const uint8_t> stored_part = r.span(stored);
  EXPECT_TRUE(std::equal(stored_part.begin(), stored_part.begin() + 72, expected.begin()));
  EXPECT_TRUE(std::equal(stored_part.begin() + 76, stored_part.end(), expected.begin() + 76));
  EXPECT_EQ(get_u16(b, kSelectionOffset), kSelectLegend) << "the chart in memory keeps its selection";

  HGLOBAL read = 0;
  ChartReference read_link{};
  ASSERT_EQ(read_chart_file(dos("SALES.CHT").c_str(), &read, &read_link), kReadOk);
  const std::vector<uint8_t> back = block_bytes(read);
  EXPECT_EQ(back.size(), stored);
  EXPECT_EQ(get_u16(back, CB_FACE_COUNT), 2);
  char name[32] = {};
  _GETFACE(static_cast<HLOCAL>(get_u16(back, CB_FACE_TABLE)), 2, 1, name);
  EXPECT_STREQ(name, "Courier New");
  for (size_t i = 76; i < stored; ++i) ASSERT_EQ(back[i], expected[i]) << "at " << i;
  EXPECT_STREQ(read_link.name, "?");
  free_chart(read);
  free_chart(block);
}

TEST_F(ChartFile, QuestionMarkStaysOneOverRepeatedSaves) {
  HGLOBAL block = chart_with_faces();
  ChartReference link{};
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(write_chart_file(dos("AGAIN.CHT").c_str(), block, link));
    HGLOBAL read = 0;
    ASSERT_EQ(read_chart_file(dos("AGAIN.CHT").c_str(), &read, &link), kReadOk);
    EXPECT_STREQ(link.name, "?") << round;
    free_chart(read);
  }
  // A name that fills its field gets no "?".
  std::memset(link.name, 'N', 59);
  link.name[59] = 0;
  ASSERT_TRUE(write_chart_file(dos("FULL.CHT").c_str(), block, link));
  HGLOBAL read = 0;
  ASSERT_EQ(read_chart_file(dos("FULL.CHT").c_str(), &read, &link), kReadOk);
  EXPECT_EQ(std::strlen(link.name), 59u);
  free_chart(read);
  free_chart(block);
}

TEST_F(ChartFile, Version1000FileWithThreeFaces) {
  HGLOBAL block = make_chart({{7, 8}});
  std::vector<uint8_t> b = block_bytes(block);
  GlobalFree(block);
  put_u16(b, CB_VERSION, 1000);
  std::vector<uint8_t> file(106, 0);
  kv::writeDocumentHeader(std::span<uint8_t, 106>(file.data(), 106), "Kaveldor Chart Id", 1000, "", 0);
  w16::ByteWriter w;
  w.raw(file.data(), file.size());
  w.zeros(264);
  w.u16(3);
  for (const char* face : {"Arial", "Times New Roman", "Symbol"}) {
    w.padded(face, 28);
    w.u8(VARIABLE_PITCH);  // 29-byte records: no character set
  }
  w.raw(b.data(), b.size());
  put_host("OLD.CHT", w.bytes);
  HGLOBAL read = 0;
  ChartReference link{};
  ASSERT_EQ(read_chart_file(dos("OLD.CHT").c_str(), &read, &link), kReadOk);
  const std::vector<uint8_t> back = block_bytes(read);
  EXPECT_EQ(get_u16(back, CB_FACE_COUNT), 3);
  char name[32] = {};
  _GETFACE(static_cast<HLOCAL>(get_u16(back, CB_FACE_TABLE)), 3, 2, name);
  EXPECT_STREQ(name, "Symbol");
  EXPECT_EQ(cell_value(back, 1, 2), 8.0);
  EXPECT_TRUE(chart_module().faces_with_word) << "the flag is 1 again after the read";
  free_chart(read);
}

TEST_F(ChartFile, OtherDocumentsAndDamagedFilesAreRefused) {
  HGLOBAL block = chart_with_faces();
  ASSERT_TRUE(write_chart_file(dos("GOOD.CHT").c_str(), block, ChartReference{}));
  free_chart(block);
  const std::vector<uint8_t> good = host_bytes("GOOD.CHT");
  const size_t stored_at = 106 + 264 + 2 + 2 + 60;
  struct Case {
    const char* name;
    int error;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  const Case cases[] = {
      {"database_definition", kNotAChartFile,
       [](auto& f) { std::memcpy(f.data() + 6, "Kaveldor Database Def\0\0\0", 24); }},
      {"version_1002", kNotAChartFile, [](auto& f) { put_u16(f, 38, 1002); }},
      {"word_after_version", kNotAChartFile, [](auto& f) { put_u16(f, 40, 1); }},
      {"shorter_than_the_header", kNotAChartFile, [](auto& f) { f.resize(100); }},
      {"reference_name_without_nul", kNotAChartFile, [](auto& f) { std::memset(f.data() + 106 + 2, 'x', 60); }},
      {"faces_above_255", kNotAChartFile, [](auto& f) { put_u16(f, 106 + 264, 256); }},
      {"faces_beyond_the_bytes", kNotAChartFile, [](auto& f) { put_u16(f, 106 + 264, 200); }},
      {"face_name_without_nul", kNotAChartFile, [](auto& f) { std::memset(f.data() + 106 + 264 + 4, 'x', 28); }},
      {"block_version", kNotAChartFile, [&](auto& f) { put_u16(f, stored_at, 77); }},
      {"block_cut_short", kNotAChartFile, [](auto& f) { f.resize(f.size() - 1); }},
      {"stored_size_below_header", kNotAChartFile, [&](auto& f) { put_u16(f, stored_at + 6, 100); }},
      {"gap_not_a_number", kNotAChartFile, [&](auto& f) { put_f64(f, stored_at + CB_CLUSTER_GAP, std::nan("")); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> f = good;
    c.damage(f);
    put_host("BAD.CHT", f);
    HGLOBAL read = 0;
    ChartReference link{};
    std::strcpy(link.name, "kept");
    EXPECT_EQ(read_chart_file(dos("BAD.CHT").c_str(), &read, &link), c.error) << c.name;
    EXPECT_EQ(read, 0) << c.name;
    EXPECT_STREQ(link.name, "kept") << c.name;
    EXPECT_EQ(host_bytes("BAD.CHT"), f) << "the file is untouched: " << c.name;
  }
  // Memory short while reading: 2014, nothing kept.
  put_host("BAD.CHT", good);
  {
    HGLOBAL read = 0;
    ChartReference link{};
    w16_fail_allocation(2);
    EXPECT_EQ(read_chart_file(dos("BAD.CHT").c_str(), &read, &link), kCannotRead);
    w16_fail_allocation(0);
    EXPECT_EQ(read, 0);
  }
  const std::string long_path = dos(std::string(90, 'L') + ".CHT");
  HGLOBAL read = 0;
  ChartReference link{};
  EXPECT_EQ(read_chart_file(long_path.c_str(), &read, &link), kNotAChartFile) << "a path past 80 bytes";
}

TEST_F(ChartFile, LinkToAnotherModuleThanTheSpreadsheetIsDropped) {
  HGLOBAL block = chart_with_faces();
  ChartReference link{};
  for (WORD module : {1, 2}) {
    link.module_index = module;
    std::strcpy(link.path, "C:\\SHEETS\\SALES.SHT");
    std::strcpy(link.name, "SALES.SHT");
    link.link_state = 2;
    link.update_mode = 1;
    ASSERT_TRUE(write_chart_file(dos("LINKED.CHT").c_str(), block, link));
    HGLOBAL read = 0;
    ChartReference back{};
    ASSERT_EQ(read_chart_file(dos("LINKED.CHT").c_str(), &read, &back), kReadOk);
    EXPECT_EQ(back.link_state, module == 2 ? 2 : 0) << module;
    EXPECT_EQ(back.update_mode, module == 2 ? 1 : 0) << module;
    EXPECT_STREQ(back.name, "SALES.SHT") << "a reference with a path gets no \"?\"";
    free_chart(read);
  }
  free_chart(block);
}

TEST_F(ChartFile, FailedWriteLeavesTheOldFile) {
  HGLOBAL block = chart_with_faces();
  ASSERT_TRUE(write_chart_file(dos("KEEP.CHT").c_str(), block, ChartReference{}));
  const std::vector<uint8_t> old = host_bytes("KEEP.CHT");
  set_chart_type(block, CHART_PIE);
  for (int nth : {1, 2, 3}) {
    w16_fail_write(nth);
    EXPECT_FALSE(write_chart_file(dos("KEEP.CHT").c_str(), block, ChartReference{})) << nth;
    w16_fail_write(0);
    EXPECT_EQ(host_bytes("KEEP.CHT"), old) << nth;
  }
  w16_limit_written_bytes(300);
  EXPECT_FALSE(write_chart_file(dos("KEEP.CHT").c_str(), block, ChartReference{})) << "a short write";
  w16_limit_written_bytes(-1);
  EXPECT_EQ(host_bytes("KEEP.CHT"), old);
  int left = 0;
  for (const auto& entry : fs::directory_iterator(folder_)) left += entry.path().extension() == ".tmp";
  EXPECT_EQ(left, 0) << "nothing is left beside the file";
  EXPECT_TRUE(write_chart_file(dos("KEEP.CHT").c_str(), block, ChartReference{}));
  EXPECT_NE(host_bytes("KEEP.CHT"), old);
  EXPECT_TRUE(is_chart_file(dos("KEEP.CHT").c_str()));
  free_chart(block);
}

}  // namespace

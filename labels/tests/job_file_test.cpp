// The job file's form against files Python's struct writes: field by field both ways, byte
// for byte, and damaged files refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "job_record.h"

namespace fs = std::filesystem;

namespace {

using namespace labels;

// A job file as Python's struct packs it; argv: path, mode, source type, merge type.
constexpr char kWriter[] = R"(
import struct, sys
path, mode, stype, mtype = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
notice = b'Kaveldor for Linux. Copyright the Kaveldor developers.'
head = struct.pack('<IH32sHH64s', 1643, 106, b'KAVELDOR LABEL MAKER', 1001, 0, notice)
rec = struct.pack('<11h', mode, 10, 3, 270, 720, 3780, 1440, 180, 0, 144, 90)
rec += struct.pack('<81s80sh', b'Label', b'C:\\DATA\\ADDRESS.ADF', stype)
rec += struct.pack('<IhI', 0, mtype, 0)
for k in range(10):
    rec += struct.pack('<5h8B32s', -200 - k, 0, 0, 0, 400 + k, k & 1, 0, 0, 0, 0, 0, 1, 0x12, b'Tms Rmn')
rec += struct.pack('<10H', *[10 + k for k in range(10)])
for k in range(10):
    rec += struct.pack('<61s', ('{FNAME} line %d' % k).encode() if k < 9 else b'')
crit = struct.pack('<HB41s41s123s3BB', 0x100, 1, b'A', b'M', b'AGE > 0', 1, 255, 255, 1)
rec += crit
assert len(rec) == 1537, len(rec)
open(path, 'wb').write(head + rec)
)";

// A file that cannot be opened gives an empty vector rather than an error, because the stream
// iterator then equals the end iterator at once. Callers notice through their own size or parse
// checks.
std::vector<uint8_t> bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each test gets its own temporary folder holding the Python writer script, and python() runs that
// script to produce a job file built independently of the C++ code under test.
class JobFile : public testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a string
    // literal.
    char folder[] = "/tmp/kvlbjXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir = folder;
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before python() runs it.
    std::ofstream(dir / "w.py") << kWriter;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::vector<uint8_t> python(int mode, int source, int merge) {
    const fs::path out = dir / "job.lbj";
    const std::string command = "/usr/bin/python3 " + (dir / "w.py").string() + " " + out.string() + " " +
                                std::to_string(mode) + " " + std::to_string(source) + " " + std::to_string(merge);
    // An ASSERT macro cannot be used here because the function returns a value. After a failed run
    // the test goes on with whatever bytes were read, so callers check them before relying on
    // them.
    EXPECT_EQ(std::system(command.c_str()), 0);
    return bytesOf(out);
  }
};

// Values in the script that vary with the index, such as height -200 - k and weight 400 + k, show
// that element 3 was read from slot 3: -203 and 403.
TEST_F(JobFile, ReadsAndWritesPythonsBytes) {
  const std::vector<uint8_t> bytes = python(0, -1, -1);
  ASSERT_EQ(bytes.size(), kFileBytes);
  FileFault fault;
  const auto job = parseJobFile(bytes, &fault);
  ASSERT_TRUE(job) << int(fault);
  EXPECT_EQ(job->rows, 10);
  EXPECT_EQ(job->columns, 3);
  EXPECT_EQ(job->page_left, 270);
  EXPECT_EQ(job->width, 3780);
  EXPECT_EQ(job->gap_x, 180);
  EXPECT_EQ(job->text_top, 90);
  EXPECT_STREQ(job->source, "C:\\DATA\\ADDRESS.ADF");
  EXPECT_EQ(job->source_type, -1);
  EXPECT_EQ(job->merge.type, -1);
  EXPECT_EQ(job->merge.fields, 0);
  EXPECT_EQ(job->fonts[3].lfHeight, -203);
  EXPECT_EQ(job->fonts[3].lfWeight, 403);
  EXPECT_EQ(job->fonts[3].lfItalic, 1);
  EXPECT_STREQ(job->fonts[3].lfFaceName, "Tms Rmn");
  EXPECT_EQ(job->sizes[9], 19);
  EXPECT_STREQ(job->lines[2], "{FNAME} line 2");
  EXPECT_STREQ(job->criteria.formula, "AGE > 0");
  EXPECT_EQ(job->criteria.sort[0], 1);

  // Written again, byte for byte: the in-memory field list never reaches the file.
  LabelJobRecord again = *job;
  // These three members are set to values that would show up in the output if the writer copied
  // them; the expected bytes hold zeros on both sides of the merge type.
  again.merge.fields = 77;
  again.merge.count = 5;
  char name[] = "C:\\DATA\\Address.DBF";
  again.merge.name = name;
  // The notice is part of the 106-byte header, so the same text must be passed in for the whole
  // file to match.
  EXPECT_EQ(fileBytes(again, "Kaveldor for Linux. Copyright the Kaveldor developers."), bytes);
}

TEST_F(JobFile, SourceTypeWordAndZerosAroundIt) {
  // Each tuple is source type, merge type, then the low and high byte expected for the merge type.
  // As a little-endian 16-bit word, -2 is 0xFFFE, so 0xFE comes first.
  for (auto [source, merge, low, high] : {std::tuple{-1, -1, 0xFF, 0xFF}, std::tuple{2, -2, 0xFE, 0xFF}}) {
    LabelJobRecord job;
    job.rows = job.columns = 1;
    for (auto& s : job.sizes) s = 10;
    job.source_type = static_cast<int16_t>(source);
    job.merge.type = static_cast<int16_t>(merge);
    job.merge.fields = 12;
    job.merge.count = 3;
    const std::vector<uint8_t> file = fileBytes(job, "");
    ASSERT_EQ(file.size(), 1643u);
    // Offset 295 is the 106-byte header plus 189, where the record keeps the merge type. The four
    // bytes on each side must stay zero although fields is 12 and count is 3.
    EXPECT_EQ(file[295], low);
    EXPECT_EQ(file[296], high);
    for (int at : {291, 292, 293, 294, 297, 298, 299, 300}) EXPECT_EQ(file[at], 0) << at;
  }
}

// Each case overwrites a few bytes of one good file at a header offset, or at 106 plus a record
// offset. For example, 0x7BC1 is 31681, one more than 22 inches at 1440 units each.
TEST_F(JobFile, DamagedFilesAreRefused) {
  const std::vector<uint8_t> good = python(0, 1, 1);
  // The untouched file must parse first, or the refusals below would prove nothing. It also shows
  // that the fault pointer may be null.
  ASSERT_TRUE(parseJobFile(good, nullptr));
  struct Case {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;
    FileFault fault;
  } cases[] = {
      {"version 1000", 38, {0xE8, 0x03}, FileFault::kHeader},
      {"another type name", 6, {'X'}, FileFault::kHeader},
      {"the word after the version", 40, {1}, FileFault::kHeader},
      {"rows 0", 106 + 2, {0, 0}, FileFault::kContent},
      {"mode 2", 106 + 0, {2, 0}, FileFault::kContent},
      {"template name without its NUL", 106 + 22, std::vector<uint8_t>(81, 'A'), FileFault::kContent},
      {"source path without its NUL", 106 + 103, std::vector<uint8_t>(80, 'B'), FileFault::kContent},
      {"size 3", 106 + 695, {3, 0}, FileFault::kContent},
      {"size 128", 106 + 695 + 18, {128, 0}, FileFault::kContent},
      {"a line without its NUL", 106 + 715 + 61, std::vector<uint8_t>(61, 'c'), FileFault::kContent},
      {"a face without its NUL", 106 + 195 + 18, std::vector<uint8_t>(32, 'f'), FileFault::kContent},
      {"source type 5", 106 + 183, {5, 0}, FileFault::kContent},
      {"merge type not the source's", 106 + 189, {0xFE, 0xFF}, FileFault::kContent},
      {"a length past 22 inches", 106 + 10, {0xC1, 0x7B}, FileFault::kContent},
      {"criteria index 4", 106 + 1325 + 2, {4}, FileFault::kContent},
      {"criteria formula without its NUL", 106 + 1325 + 85, std::vector<uint8_t>(123, 'x'), FileFault::kContent},
      {"a sheet wider than 22 inches", 106 + 4, {9, 0}, FileFault::kContent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bad = good;
    // Overwriting in place keeps the length at 1643, so a refusal comes from the changed bytes and
    // not from a short file.
    std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<long>(c.at));
    FileFault fault = FileFault::kNone;
    EXPECT_FALSE(parseJobFile(bad, &fault));
    EXPECT_EQ(fault, c.fault);
  }
  FileFault fault = FileFault::kNone;
  EXPECT_FALSE(parseJobFile(std::span(good.data(), 1642), &fault)) << "one byte short";
  EXPECT_EQ(fault, FileFault::kShort);
  // Fifty bytes do not even cover the 106-byte header, and that is reported as a header fault;
  // kShort above is for a file whose header is whole.
  EXPECT_FALSE(parseJobFile(std::span(good.data(), 50), &fault));
  EXPECT_EQ(fault, FileFault::kHeader);
}

// When several fields are wrong at once, the returned number shows which check runs first, so the
// order of the checks is part of what is tested.
TEST_F(JobFile, LayoutChecksInTheDialogsOrder) {
  LabelJobRecord j;
  j.rows = 10;
  j.columns = 3;
  j.width = 3780;
  j.height = 1440;
  j.gap_x = 180;
  j.page_left = 270;
  j.page_top = 720;
  j.text_left = 144;
  EXPECT_EQ(layoutFault(j), 0) << "3 x 3780 + 2 x 180 + 270 = 11970";
  j.columns = 9;
  // Nine columns need 9 x 3780 + 8 x 180 + 270 = 35730, more than the 31680 units in 22 inches.
  EXPECT_EQ(layoutFault(j), 205);
  j.columns = 3;
  // A text margin of 4000 exceeds the label width of 3780. With nine columns the sheet is too wide
  // as well, so two faults compete.
  j.text_left = 4000;
  j.columns = 9;
  EXPECT_EQ(layoutFault(j), 210) << "the text margin is checked before any sum";
  j = LabelJobRecord{};
  j.width = j.height = 100;
  // 15841 is one past 11 inches at 1440 units each.
  j.page_left = 15841;
  EXPECT_EQ(layoutFault(j), 204);
  j.page_left = 0;
  j.page_top = 15841;
  EXPECT_EQ(layoutFault(j), 204) << "a page top of 15841 also blames the page left field";
  // The page top is still 15841 here, so getting 201 shows that the row count is checked before
  // the page margins.
  j.rows = 0;
  EXPECT_EQ(layoutFault(j), 201);
}

}  // namespace

// A selection over 70,000 records: record numbers past 32,767 and 65,535 come back whole
// and in order from the selection, the sort and the export. The table's records are
// written by a script of its own, outside the database's code.
#include <kvdbmn.h>

#include <w16/windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "../../tests/fixture_files.h"
#include "db_lifecycle.h"
#include "find_record.h"
#include "kdf_file.h"
#include "module_messages.h"
#include "record_access.h"
#include "record_selection.h"

using namespace kvdbmn;

namespace fs = std::filesystem;

namespace {

// Above 65,535, so the table's total and the upper end of the tested range, 66,000, both need more
// than 16 bits. The range must stay below this number.
constexpr uint32_t kRecords = 70000;

// Appends records NAME "R" + five digits, AMOUNT n % 7 - 3 to the table, field by field
// as its header lays them out.
const char kAppend[] = R"(
import struct, sys
path, count = sys.argv[1], int(sys.argv[2])
data = bytearray(open(path, 'rb').read())
header, length = struct.unpack_from('<HH', data, 8)
fields, at, offset = {}, 32, 1
while data[at] != 0x0D:
    name = data[at:at + 11].split(b'\0')[0].decode()
    fields[name] = (offset, data[at + 16])
    offset += data[at + 16]
    at += 32
body = bytearray()
for n in range(1, count + 1):
    rec = bytearray(b' ' * length)
    o, w = fields['NAME']; rec[o:o + w] = ('R%05d' % n).ljust(w).encode()
    o, w = fields['AMOUNT']; rec[o:o + w] = ('%d' % (n % 7 - 3)).rjust(w).encode()
    body += rec
data = data[:header] + body + b'\x1a'
struct.pack_into('<I', data, 4, count)
open(path, 'wb').write(data)
)";

// Computed from the record number alone, as the script does it: record 30,000 gives 30000 % 7 = 5,
// so its AMOUNT is 2. AMOUNT >= 0 is the same as amountOf(n) >= 3.
uint32_t amountOf(uint32_t n) { return n % 7; }  // AMOUNT + 3

struct LargeSelection : testing::Test {
  fs::path dir = fs::temp_directory_path() / ("kvsel" + std::to_string(::getpid()));
  std::string path;
  DBCONTEXT& c = dbContext();

  void SetUp() override {
    fs::create_directories(dir);
    path = "Z:" + dir.string() + "/BIG.KDF";
    // Runs after the parts are joined, so the separators of the host folder are turned as well:
    // Z:/tmp/kvsel7/BIG.KDF becomes Z:\tmp\kvsel7\BIG.KDF.
    for (char& ch : path) ch = ch == '/' ? '\\' : ch;
    setNoticeSource(testNotice);
    ASSERT_EQ(initContext(), 1);
    ASSERT_EQ(addField(kCharacter, "NAME", "", 10, rectOf(100, 100, 1500, 300), 0), 0);
    ASSERT_EQ(addField(kNumeric, "AMOUNT", "", 4, rectOf(100, 400, 600, 600), 0), 0);
    recomputeRecordOffsets();
    ASSERT_EQ(createDatabase(&c, path), CreateResult::created);
    // The script replaces the table's contents, so the database must be closed while it runs;
    // opening it again below reads the new record count.
    closeDatabase(&c);
    fs::path table;
    // The extension is compared in both cases because host file names can be case-sensitive.
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() == ".DBF" || entry.path().extension() == ".dbf") table = entry.path();
    ASSERT_FALSE(table.empty());
    const fs::path script = dir / "append.py";
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(kAppend, f);
    std::fclose(f);
    std::string command = "/usr/bin/python3 " + script.string() + " " + table.string() + " " + std::to_string(kRecords);
    // std::system waits for the script, so the table is completely written before openDatabase
    // reads it; a failed script ends the setup here.
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_EQ(initContext(), 1);
    ASSERT_EQ(openDatabase(&c, path), OpenResult::opened);
    ASSERT_EQ(c.total, kRecords);
  }
  void TearDown() override {
    // GoogleTest calls TearDown even when an ASSERT in SetUp has failed, so the folder is removed
    // then too.
    closeDatabase(&c);
    discardContext();
    takeModuleMessages();
    fs::remove_all(dir);
  }
};

TEST_F(LargeSelection, RecordNumbersPastSixteenBits) {
  // Records 30,000 to 66,000 whose AMOUNT is not negative, by AMOUNT descending, then NAME.
  std::vector<uint32_t> expected;
  for (uint32_t n = 30000; n <= 66000; ++n)
    if (amountOf(n) >= 3) expected.push_back(n);
  // Kept in ascending record order, which is what the selection must return; expected is then
  // reordered for the two sorted results.
  std::vector<uint32_t> selected = expected;
  // A stable sort leaves equal amounts in ascending record order. Since the names are zero-padded
  // record numbers, that is also NAME order, and no second comparison is needed.
  std::stable_sort(expected.begin(), expected.end(), [](uint32_t a, uint32_t b) { return amountOf(a) > amountOf(b); });

  std::vector<uint32_t> list(c.total + 1);
  uint32_t count = 0;
  ASSERT_EQ(selectRecords(&c, list, SelectionRange{0, "30000", "66000", "AMOUNT >= 0"}, kActiveRecords, &count), 1);
  ASSERT_EQ(count, selected.size());
  EXPECT_TRUE(std::equal(selected.begin(), selected.end(), list.begin()));
  // One record just past each 16-bit limit. Both qualify with AMOUNT 0, as 32770 % 7 and 65537 % 7
  // are 3. Cut to 16 bits, 65,537 would come back as 1.
  EXPECT_NE(std::find(list.begin(), list.begin() + count, 32770u), list.begin() + count);
  EXPECT_NE(std::find(list.begin(), list.begin() + count, 65537u), list.begin() + count);

  // Two sort keys, with 0xFF in the unused third place. The direction value 2, used here and in
  // the criteria, has to give AMOUNT descending and NAME ascending.
  const uint8_t sort[3] = {uint8_t(findFieldByName("AMOUNT")->fieldNumber), uint8_t(findFieldByName("NAME")->fieldNumber), 0xFF};
  sortRecordList(&c, list, sort, 2, count);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), list.begin()));

  CRITERIA criteria;
  _INITCRITERIA(&criteria);
  std::strcpy(criteria.start, "30000");
  std::strcpy(criteria.end, "66000");
  std::strcpy(criteria.formula, "AMOUNT >= 0");
  std::memcpy(criteria.sort, sort, 3);
  criteria.directions = 2;
  DWORD processed = 0;
  // The same selection and sort through the exported functions, which take the database by path
  // and return the list as a global memory handle.
  HGLOBAL handle = _PROCESSCRITERIA(path.c_str(), &criteria, &processed);
  ASSERT_NE(handle, 0);
  ASSERT_EQ(processed, expected.size());
  // The entries are read as 32-bit numbers. The check of processed above keeps the comparison from
  // reading past the list's end.
  auto* entries = static_cast<const uint32_t*>(GlobalLock(handle));
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), entries));
  GlobalUnlock(handle);
  _DESTROYRECORDLIST(handle);
}

}  // namespace


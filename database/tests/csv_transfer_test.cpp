// Comma-separated text: the reader's rules by a table of files, the import's conversions
// per field type, and both directions against Python's csv module and python3-dbf.
#include "csv_transfer.h"

#include <gtest/gtest.h>
#include <w16/kernel.h>
#include <w16/kernel_testing.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "csv_text.h"
#include "date_display.h"
#include "db_lifecycle.h"
#include "find_record.h"
#include "fixture_files.h"
#include "host_folder.h"
#include "index_table.h"
#include "kdf_file.h"
#include "module_messages.h"
#include "record_access.h"

using namespace kvdbmn;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Binary mode keeps CR, LF and Ctrl-Z as given. The temporary stream closes at the end of the
// statement, so the file is complete on return.
void writeBytes(const std::string& hostPath, const std::string& bytes) {
  std::ofstream(hostPath, std::ios::binary) << bytes;
}

// The lines as the import reads them: the first line fixes the number of values.
Rows readAll(const std::string& dosPath, int* first) {
  // Stays 0 for an empty file, which skips the read loop below. A lone line without an end is
  // refused with -1 but still counted, so its values can be read.
  size_t count = 0;
  *first = countCsvValues(dosPath.c_str(), &count);
  Rows rows;
  OFSTRUCT of{};
  HFILE file = OpenFile(dosPath.c_str(), &of, OF_READ);
  if (file == HFILE_ERROR) return rows;
  CsvReader reader(file);
  std::vector<std::string> values;
  while (count && reader.readRecord(values, count)) rows.push_back(values);
  _lclose(file);
  return rows;
}

// The expected result of countCsvValues is in first. When that is 0, rows is not compared.
struct ReaderCase {
  const char* what;
  std::string bytes;
  int first;
  Rows rows;
};

TEST(CsvReader, LinesValuesAndQuotes) {
  HostFolder folder;
  // Longer than the 255 characters the reader keeps, so the case shows both the cut and that the
  // next value is still found.
  const std::string longValue(300, 'x');
  std::string many;
  // Joins the numbers 0 to 128, which makes 129 values on one line.
  for (int i = 0; i < 129; ++i) many += (i ? "," : "") + std::to_string(i);
  // Literals such as "\xff" "a" are split because a hex escape takes in every hex digit that
  // follows, and the letter would become part of it. A missing value is expected as one blank, not
  // as an empty string.
  const std::vector<ReaderCase> cases = {
      {"CR LF ends", "a,b\r\nc,d\r\n", 1, {{"a", "b"}, {"c", "d"}}},
      {"CR alone ends", "a,b\rc,d\r", 1, {{"a", "b"}, {"c", "d"}}},
      {"LF alone ends", "a,b\nc,d\n", 1, {{"a", "b"}, {"c", "d"}}},
      {"the last line needs no end", "a,b\nc,d", 1, {{"a", "b"}, {"c", "d"}}},
      {"0xFF is a character", "\xff" "a,b\n", 1, {{"\xff" "a", "b"}}},
      {"Ctrl-Z ends the text", "a,b\nc,d\n\x1a" "e,f\n", 1, {{"a", "b"}, {"c", "d"}}},
      {"doubled quotes are one", "\"say \"\"hi\"\"\",b\n", 1, {{"say \"hi\"", "b"}}},
      {"a quote before a letter is kept", "\"5\"x\",b\n", 1, {{"5\"x", "b"}}},
      {"commas and line breaks inside quotes", "\"a,1\r\nb\",c\n", 1, {{"a,1\r\nb", "c"}}},
      {"closing quote and CR take only an LF", "\"a\",\"x\"\rb,c\r", 1, {{"a", "x"}, {"b", "c"}}},
      {"blanks before a value go, after it stay", "  a ,\t\"b\"\n", 1, {{"a ", "b"}}},
      {"a long value is cut and read past", longValue + ",z\n", 1, {{std::string(255, 'x'), "z"}}},
      {"more values are skipped, fewer get blanks", "a,b,c\n1,2,3,4,5\n9\n", 1,
       {{"a", "b", "c"}, {"1", "2", "3"}, {"9", " ", " "}}},
      {"the end of the text inside quotes ends the value", "a,b\n\"c,d", 1, {{"a", "b"}, {"c,d", " "}}},
      {"129 values are refused", many + "\n", 0, {}},
      {"an only line without an end is refused", "a,b", -1, {{"a", "b"}}},
      {"an empty file is refused", "", -1, {}},
  };
  for (const ReaderCase& k : cases) {
    writeBytes(folder / "t.csv", k.bytes);
    int first = 0;
    const Rows rows = readAll(folder.dos("t.csv"), &first);
    EXPECT_EQ(first, k.first) << k.what;
    // A line with too many values is refused as a whole, so what the reader makes of it afterwards
    // is left open.
    if (k.first != 0) {
      EXPECT_EQ(rows, k.rows) << k.what;
    }
  }
}

// A database of every type: NAME C16 (indexed), PRICE N6.2, WHEN D, OK L, NOTES memo.
struct Transfer : testing::Test {
  // Declared before path, whose initialiser uses it.
  HostFolder folder;
  std::string path = folder.dos("STOCK.KDF");
  // The module's one shared context, so whatever a test leaves in it would reach the next one.
  DBCONTEXT& c = dbContext();

  void SetUp() override {
    setNoticeSource(testNotice);
    // Back to the default date order, which the tests rely on for month-first dates and which one
    // of them changes.
    intlDate() = IntlDate{};
    ASSERT_EQ(initContext(), 1);
    ASSERT_EQ(addField(kCharacter, "NAME", "", 16, rectOf(100, 100, 1500, 300), 0), 0);
    ASSERT_EQ(addField(kNumeric, "PRICE", "", 6, rectOf(100, 400, 900, 600), 2), 0);
    ASSERT_EQ(addField(kDate, "WHEN", "", 8, rectOf(100, 700, 1200, 900), 0), 0);
    ASSERT_EQ(addField(kLogical, "OK", "", 1, rectOf(100, 1000, 400, 1200), 0), 0);
    ASSERT_EQ(addField(kMemo, "NOTES", "", 10, rectOf(100, 1300, 3000, 2000), 1), 0);
    // Runs after the last field has been added and before the database is created, so that the
    // record layout covers all five.
    recomputeRecordOffsets();
    ASSERT_EQ(addIndex(findFieldByName("NAME"), "STOCK"), 0);
    ASSERT_EQ(createDatabase(&c, path), CreateResult::created);
    closeDatabase(&c);
    // The context is started afresh and the database opened from disk, so the tests use the
    // definition as the file gives it, not the one built above.
    ASSERT_EQ(initContext(), 1);
    ASSERT_EQ(openDatabase(&c, path), OpenResult::opened);
  }
  void TearDown() override {
    // Ends the simulated write failure and disk limit here too, because a failed ASSERT leaves a
    // test before its own reset.
    w16_fail_write(0);
    w16_set_disk_free(-1);
    closeDatabase(&c);
    discardContext();
    // Empties the collected messages so that they do not show up in the next test.
    takeModuleMessages();
  }

  // Gives the stored bytes at the field's full width, padding included, which is why the expected
  // strings carry blanks. It also moves the context to record n.
  std::string field(uint32_t n, const char* name) {
    uint8_t removed = 0;
    EXPECT_EQ(gotoRecord(&c, n, &removed), 0);
    const FIELDOBJ* f = findFieldByName(name);
    return std::string(recordBuffer(&c) + f->recordOffset, fieldDef(f->fieldNumber)->width);
  }
  ImportOutcome import(const std::string& bytes) {
    writeBytes(folder / "in.csv", bytes);
    return importCsv(&c, folder.dos("in.csv").c_str());
  }
  // The table as the host names it.
  std::string table() {
    // Accepts either case of the extension and returns the first match; a test folder holds one
    // table. The scripts need this host path, as they cannot use the DOS one.
    for (const auto& e : std::filesystem::directory_iterator(folder.host))
      if (e.path().extension() == ".DBF" || e.path().extension() == ".dbf") return e.path().string();
    return {};
  }
};

// The first line has five values, so each later line is read as five. "Box" alone therefore checks
// how the four missing ones are filled.
TEST_F(Transfer, ImportConvertsEachType) {
  const ImportOutcome out = import(
      "Pen,.5,12/31/2005,T,memo text\r\n"
      "Ink,3.25,1/2/1925,n\r\n"
      "Cap,12345,13/45/2000,x\r\n"
      "\"Lid, big\",-1.5,,Y\r\n"
      "Box\r\n");
  EXPECT_EQ(out.result, ImportOutcome::done);
  EXPECT_EQ(out.valuesPerRecord, 5u);
  EXPECT_EQ(out.written, 5u);
  EXPECT_EQ(c.total, 5u);
  // Found by the index the import keyed them under.
  setCurrentIndex(&c, 1);
  int found = 0;
  // The name contains a comma, so finding it as record 4 also shows that the quoted value was not
  // split.
  ASSERT_EQ(findRecord(&c, findFieldByName("NAME"), "Lid, big", kActiveRecords, &found, 0), 0);
  EXPECT_EQ(c.currentRecord, 4u);
  setCurrentIndex(&c, 0);

  EXPECT_EQ(field(1, "NAME"), "Pen             ");
  // ".5" gains its leading zero and second decimal and is set to the right in 6 characters.
  EXPECT_EQ(field(1, "PRICE"), "  0.50");
  EXPECT_EQ(field(1, "WHEN"), "20051231");
  EXPECT_EQ(field(1, "OK"), "T");
  EXPECT_EQ(field(1, "NOTES"), "          ");  // memo texts are not imported
  EXPECT_EQ(field(2, "WHEN"), "19250102");
  // An accepted letter is stored as typed, not turned into a capital.
  EXPECT_EQ(field(2, "OK"), "n");
  // Too wide a number and an impossible date are left blank and counted; so is nothing else.
  EXPECT_EQ(field(3, "PRICE"), "      ");
  EXPECT_EQ(field(3, "WHEN"), "        ");
  EXPECT_EQ(field(3, "OK"), " ");
  // 12345 with two decimals is "12345.00", 8 characters for a field of 6, and 13/45/2000 is no
  // date. The "x" in the logical field turns blank without being counted.
  EXPECT_EQ(out.refused, 2u);
  EXPECT_EQ(out.firstRefusedLine, 3u);
  EXPECT_EQ(field(4, "PRICE"), " -1.50");
  EXPECT_EQ(field(4, "WHEN"), "        ");
  // Missing values: blanks, a formatted zero for the number.
  EXPECT_EQ(field(5, "PRICE"), "  0.00");
  EXPECT_EQ(field(5, "WHEN"), "        ");
}

TEST_F(Transfer, ImportRefusesUnreadableFilesAndShortSpace) {
  EXPECT_EQ(import("").result, ImportOutcome::unreadable);
  EXPECT_EQ(import("a,b").result, ImportOutcome::unreadable);
  EXPECT_EQ(c.total, 0u);
  // Too little for any record length: the fixed parts of the need alone are 3000 + 32 + 512 = 3544
  // bytes.
  w16_set_disk_free(3000);
  const ImportOutcome out = import("a\r\nb\r\n");
  EXPECT_EQ(out.result, ImportOutcome::noSpace);
  EXPECT_EQ(out.needed, 2u * c.recordLength + 3000 + 2u * 16 + 512);
  EXPECT_EQ(out.drive, 'Z');
  // The space is checked before the first record is appended, so the table is still empty.
  EXPECT_EQ(c.total, 0u);
}

TEST_F(Transfer, ImportStopsAtAWriteThatFails) {
  std::string lines;
  for (int i = 0; i < 3000; ++i) lines += "N" + std::to_string(i) + ",1\r\n";
  // The input is made before write failures are switched on, so importCsv is the part that runs
  // under them.
  writeBytes(folder / "in.csv", lines);
  w16_fail_write(1);
  const ImportOutcome out = importCsv(&c, folder.dos("in.csv").c_str());
  // Switched off before the checks, so that closing the database in TearDown can write again.
  w16_fail_write(0);
  EXPECT_EQ(out.result, ImportOutcome::notWritten);
  EXPECT_NE(out.status, 0);
  EXPECT_LT(out.written, 3000u);
}

// A Windows-1252 file written by Python's csv module: every value found by python3-dbf.
TEST_F(Transfer, ImportOfPythonsCsvAsPython3DbfReadsIt) {
  const std::string made = folder.python(R"(
import csv, sys
rows = [['Caf\u00e9 "Z\u00fcrich"', '1.25', '03/04/2010', 'Y', ''],
        ['Comma, inside', '-7', '12/31/1999', 'F', ''],
        ['Two\r\nlines', '.5', '01/01/2024', 'T', '']]
with open(sys.argv[1], 'w', newline='', encoding='cp1252') as f:
    csv.writer(f).writerows(rows)
print('ok')
)", folder / "py.csv");
  ASSERT_EQ(made, "ok\n");
  const ImportOutcome out = importCsv(&c, folder.dos("py.csv").c_str());
  ASSERT_EQ(out.result, ImportOutcome::done);
  EXPECT_EQ(out.refused, 0u);
  // Closed first so that the script reads a finished table from disk.
  closeDatabase(&c);
  const std::string read = folder.python(R"(
import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp1252')
t.open()
for r in t:
    print('|'.join([r.name.rstrip(), '%.2f' % r.price, r.when.isoformat(), str(r.ok)]))
t.close()
)", table());
  // "Two\r\nlines" comes back as "Twolines": CsvReader keeps a line break inside quotes, but the
  // import drops it from a character field.
  EXPECT_EQ(read,
            "Caf\u00e9 \"Z\u00fcrich\"|1.25|2010-03-04|True\n"
            "Comma, inside|-7.00|1999-12-31|False\n"
            "Twolines|0.50|2024-01-01|True\n");
}

// Our export as Python's csv module reads it, against what python3-dbf reads from the table.
TEST_F(Transfer, ExportReadByPythonsCsvAgreesWithPython3Dbf) {
  ASSERT_EQ(import("\" lead\"\"q\",2.5,07/04/1976,T\r\nComma;\"a,b\",,,\r\nAnn,1,01/02/2030,F\r\n").result,
            ImportOutcome::done);
  std::vector<uint32_t> records = {1, 2, 3};
  ASSERT_EQ(exportCsv(&c, folder.dos("out.csv").c_str(), records), ExportResult::done);
  closeDatabase(&c);
  // The memo column is exported empty, so each joined row ends with a bar. The script for the
  // table adds an empty last item to match.
  const std::string fromCsv = folder.python(R"(
import csv, sys
with open(sys.argv[1], newline='', encoding='cp1252') as f:
    for row in csv.reader(f):
        print('|'.join(row))
)", folder / "out.csv");
  const std::string fromDbf = folder.python(R"(
import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp1252')
t.open()
for r in t:
    when = '' if r.when is None else r.when.strftime('%m/%d/%Y')
    price = '' if r.price is None else ('%.2f' % r.price)
    ok = {True: 'T', False: 'F', None: ' '}[r.ok]
    print('|'.join([r.name.rstrip(), price, when, ok, '']))
t.close()
)", table());
  EXPECT_EQ(fromCsv, fromDbf);
  // Two scripts failing alike would also give equal output, so one row is checked by its content:
  // the blank and the quote are kept, and 2.5 has two decimals.
  EXPECT_NE(fromCsv.find(" lead\"q|2.50|07/04/1976|T|"), std::string::npos) << fromCsv;
}

TEST_F(Transfer, ExportWritesDatesInTheUsersOrderAndFourDigits) {
  ASSERT_EQ(import("A,1,02/03/1901,T\r\nB,2,,F\r\n").result, ImportOutcome::done);
  // Changed after the import, which read 02/03/1901 month first. The same date must now come out
  // as 1901-02-03.
  intlDate().order = 2;
  intlDate().separator = '-';
  std::vector<uint32_t> records = {2, 1};
  ASSERT_EQ(exportCsv(&c, folder.dos("out.csv").c_str(), records), ExportResult::done);
  std::stringstream text;
  text << std::ifstream(folder / "out.csv", std::ios::binary).rdbuf();
  // Rows follow the order of the given list, here 2 before 1. Names are quoted, numbers and dates
  // are not, and the empty memo leaves a comma before CR LF.
  EXPECT_EQ(text.str(), "\"B\",2.00,,F,\r\n\"A\",1.00,1901-02-03,T,\r\n");
}

// Exports three records and imports them into the same database, where they become 4 to 6. The
// empty name, number, date and logical values check that blanks survive the trip too.
TEST_F(Transfer, ExportAndImportBackGiveEqualRecords) {
  ASSERT_EQ(import("Pen,.5,12/31/2005,T\r\n\"Q \"\"x\"\"\",-3,,F\r\n,,01/01/1950,\r\n").result, ImportOutcome::done);
  std::vector<uint32_t> records = {1, 2, 3};
  ASSERT_EQ(exportCsv(&c, folder.dos("out.csv").c_str(), records), ExportResult::done);
  ASSERT_EQ(importCsv(&c, folder.dos("out.csv").c_str()).result, ImportOutcome::done);
  ASSERT_EQ(c.total, 6u);
  std::vector<char> a(c.recordLength + 1), b(c.recordLength + 1);
  for (uint32_t n = 1; n <= 3; ++n) {
    uint8_t removed = 0;
    ASSERT_TRUE(readRecordInto(&c, n, a.data(), &removed));
    ASSERT_TRUE(readRecordInto(&c, n + 3, b.data(), &removed));
    // Compares the stored bytes of record n with those of its copy n + 3, so a difference in
    // padding or number format would also show.
    EXPECT_EQ(std::string(a.data(), c.recordLength - 1), std::string(b.data(), c.recordLength - 1)) << n;
  }
}

TEST_F(Transfer, AFailedExportLeavesTheOldFile) {
  ASSERT_EQ(import("Pen,1\r\n").result, ImportOutcome::done);
  writeBytes(folder / "out.csv", "old");
  std::vector<uint32_t> records = {1};
  w16_fail_write(1);
  // The export has to fail without touching the existing file, which must still read "old" below.
  EXPECT_EQ(exportCsv(&c, folder.dos("out.csv").c_str(), records), ExportResult::writeFailed);
  w16_fail_write(0);
  std::stringstream text;
  text << std::ifstream(folder / "out.csv", std::ios::binary).rdbuf();
  EXPECT_EQ(text.str(), "old");
  size_t files = 0;
  // Adds 1 for each .TMP file, so a total of 0 means the failed export left no temporary file
  // behind.
  for (const auto& e : std::filesystem::directory_iterator(folder.host)) files += e.path().extension() == ".TMP";
  EXPECT_EQ(files, 0u);
  // A folder that does not exist is reported apart from a failed write.
  EXPECT_EQ(exportCsv(&c, folder.dos("no\\such\\out.csv").c_str(), records), ExportResult::cannotCreate);
}

// 40000 records exceed 32767, the largest signed 16-bit number, so a count or record number kept
// in one would go wrong.
TEST_F(Transfer, ExportAndImportGoPast32767Records) {
  std::string lines;
  // The remainder keeps prices at 999 or less; "999.00" just fills the 6 characters of PRICE, so
  // no value is refused.
  for (int i = 0; i < 40000; ++i) lines += "N" + std::to_string(i) + "," + std::to_string(i % 1000) + "\n";
  const ImportOutcome in = import(lines);
  ASSERT_EQ(in.result, ImportOutcome::done);
  EXPECT_EQ(in.written, 40000u);
  std::vector<uint32_t> records(40000);
  // Lists the records from last to first, so the first line must be record 40000, named N39999
  // with price 39999 % 1000 = 999.
  for (uint32_t n = 0; n < records.size(); ++n) records[n] = 40000 - n;
  ASSERT_EQ(exportCsv(&c, folder.dos("out.csv").c_str(), records), ExportResult::done);
  std::ifstream out(folder / "out.csv", std::ios::binary);
  std::string first, line, last;
  std::getline(out, first);
  // Starts at 1 because the first line has already been read.
  size_t count = 1;
  for (; std::getline(out, line); ++count) last = line;
  EXPECT_EQ(count, 40000u);
  // A blank logical field is written as it is stored: one blank.
  EXPECT_EQ(first, "\"N39999\",999.00,, ,\r");
  // getline removes the LF but leaves the CR, hence the "\r" at the end of the expected lines.
  EXPECT_EQ(last, "\"N0\",0.00,, ,\r");
}

}  // namespace


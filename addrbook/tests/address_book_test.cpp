// The book's storage on fixtures written by Python's struct or python3-dbf, read back by
// python3-dbf, dbfread and XBase::Index.
#include "address_book.h"

#include <document_header.h>
#include <w16/kernel_testing.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "book_fixture.h"

namespace {

using namespace addrbook;
using namespace addrbook_test;

// A current-layout row: mark, first and last name, then any further fields in order.
Row person(const std::string& first, const std::string& last, std::vector<std::string> more = {},
           bool deleted = false, const std::string& mark = " ") {
  // Values follow the table's column order. A list shorter than the table is fine: the fixture
  // writer fills the missing columns with blanks.
  Row r;
  r.deleted = deleted;
  r.values = {mark, first, last};
  // In the current layout more[0] therefore lands in SALUT, the column after LNAME.
  for (auto& v : more) r.values.push_back(v);
  return r;
}

// The card the tests type into: the storage shows records here and takes them from here.
ADDRRECORD g_card;
void showCard(const ADDRRECORD& r) { g_card = r; }
void takeCardFields(ADDRRECORD& r) {
  // The memcpy below replaces the whole record, mark included. Putting the old mark back keeps
  // fields taken from the card from changing whether a record is selected.
  const char mark = r.mark;
  std::memcpy(&r, &g_card, sizeof r);
  r.mark = mark;
}

// Runs the storage with no window at all: g_card plays the card, and the two hooks are the
// storage's way to it. A test types by writing into g_card and then calls a storage function such
// as saveEdits().
class BookStorage : public BookFolder {
 protected:
  void SetUp() override {
    BookFolder::SetUp();
    // g_card is a global and outlives the test, so text left by the test before would otherwise
    // count as typed here.
    clearRecord(g_card);
    // The hooks go in after the base SetUp, and for each test again, because BookFolder::TearDown
    // empties them.
    book().card.show = showCard;
    book().card.take = takeCardFields;
  }
  WORD open() {
    bool created = false;
    return openBookForWindow(created);
  }
  // The field number is the table column less one, as the mark in column 0 has no number here: 0
  // is FNAME, 1 is LNAME, 10 is HmPHONE and 13 is WkPHONE. The text must fit its field, since
  // strcpy checks no length.
  void type(int field, const char* text) { std::strcpy(fieldText(g_card, field), text); }
  // Names the record last read into the book, not the one under the cursor. After a plain move a
  // test has to call readCurrent() first.
  std::string current() { return std::string(book().record.lname) + "," + book().record.fname; }
};

// Opening in an empty folder makes the table, its index and the marker file, and reports that
// through created.
TEST_F(BookStorage, ANewBookHasItsPlaceholderIndexAndMarker) {
  bool created = false;
  ASSERT_EQ(openBookForWindow(created), DB_OK);
  EXPECT_TRUE(created);
  EXPECT_EQ(book().total, 1u);
  EXPECT_EQ(book().active, 1u);
  EXPECT_TRUE(book().blank);
  // The placeholder is counted in total and active, so an empty book shows 1 and 1 there. Only
  // bookEmpty() tells it from a book with one real card.
  EXPECT_TRUE(bookEmpty());
  EXPECT_TRUE(exists("Address.NDX"));
  const std::vector<uint8_t> marker = fileBytes(host("Address.ADF"));
  ASSERT_EQ(marker.size(), 106u);
  auto header = kv::readDocumentHeader(marker);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->typeName(), "KAVELDOR AD DEFINITION");
  EXPECT_EQ(header->version, 1000);
  EXPECT_EQ(header->total_length, 0u);
  // The marker is a header and nothing more: its header length equals the file's whole size of 106
  // bytes.
  EXPECT_EQ(header->header_length, 106);
  EXPECT_EQ(closeBook(), DB_OK);
}

// The rows are written out of order, in mixed case and with one deleted, so neither record order
// nor a plain byte comparison would give the expected list.
TEST_F(BookStorage, NamesSortByLastThenFirstWithoutCaseAndEqualNamesStay) {
  writeTable("Address.DBF", currentFields(),
             {person("John", "Smith"), person("anne", "smith"), person("Zed", "Adams"), person("JOHN", "SMITH"),
              person("Old", "Gone", {}, true), person("Émile", "Zola"), person("bob", "adams")});
  ASSERT_EQ(open(), DB_OK);
  EXPECT_EQ(book().total, 6u);  // the pack after the open removed the deleted record
  EXPECT_EQ(book().active, 6u);
  const auto names = namesInOrder();
  ASSERT_EQ(names.size(), 6u);
  // Both last names are equal without case, so the first names decide and bob comes before Zed. A
  // comparison by bytes would put "Adams" ahead of "adams" and turn the two round.
  EXPECT_EQ(names[0], "adams,bob");
  EXPECT_EQ(names[1], "Adams,Zed");
  EXPECT_EQ(names[2], "smith,anne");
  // The two John Smiths sort together, in either order.
  EXPECT_EQ(lstrcmpi(names[3].c_str(), "SMITH,JOHN"), 0);
  EXPECT_EQ(lstrcmpi(names[4].c_str(), "SMITH,JOHN"), 0);
  // The fixture writer stores text in Windows-1252, where É is the single byte C9, and the book
  // hands that byte back unchanged.
  EXPECT_EQ(names[5], "Zola,\xC9mile");
  EXPECT_FALSE(exists("XXTMPXX.DBF"));
  EXPECT_FALSE(exists("XXTMPXX.NDX"));
}

// Each case starts from an emptied folder, opens the book, makes at most one kind of change, saves
// and closes. The counts are checked between save and close, the file's content after the close.
TEST_F(BookStorage, SaveEditsOnlyWritesWhatChanged) {
  struct Case {
    const char* name;
    std::vector<Row> rows;  // empty: a new book
    bool add_blank;         // append a blank card first
    int field;              // -1: type nothing
    const char* text;
    bool mark_only;
    DWORD total, active;
    bool blank_after;
  };
  const Case kCases[] = {
      {"typed into the placeholder", {}, false, 1, "Smith", false, 1, 1, false},
      {"placeholder left blank", {}, false, -1, "", false, 1, 1, true},
      {"blank card in a larger book stays", {person("A", "B")}, true, -1, "", false, 2, 2, false},
      {"mark-only change is no edit", {person("A", "B")}, false, -1, "", true, 1, 1, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Table, index and marker all have to go, or a case with no rows would open the book of the
    // case before instead of creating a new one.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    resetBook();
    book().card.show = showCard;
    book().card.take = takeCardFields;
    if (!c.rows.empty()) writeTable("Address.DBF", currentFields(), c.rows);
    ASSERT_EQ(open(), DB_OK);
    if (c.add_blank) {
      // The blank card is appended directly through writeRecord(), so the card is emptied by hand
      // to match it. The name "A B" left in g_card would look like text typed into the new record.
      clearRecord(g_card);
      Image image;
      ADDRRECORD blank;
      clearRecord(blank);
      recordToImage(blank, image);
      // The second argument asks for a new record instead of overwriting the current one, which
      // takes total from 1 to 2 in this case.
      ASSERT_EQ(writeRecord(image, true), DB_OK);
    }
    if (c.field >= 0) type(c.field, c.text);
    // Changes the record behind the card's back. takeCardFields() keeps the record's mark, so the
    // fields compare equal and saveEdits() has nothing to write.
    if (c.mark_only) book().record.mark = '+';
    ASSERT_EQ(saveEdits(), DB_OK);
    EXPECT_EQ(book().total, c.total);
    EXPECT_EQ(book().active, c.active);
    EXPECT_EQ(book().blank, c.blank_after);
    ASSERT_EQ(closeBook(), DB_OK);
    // Only reading the file back needs Python. The counts above are checked on every machine, and
    // the book is already closed here.
    if (!pythonDbf()) continue;
    const auto rows = readWithDbf();
    ASSERT_EQ(rows.size(), c.total);
    if (c.field == 1) {
      // Reads as not deleted, empty mark, empty first name, Smith, then the twelve columns from
      // SALUT to WkPHONE, all empty.
      EXPECT_EQ(rows[0], "0|||Smith||||||||||||");
    }
    if (c.mark_only) {
      EXPECT_EQ(rows[0].substr(0, 4), "0||A");  // the mark was not written
    }
  }
}

// The records are stored as B, A, C, so name order is record 2, 1, 3. A walk in record order would
// already fail at the first check.
TEST_F(BookStorage, MovesStopAtBothEndsWithTheIndexStatus) {
  writeTable("Address.DBF", currentFields(), {person("b", "B"), person("a", "A"), person("c", "C")});
  ASSERT_EQ(open(), DB_OK);
  ASSERT_EQ(moveFirst(), DB_OK);
  ASSERT_EQ(readCurrent(), DB_OK);
  EXPECT_EQ(current(), "A,a");
  const WORD before = movePrevious();
  // The index may report the near end with its own status or with one that endOfBook() accepts,
  // and callers have to cope with both.
  EXPECT_TRUE(before == DB_BOF || endOfBook(before)) << before;
  ASSERT_EQ(readCurrent(), DB_OK);
  EXPECT_EQ(current(), "A,a");  // the cursor is back on the first
  ASSERT_EQ(moveNext(), DB_OK);
  ASSERT_EQ(moveLast(), DB_OK);
  ASSERT_EQ(readCurrent(), DB_OK);
  EXPECT_EQ(current(), "C,c");
  const WORD after = moveNext();
  EXPECT_TRUE(after == DB_EOF || endOfBook(after)) << after;
  ASSERT_EQ(readCurrent(), DB_OK);
  EXPECT_EQ(current(), "C,c");
  // Stepping back from the failed move gives B. Had the cursor been left beyond the end, this move
  // would only have returned to C.
  ASSERT_EQ(movePrevious(), DB_OK);
  ASSERT_EQ(readCurrent(), DB_OK);
  EXPECT_EQ(current(), "B,b");
}

// Covers the two outcomes of a deletion: a book that runs empty and shows its placeholder, and a
// larger one where a neighbour becomes current.
TEST_F(BookStorage, DeleteTakesANeighbourAndUndeleteBringsItBack) {
  // One record: its deletion leaves the placeholder; undelete puts it back in its place.
  writeTable("Address.DBF", currentFields(), {person("Only", "One")});
  ASSERT_EQ(open(), DB_OK);
  ASSERT_EQ(deleteCurrent(), DB_OK);
  EXPECT_TRUE(bookEmpty());
  EXPECT_TRUE(book().blank);
  EXPECT_TRUE(book().can_undelete);
  ASSERT_EQ(undeleteRecord(), DB_OK);
  EXPECT_FALSE(bookEmpty());
  EXPECT_EQ(book().active, 1u);
  // Only the real card is listed: the placeholder that took its place is gone again, and active is
  // back to 1.
  EXPECT_EQ(namesInOrder(), (std::vector<std::string>{"One,Only"}));
  ASSERT_EQ(closeBook(), DB_OK);

  // Many: the next record becomes current, at the end the previous one.
  resetBook();
  book().card.show = showCard;
  book().card.take = takeCardFields;
  std::filesystem::remove(host("Address.DBF"));
  // The index has to go together with its table. writeTable() writes only the table, and the old
  // index still describes the one-record book.
  std::filesystem::remove(host("Address.NDX"));
  writeTable("Address.DBF", currentFields(), {person("a", "A"), person("b", "B"), person("c", "C")});
  ASSERT_EQ(open(), DB_OK);
  // Positions count from 1 in name order, so 2 is "B,b", the middle card with a neighbour on each
  // side.
  ASSERT_EQ(findActiveByPosition(2), DB_OK);
  ASSERT_EQ(readCurrent(), DB_OK);
  // Brings the card in step with the record just read, as a window showing it would be, so that no
  // field differs between the two.
  g_card = book().record;
  ASSERT_EQ(deleteCurrent(), DB_OK);
  EXPECT_EQ(current(), "C,c");
  g_card = book().record;
  ASSERT_EQ(deleteCurrent(), DB_OK);
  // C was last in name order and B is already deleted, so the nearest card left is A.
  EXPECT_EQ(current(), "A,a");
  EXPECT_EQ(book().active, 1u);
  g_card = book().record;
  ASSERT_EQ(undeleteRecord(), DB_OK);  // the last deleted, C
  // Undelete takes back one deletion only: C returns, while B, deleted before it, stays away.
  EXPECT_EQ(namesInOrder(), (std::vector<std::string>{"A,a", "C,c"}));
  // A record number above total is never deleted.
  book().current = book().total + 5;
  const DWORD active = book().active;
  EXPECT_EQ(deleteCurrent(), DB_OK);
  EXPECT_EQ(book().active, active);
  ASSERT_EQ(closeBook(), DB_OK);
  if (pythonDbf()) {
    // Three records were written, two deleted and one brought back, which leaves two in the file.
    EXPECT_EQ(readWithDbf().size(), 2u);  // the close packed the deleted ones away
  }
}

// Record 1 is the selected Z, but the selected M comes first by name, so M is the answer. The
// unselected A is passed over.
TEST_F(BookStorage, FirstSelectedIsInNameOrder) {
  writeTable("Address.DBF", currentFields(),
             {person("z", "Z", {}, false, "+"), person("a", "A"), person("m", "M", {}, false, "+")});
  ASSERT_EQ(open(), DB_OK);
  bool found = false;
  ASSERT_EQ(firstSelected(found), DB_OK);
  EXPECT_TRUE(found);
  EXPECT_EQ(current(), "M,m");
  ASSERT_EQ(closeBook(), DB_OK);

  std::filesystem::remove(host("Address.DBF"));
  std::filesystem::remove(host("Address.NDX"));
  resetBook();
  writeTable("Address.DBF", currentFields(), {person("a", "A")});
  ASSERT_EQ(open(), DB_OK);
  ASSERT_EQ(firstSelected(found), DB_OK);
  // found is still true from the first half, so this also shows that firstSelected() clears it
  // itself. Finding none is no error: the status stays DB_OK.
  EXPECT_FALSE(found);
}

// Writes a book through the storage, then has python3-dbf, dbfread and XBase::Index read it, so
// that an error shared by our reader and writer cannot hide.
TEST_F(BookStorage, PeersReadTheBookWeWrote) {
  if (!pythonDbf()) GTEST_SKIP() << "python3-dbf is not installed";
  ASSERT_EQ(open(), DB_OK);
  type(0, "\xC9lodie");  // É in Windows-1252
  type(1, "Dupont");
  type(13, "555-0100");
  ASSERT_EQ(saveEdits(), DB_OK);
  const char* names[][2] = {{"Ann", "smith"}, {"Bob", "Smith"}, {"Cy", "Adams"}};
  for (auto& n : names) {
    // Each record below is appended directly, so the card is emptied first and holds nothing typed
    // for it.
    clearRecord(g_card);
    ADDRRECORD r;
    clearRecord(r);
    std::strcpy(r.fname, n[0]);
    std::strcpy(r.lname, n[1]);
    // Only Bob gets the mark, so the rows read back show a selected record next to unselected
    // ones.
    r.mark = n[0][0] == 'B' ? '+' : ' ';
    Image image;
    recordToImage(r, image);
    ASSERT_EQ(writeRecord(image, true), DB_OK);
  }
  // The record appended last is the current one, so the deletion below hits Cy Adams.
  g_card = book().record;
  ASSERT_EQ(deleteCurrent(), DB_OK);  // Cy Adams
  ASSERT_EQ(closeBook(), DB_OK);
  const auto rows = readWithDbf();
  ASSERT_EQ(rows.size(), 3u);
  // The rows come in table order, not name order. The new book's placeholder was record 1 and took
  // the first card typed, so Dupont stands ahead of the appended records.
  EXPECT_EQ(rows[0], "0||\xC3\x89lodie|Dupont||||||||||||555-0100");  // printed as UTF-8
  EXPECT_EQ(rows[1], "0||Ann|smith||||||||||||");
  EXPECT_EQ(rows[2], "0|+|Bob|Smith||||||||||||");
  int status = 0;
  const auto fields = lines(runTool({"/usr/bin/python3", "-c",
                                     "import dbfread,sys\nt=dbfread.DBF(sys.argv[1],encoding='cp1252')\n"
                                     "print(','.join(f.name for f in t.fields))\n"
                                     "print(len(list(t)), len(list(t.deleted)))",
                                     host("Address.DBF")},
                                    status));
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0], "MERGE,FNAME,LNAME,SALUT,COMPANY,TITLE,ADDRESS,CITY,STATE,ZIP,COUNTRY,HmPHONE,FAX,NOTE,WkPHONE");
  // Three live records and no deleted one: Cy Adams was removed from the file by the close, not
  // just flagged.
  EXPECT_EQ(fields[1], "3 0");
  if (!perlXbase()) return;
  const auto keys = walkIndex();
  ASSERT_EQ(keys.size(), 3u);
  // Index keys are upper case with the last name first. That is how "smith" and "Smith" fall
  // together, and the first names ANN and BOB then order them.
  EXPECT_EQ(keys[0].substr(0, 6), "DUPONT");
  EXPECT_EQ(keys[1].substr(0, 5), "SMITH");
  EXPECT_EQ(keys[1].find("ANN") != std::string::npos, true);
  EXPECT_EQ(keys[2].find("BOB") != std::string::npos, true);
}

// The table comes from python3-dbf with HMPHONE and WKPHONE in capitals, one deleted record and
// neither index nor marker. The open has to accept the names without regard to case and make both
// files itself.
TEST_F(BookStorage, ABookAnotherProgramWroteOpensAndTakesEdits) {
  if (!pythonDbf()) GTEST_SKIP() << "python3-dbf is not installed";
  int status = 0;
  runTool({"/usr/bin/python3", "-c",
           "import dbf,sys\n"
           "spec='MERGE C(1); FNAME C(45); LNAME C(45); SALUT C(45); COMPANY C(45); TITLE C(45); ADDRESS C(45); "
           "CITY C(45); STATE C(45); ZIP C(45); COUNTRY C(45); HMPHONE C(45); FAX C(45); NOTE C(60); WKPHONE C(45)'\n"
           "t=dbf.Table(sys.argv[1], spec, dbf_type='db3', codepage='cp1252')\n"
           "t.open(mode=dbf.READ_WRITE)\n"
           "for f,l in [('Zoe','Young'),('Al','Brown'),('Gone','Away'),('Cat','Carter')]: t.append((' ',f,l))\n"
           "dbf.delete(t[2])\n"
           "t.close()",
           host("Address.DBF")},
          status);
  ASSERT_EQ(status, 0);
  ASSERT_FALSE(exists("Address.NDX"));
  ASSERT_EQ(open(), DB_OK);
  EXPECT_EQ(namesInOrder(), (std::vector<std::string>{"Brown,Al", "Carter,Cat", "Young,Zoe"}));
  EXPECT_TRUE(exists("Address.ADF"));
  ASSERT_EQ(moveFirst(), DB_OK);
  ASSERT_EQ(readCurrent(), DB_OK);
  g_card = book().record;
  type(10, "555-7777");  // HmPHONE
  ASSERT_EQ(saveEdits(), DB_OK);
  ASSERT_EQ(closeBook(), DB_OK);
  const auto rows = readWithDbf();
  ASSERT_EQ(rows.size(), 3u);
  // Packing keeps the table's order, so Al is still the second row after Zoe. Nine separators
  // after Brown lead to HmPHONE, and three empty columns follow it.
  EXPECT_EQ(rows[1], "0||Al|Brown|||||||||555-7777|||");
}

// The older layout has 14 columns and no WkPHONE, with CITY, STATE and ZIP narrower. Every value
// has to arrive in its own column of the 15.
TEST_F(BookStorage, AnOldLayoutTableIsConvertedWithEveryField) {
  Row old;
  old.values = {"+", "Ann", "Lee", "Dr.", "Acme", "Boss", "1 Main St", "Springfield", "IL", "62701",
                "USA", "555-1", "555-2", "a note"};
  Row gone = old;
  gone.deleted = true;
  gone.values[2] = "Kept";
  writeTable("Address.DBF", oldFields(), {old, gone});
  ASSERT_EQ(open(), DB_OK);
  EXPECT_EQ(book().active, 2u);  // the old deleted record is active again
  EXPECT_TRUE(exists("Address.ADF"));
  ASSERT_EQ(closeBook(), DB_OK);
  // The open must also leave no numbered file behind, from Address.0 to Address.2.
  for (int n = 0; n < 3; ++n) EXPECT_FALSE(exists("Address." + std::to_string(n)));
  if (!pythonDbf()) return;
  const auto rows = readWithDbf();
  ASSERT_EQ(rows.size(), 2u);
  // The separator at the end is the added WkPHONE column, which is empty because the old table had
  // nothing for it.
  EXPECT_EQ(rows[0], "0|+|Ann|Lee|Dr.|Acme|Boss|1 Main St|Springfield|IL|62701|USA|555-1|555-2|a note|");
  EXPECT_EQ(rows[1].substr(0, 15), "0|+|Ann|Kept|Dr");
}

// A table that is not a book must make the open fail without changing a byte of it and without
// leaving a marker, an index or a temporary table next to it.
TEST_F(BookStorage, ForeignTablesAreRefusedAndLeftAlone) {
  struct Case {
    const char* name;
    Fields fields;
  };
  Fields renamed = currentFields();
  // Widths and field count stay the same here, so the record length is still 647 and only the name
  // SALUT gives the table away.
  renamed[3].first = "GREETING";
  Fields wider = currentFields();
  // NOTE grows from 60 to 61. A book's record is 1 for the deletion flag, 1 for the mark, 13 times
  // 45 and 60, which is 647, so this one has 648.
  wider[13].second = 61;
  Fields extra = currentFields();
  extra.push_back({"EMAIL", 40});
  const Case kCases[] = {
      {"a field renamed", renamed}, {"a field wider (record over 647)", wider}, {"a field more", extra},
      {"another table", {{"TITLE", 15}, {"PRICE", 7}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    resetBook();
    // The row has three values even for the table with two fields. The writer pairs values with
    // fields and drops what is left over.
    writeTable("Address.DBF", c.fields, {Row{false, {" ", "A", "B"}}});
    const auto before = fileBytes(host("Address.DBF"));
    EXPECT_NE(open(), DB_OK);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(fileBytes(host("Address.DBF")), before);
    EXPECT_FALSE(exists("Address.ADF"));
    EXPECT_FALSE(exists("Address.NDX"));
    EXPECT_FALSE(exists("XXTMPXX.DBF"));
  }
}

// The free space must reach the size of table and index together plus 45000 bytes. With files of
// 3000 bytes, 47999 free is too little and 48000 is enough.
TEST_F(BookStorage, TheDiskCheckWantsTheBookTwiceAndARestOfRoom) {
  writeTable("Address.DBF", currentFields(), {person("a", "A")});
  ASSERT_EQ(open(), DB_OK);
  // Closing first means the sizes are taken from finished files on disk.
  ASSERT_EQ(closeBook(), DB_OK);
  const uint64_t book_bytes = fileBytes(host("Address.DBF")).size() + fileBytes(host("Address.NDX")).size();
  struct Case {
    int64_t free_bytes;
    bool enough;
  };
  const Case kCases[] = {{0, false},
                         {int64_t(book_bytes), false},
                         {int64_t(book_bytes) + 44999, false},
                         {int64_t(book_bytes) + 45000, true},
                         {int64_t(1) << 40, true}};
  for (const Case& c : kCases) {
    w16_set_disk_free(c.free_bytes);
    EXPECT_EQ(enoughDiskSpace(), c.enough) << c.free_bytes;
  }
  // The free-space figure belongs to the layer and not to the fixture, so it is reset here.
  // Otherwise later tests would go on seeing the last case's value.
  w16_set_disk_free(-1);
}

TEST_F(BookStorage, TheFolderGetsItsBackslashOrTheCurrentDirectory) {
  EXPECT_EQ(bookFolder("C:\\DATA"), "C:\\DATA\\");
  EXPECT_EQ(bookFolder("C:\\DATA\\"), "C:\\DATA\\");
  ASSERT_EQ(DosMkDir("C:\\BOOKDIR"), 0u);
  // Changing the directory of C: does not select the drive, so DosSetDrive() has to follow. It
  // counts from 0, which makes 2 drive C:.
  ASSERT_EQ(DosChDir("C:\\BOOKDIR"), 0u);
  DosSetDrive(2);
  EXPECT_EQ(bookFolder(""), "C:\\BOOKDIR\\");
}

}  // namespace

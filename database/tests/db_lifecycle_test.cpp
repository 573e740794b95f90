/*
 * Takes a small people database through creation, closing, reopening, damage, suspension and reuse
 * of its form. Most cases close the database, alter its files on disk, call initContext for an
 * empty context and open again, then compare the context, the files and the queued messages. The
 * table on disk is the authority: stale counts are corrected from it, indexes are rebuilt from it,
 * and a definition that disagrees with it is refused. takeModuleMessages hands over the messages
 * gathered so far, so each case reads them before the next one starts.
 */
#include "db_lifecycle.h"

#include <gtest/gtest.h>

#include "file_access.h"
#include "form_order.h"
#include "kdf_file.h"
#include "report_file.h"
#include "sample_database.h"

using namespace kvdbmn;

namespace {

using Lifecycle = SampleDatabase;

std::vector<uint8_t> bytesOf(const std::string& path) {
  std::vector<uint8_t> b;
  readWholeFile(path, b);
  return b;
}

TEST_F(Lifecycle, CreatedFilledClosedAndReopened) {
  for (const char* ext : {".KDF", ".DBF", ".DBT", ".NX1", ".NX2", ".RP0"}) EXPECT_TRUE(fileExists(folder / ("PEOPLE" + std::string(ext)))) << ext;
  appendAll(kPeople);
  uint8_t removed = 0;
  ASSERT_EQ(gotoRecord(&c, 2, &removed), 0);
  ASSERT_EQ(removeRecord(&c), 0);
  // The chosen index has to survive the close, so the reopened database starts on the first record
  // by AGE rather than on record 1.
  ASSERT_EQ(setCurrentIndex(&c, 2), 0);
  reopen();
  // A removed record is only marked: it still counts in the total of 5 but no longer among the 4
  // active ones.
  EXPECT_EQ(c.total, 5u);
  EXPECT_EQ(c.active, 4u);
  EXPECT_EQ(c.currentIndex, 2);
  EXPECT_EQ(c.indexes, 2);
  EXPECT_EQ(current(), "Brown");  // the first record in AGE order
  EXPECT_EQ(c.report.columnCount, 4);  // the default report
  ASSERT_EQ(formOrder().size(), 4u);
  EXPECT_EQ(fieldName(fieldDef(formField(2)->fieldNumber)), "BORN");
  EXPECT_EQ(formIndexOfField(3), 3);
  EXPECT_TRUE(takeModuleMessages().empty());
  expectIndexesAgreeWithTable();
}

TEST_F(Lifecycle, TheTableCountWinsOverTheDefinition) {
  appendAll(kPeople);
  uint8_t removed = 0;
  ASSERT_EQ(gotoRecord(&c, 1, &removed), 0);
  ASSERT_EQ(removeRecord(&c), 0);
  ASSERT_TRUE(closeDatabase(&c));
  // Counts as a crash or another program would leave them.
  std::vector<uint8_t> kdf = bytesOf(path);
  // The true counts are 5 and 4. One value is set too low and the other too high, even above the
  // total, so neither could pass by taking the larger or the smaller number.
  kdf[569] = 2;  // total
  kdf[573] = 9;  // active
  ASSERT_TRUE(writeWholeFile(path, kdf));
  ASSERT_EQ(initContext(), 1);
  ASSERT_EQ(openDatabase(&c, path), OpenResult::opened);
  EXPECT_EQ(c.total, 5u);
  EXPECT_EQ(c.active, 4u);
}

TEST_F(Lifecycle, AMissingOrDamagedIndexIsMadeAgain) {
  appendAll(kPeople);
  ASSERT_TRUE(closeDatabase(&c));
  struct Case { const char* name; bool remove; };
  // Both passes use the second index, and the first pass leaves a rebuilt one for the second to
  // overwrite.
  for (Case k : {Case{"missing", true}, Case{"damaged", false}}) {
    if (k.remove) {
      ASSERT_TRUE(deleteFile(folder / "PEOPLE.NX2"));
    } else {
      ASSERT_TRUE(writeWholeFile(folder / "PEOPLE.NX2", std::vector<uint8_t>(512, 0xEE)));
    }
    ASSERT_EQ(initContext(), 1);
    ASSERT_EQ(openDatabase(&c, path), OpenResult::opened) << k.name;
    EXPECT_EQ(c.indexes, 2) << k.name;
    std::vector<ModuleMessage> messages = takeModuleMessages();
    // Exactly one message shows that only the broken index was rebuilt; PEOPLE.NX1 was accepted as
    // it stood.
    ASSERT_EQ(messages.size(), 1u) << k.name;
    EXPECT_EQ(messages[0].id, kStringIndexRebuilt);
    expectIndexesAgreeWithTable();
    // The index file has to be closed before the next pass replaces it on disk.
    ASSERT_TRUE(closeDatabase(&c));
  }
}

TEST_F(Lifecycle, DamagedDefinitionsAreRefusedAndNotRewritten) {
  appendAll(kPeople);
  ASSERT_TRUE(closeDatabase(&c));
  std::vector<uint8_t> good = bytesOf(path);
  struct Case { const char* name; size_t at; uint8_t value; int message; };
  // Each case changes one byte of a good definition. Bytes 617 and 620 (579 + 24 plus 14 or 17)
  // hold a width and an offset that must equal the table's own. A narrower width is refused like a
  // wider one, so the check is for equality and not just for fit.
  const Case cases[] = {
      {"another type name", 6 + 9, 'R', kStringInvalidDefinition},
      {"field count against the table", 557, 3, kStringLoadingDefinition},
      {"an offset against the table", 579 + 24 + 17, 7, kStringLoadingDefinition},
      // NAME 100 wide over a table field of 10: its index would take keys past the record.
      {"a width against the table", 579 + 24 + 14, 100, kStringLoadingDefinition},
      {"a narrower width", 579 + 24 + 14, 4, kStringLoadingDefinition},
  };
  for (const Case& k : cases) {
    // Every case starts from the good bytes again, so damage never adds up and each message
    // belongs to one change.
    std::vector<uint8_t> bad = good;
    bad[k.at] = k.value;
    ASSERT_TRUE(writeWholeFile(path, bad));
    ASSERT_EQ(initContext(), 1);
    EXPECT_EQ(openDatabase(&c, path), OpenResult::failed) << k.name;
    std::vector<ModuleMessage> messages = takeModuleMessages();
    ASSERT_FALSE(messages.empty()) << k.name;
    // Only the last message is compared, as the failure may queue others before it.
    EXPECT_EQ(messages.back().id, k.message) << k.name;
    // A refused open must write nothing back, and it must leave no table open behind it.
    EXPECT_EQ(bytesOf(path), bad) << k.name;
    EXPECT_EQ(c.table, nullptr) << k.name;
  }
  ASSERT_TRUE(writeWholeFile(path, good));
}

TEST_F(Lifecycle, LookingAtADatabaseRewritesNothing) {
  appendAll(kPeople);
  ASSERT_TRUE(closeDatabase(&c));
  // Stale counts and a missing index: a look repairs neither.
  std::vector<uint8_t> kdf = bytesOf(path);
  kdf[569] = 1;
  ASSERT_TRUE(writeWholeFile(path, kdf));
  ASSERT_TRUE(deleteFile(folder / "PEOPLE.NX1"));
  // The table is saved for comparison as well, since an ordinary open may write to more than the
  // definition.
  std::vector<uint8_t> table = bytesOf(folder / "PEOPLE.DBF");
  ASSERT_EQ(initContext(), 1);
  ASSERT_EQ(openDatabase(&c, path, OpenPurpose::look), OpenResult::opened);
  // One missing index leaves both unused: PEOPLE.NX2 is still on disk, yet no index is counted.
  EXPECT_EQ(c.indexes, 0);
  ASSERT_TRUE(closeDatabase(&c));
  EXPECT_EQ(bytesOf(path), kdf);
  EXPECT_EQ(bytesOf(folder / "PEOPLE.DBF"), table);
  EXPECT_FALSE(fileExists(folder / "PEOPLE.NX1"));
  EXPECT_TRUE(takeModuleMessages().empty());
}

TEST_F(Lifecycle, IndexesStoredUnderAnotherBaseNameAreTakenOver) {
  appendAll(kPeople);
  ASSERT_TRUE(closeDatabase(&c));
  std::vector<uint8_t> kdf = bytesOf(path);
  // The first index record names the base name OLDNAME; its file is OLDNAME.NDX.
  size_t at = kdf.size() - 2 * kIndexRecordBytes + 2;
  // All nine bytes are cleared first, so the seven letters of OLDNAME are followed by zeros and
  // nothing of PEOPLE remains.
  std::memset(&kdf[at], 0, 9);
  std::memcpy(&kdf[at], "OLDNAME", 7);
  ASSERT_TRUE(writeWholeFile(path, kdf));
  ASSERT_TRUE(renameFile(folder / "PEOPLE.NX1", folder / "OLDNAME.NDX"));
  ASSERT_EQ(initContext(), 1);
  ASSERT_EQ(openDatabase(&c, path), OpenResult::opened);
  EXPECT_FALSE(fileExists(folder / "OLDNAME.NDX"));
  EXPECT_TRUE(fileExists(folder / "PEOPLE.NX1"));
  EXPECT_STREQ(indexDesc(1)->name, "PEOPLE");
  EXPECT_EQ(dbContext().total, 5u);
  expectIndexesAgreeWithTable();
  // The second open reads what the first one saved, which shows that the new name reached the
  // definition and not just memory.
  reopen();
  EXPECT_STREQ(indexDesc(1)->name, "PEOPLE");
  EXPECT_TRUE(takeModuleMessages().empty());
}

TEST_F(Lifecycle, SuspendAndResumeAroundAnotherReader) {
  appendAll(kPeople);
  ASSERT_EQ(setCurrentIndex(&c, 1), 0);
  uint8_t removed = 0;
  ASSERT_EQ(gotoRecord(&c, 3, &removed), 0);
  markDatabaseOpen(true);
  EXPECT_TRUE(suspendDatabase("C:\\ANY\\PEOPLE.DBF", false));  // no entry window: nothing to do
  EXPECT_NE(c.table, nullptr);
  // Being static, the flag can be set by a lambda without a capture, and such a lambda still
  // converts to a plain function pointer.
  static bool saved = false;
  // The second hook returns the value it assigns, so it reports a successful save and records that
  // it was called.
  entryWindowHooks() = {[] { return true; }, [] { return saved = true; }};
  // Another base name changes nothing; the same name in any folder suspends.
  EXPECT_TRUE(suspendDatabase("D:\\ELSE\\OTHER.DBF", false));
  EXPECT_NE(c.table, nullptr);
  EXPECT_FALSE(saved);
  // Only the base name is compared, without regard to case, so a different folder does not prevent
  // the suspension. The entry is saved and the table closed before another reader may open it.
  EXPECT_TRUE(suspendDatabase("C:\\ANY\\people.dbf", false));
  EXPECT_EQ(c.table, nullptr);
  EXPECT_TRUE(saved);
  // The other reader opens the same files.
  DBTABLESLOT slots[DB_SLOTS] = {};
  LPVOID table = nullptr;
  std::string dbf = folder / "PEOPLE.DBF";
  ASSERT_EQ(_DBOPEN(dbf.c_str(), &table, slots), DB_OK);
  DWORD size = 0;
  EXPECT_EQ(_DBSIZE(table, &size, slots), DB_OK);
  EXPECT_EQ(size, 5u);
  // The other reader must let go of the files before the database is resumed.
  ASSERT_EQ(_DBCLOSE(table, slots), DB_OK);
  resumeDatabase(false);
  entryWindowHooks() = {};
  EXPECT_NE(dbContext().table, nullptr);
  // Resuming restores the place as well as the files: record 3 under index 1, as set before the
  // suspension.
  EXPECT_EQ(dbContext().currentRecord, 3u);
  EXPECT_EQ(dbContext().currentIndex, 1);
  EXPECT_EQ(current(), "Jones");
  // An empty base name means that nothing is waiting to be resumed.
  EXPECT_TRUE(suspendedDatabase().baseName.empty());
  markDatabaseOpen(false);
}

}  // namespace

namespace {

// Load Definition: the form of the people database comes into a new definition with its
// fields, texts and memo fields; the new one keeps its own name and takes no index or
// report; a file that is no definition leaves the new definition empty.
TEST_F(Lifecycle, ANewDefinitionLoadsTheFormOfAnother) {
  ASSERT_TRUE(closeDatabase(&c));
  std::vector<std::string> names;
  ASSERT_EQ(initContext(), 1);
  ASSERT_EQ(openDatabase(&c, path), OpenResult::opened);
  // Names are gathered by walking the form objects, so the later comparison covers their order as
  // well as their presence.
  for (const FIELDOBJ* o = firstFieldObject(); o; o = nextFieldObject(o)) names.push_back(fieldName(fieldDef(o->fieldNumber)));
  const int16_t fields = c.fields, texts = c.textObjects, memos = c.memoFields;
  ASSERT_GT(c.indexes, 0);
  ASSERT_TRUE(closeDatabase(&c));

  ASSERT_EQ(initContext(), 1);
  // The new definition is named before loading, so that a load which copied the base name as well
  // would show.
  std::strcpy(c.baseName, "COPY");
  ASSERT_EQ(loadDefinitionForm(&c, path), FormLoad::loaded);
  std::vector<std::string> loaded;
  for (const FIELDOBJ* o = firstFieldObject(); o; o = nextFieldObject(o)) loaded.push_back(fieldName(fieldDef(o->fieldNumber)));
  EXPECT_EQ(loaded, names);
  EXPECT_EQ(c.fields, fields);
  EXPECT_EQ(c.textObjects, texts);
  EXPECT_EQ(c.memoFields, memos);
  EXPECT_EQ(c.indexes, 0);
  EXPECT_EQ(c.reports, 0);
  EXPECT_EQ(c.reportNames[0][0], '\0');
  EXPECT_EQ(std::string(c.baseName), "COPY");
  EXPECT_TRUE(takeModuleMessages().empty());

  // Created under its own name, the copy holds the same fields and no index file.
  const std::string copy = folder / "COPY.KDF";
  ASSERT_EQ(createDatabase(&c, copy), CreateResult::created);
  EXPECT_EQ(c.fields, fields);
  EXPECT_FALSE(fileExists(folder / "COPY.NX1"));
  ASSERT_TRUE(closeDatabase(&c));

  struct Case { const char* name; std::vector<uint8_t> bytes; int message; };
  // Declarators are initialised from left to right, so wrongType and shortened can both be built
  // from good. The cut at 600 bytes leaves a valid start, so reading fails only after it is under
  // way.
  std::vector<uint8_t> good = bytesOf(path), wrongType = good, shortened(good.begin(), good.begin() + 600);
  wrongType[6 + 9] = 'R';
  const Case cases[] = {{"another type", wrongType, kStringInvalidDefinition}, {"cut short", shortened, kStringLoadingDefinition}};
  for (const Case& k : cases) {
    const std::string bad = folder / "BAD.KDF";
    ASSERT_TRUE(writeWholeFile(bad, k.bytes));
    ASSERT_EQ(initContext(), 1);
    EXPECT_EQ(loadDefinitionForm(&c, bad), FormLoad::failed) << k.name;
    // Whatever was read before the failure has to be dropped again, or the new definition would
    // hold half a form.
    EXPECT_EQ(c.fields, 0) << k.name;
    EXPECT_EQ(c.textObjects, 0) << k.name;
    EXPECT_EQ(firstFieldObject(), nullptr) << k.name;
    std::vector<ModuleMessage> messages = takeModuleMessages();
    ASSERT_EQ(messages.size(), 1u) << k.name;
    EXPECT_EQ(messages[0].id, k.message) << k.name;
  }
}

}  // namespace


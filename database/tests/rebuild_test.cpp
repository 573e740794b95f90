/*
 * Checks the rebuild of a database after its form was altered or its removed records purged.
 * beginRebuild sets the present files aside under backup names, the caller may then change the
 * definition, and endRebuild finishes with 0 to cancel, 1 to alter or 2 to purge. Until the commit
 * step every failure must bring back the old database; after it the new one stands. The tests make
 * steps fail through a hook, limit what can be written, or end the process midway, then reopen and
 * compare records, memos, indexes and leftover files.
 */
#include "rebuild.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>

#include <w16/kernel_testing.h>

#include "file_access.h"
#include "list_view_file.h"
#include "report_file.h"
#include "sample_database.h"

using namespace kvdbmn;

namespace {

// Prepares a database with something in every part a rebuild has to carry over: a memo, a removed
// record, two indexes, a named report and a list view. Field and index numbers are used on
// purpose, since dropping AGE shifts them.
struct Rebuild : SampleDatabase {
  void SetUp() override {
    SampleDatabase::SetUp();
    appendAll(kPeople);
    uint8_t removed = 0;
    ASSERT_EQ(gotoRecord(&c, 4, &removed), 0);  // Brown has a note
    std::strcpy(memoBuffer(&c), "Brown's note\r\nsecond line");
    ASSERT_EQ(writeMemo(&c, findFieldByName("NOTES")), 0);
    ASSERT_EQ(writeRecord(&c, 0), 0);
    ASSERT_EQ(gotoRecord(&c, 3, &removed), 0);  // Jones
    ASSERT_EQ(removeRecord(&c), 0);
    // A named report on NAME and BORN, sorted by BORN, and a list view sorted by BORN.
    ASSERT_EQ(initReportDef(&c.report), 1);
    RECT r = rectOf(0, 0, 100, 100);
    ASSERT_EQ(addReportColumn(&c.report, "NAME", 0, 0, 10, &r, 0), 0);
    r = rectOf(200, 0, 300, 100);
    // The formula is given by name but kept as a field token, the mark A7 followed by the field
    // number plus one. BORN is field 2 here, so the stored text is A7 03 and then "+1".
    ASSERT_EQ(addReportColumn(&c.report, "BORN+1", 0, 0, 10, &r, 0), 0);
    c.report.sortFields[0] = 2;
    // Byte 0 of the criteria is an index number, and the limits of its range start at bytes 1 and
    // 42. All three have to go when the index goes.
    c.report.criteria[0] = 2;  // the AGE index, from 20 to 45
    std::memcpy(c.report.criteria + 1, "20", 2);
    std::memcpy(c.report.criteria + 42, "45", 2);
    ASSERT_EQ(writeReportDef(&c, &c.report, 1), 0);
    c.reports = 1;
    std::strcpy(c.reportNames[0], "Births");
    resetListViewCriteria();
    resetListOrder();
    // Byte 206 holds a field number and byte 0 an index number, so the rebuild has to renumber
    // them by different rules.
    listViewCriteria()[206] = 2;
    listViewCriteria()[0] = 1;  // the NAME index
    ASSERT_EQ(writeListView(&c), 1);
    // Starts the tests from what is on disk, so that nothing depends on values left in memory by
    // this preparation.
    reopen();
  }
  void TearDown() override {
    // The hook is shared by the whole program; cleared first, it cannot interfere with the closing
    // of the database or with the next test.
    rebuildStepHook() = nullptr;
    SampleDatabase::TearDown();
  }
  // The Alter: AGE dropped, CITY added.
  void alterDefinition() {
    // Dropping a field in the middle moves BORN from 2 to 1, while the added field keeps the count
    // at four. A check of the count alone would therefore miss a failed change.
    ASSERT_EQ(deleteField(findFieldByName("AGE")), 1);
    ASSERT_EQ(addField(kCharacter, "CITY", "", 12, rectOf(100, 2100, 900, 2300), 0), 0);
  }
  // Reads the table record by record without moving the current record or using an index, and
  // marks removed records with a star. Names are cut to ten characters and lose their trailing
  // blanks.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    std::vector<char> buffer(c.recordLength);
    const FIELDOBJ* name = findFieldByName("NAME");
    for (uint32_t n = 1; n <= c.total; ++n) {
      uint8_t removed = 0;
      EXPECT_TRUE(readRecordInto(&c, n, buffer.data(), &removed));
      std::string text(buffer.data() + name->recordOffset, 10);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      out.push_back(text + (removed ? "*" : ""));
    }
    return out;
  }
  void expectNoRebuildFiles() {
    // These are the names a rebuild uses while it runs; one left behind means that it was neither
    // finished nor undone.
    for (const char* ext : {".~DF", ".~BF", ".~BT", ".~X1", ".~X2", ".~R0", ".~R1", ".~LV", ".~NW"})
      EXPECT_FALSE(fileExists(folder / ("PEOPLE" + std::string(ext)))) << ext;
  }
  // Moves the current record, because readMemo works on that one. A record without a note gives an
  // empty text.
  std::string noteOf(uint32_t record) {
    uint8_t removed = 0;
    EXPECT_EQ(gotoRecord(&dbContext(), record, &removed), 0);
    EXPECT_EQ(readMemo(&dbContext(), findFieldByName("NOTES")), 0);
    return memoBuffer(&dbContext());
  }
  const std::vector<std::string> kBefore = {"Smith", "Adams", "Jones*", "Brown", "Smith"};
};

TEST_F(Rebuild, AlterKeepsEveryRecordAndRenumbersReferences) {
  ASSERT_EQ(beginRebuild(&c), RebuildStart::begun);
  alterDefinition();
  ASSERT_EQ(endRebuild(0, &c, 1), RebuildEnd::done);
  DBCONTEXT& n = dbContext();
  EXPECT_EQ(names(), kBefore);
  EXPECT_EQ(n.total, 5u);
  EXPECT_EQ(n.active, 4u);
  EXPECT_EQ(n.fields, 4);
  // There were two indexes, and the one on AGE went with its field.
  EXPECT_EQ(n.indexes, 1);
  ASSERT_NE(findFieldByName("CITY"), nullptr);
  EXPECT_EQ(findFieldByName("AGE"), nullptr);
  uint8_t removed = 0;
  ASSERT_EQ(gotoRecord(&n, 4, &removed), 0);
  EXPECT_EQ(current("BORN"), "19900404");
  EXPECT_EQ(current("CITY"), "");
  EXPECT_EQ(noteOf(4), "Brown's note\r\nsecond line");
  EXPECT_EQ(noteOf(1), "");
  expectIndexesAgreeWithTable();
  expectNoRebuildFiles();
  // BORN was field 2 and is now field 1.
  ASSERT_EQ(readReportDef(&n, &n.report, 1), 0);
  COLUMNOBJ* born = nextReportColumn(firstReportColumn(&n.report));
  // The token now ends in 02, for field 1. Left at 03 it would name another field without any
  // error.
  EXPECT_STREQ(born->formula, "\xa7\x02+1");
  EXPECT_EQ(n.report.sortFields[0], 1);
  EXPECT_EQ(n.report.criteria[0], 0);  // the AGE index went, and its range with it
  EXPECT_EQ(n.report.criteria[1], 0);
  EXPECT_EQ(n.report.criteria[42], 0);
  ASSERT_EQ(readListView(&n), 1);
  EXPECT_EQ(listViewCriteria()[206], 1);
  EXPECT_EQ(listViewCriteria()[0], 1);  // NAME keeps index 1
  // The order was empty when the list view was written and must stay so; the rebuild does not fill
  // in columns.
  EXPECT_EQ(listOrder()[0], -1);
  // The default report follows the new form.
  ASSERT_EQ(readReportDef(&n, &n.report, 0), 0);
  EXPECT_EQ(n.report.columnCount, 4);
  // A removed record restored after the rebuild is found through its index.
  ASSERT_EQ(firstRemovedIfAny(&n), 0);
  // The restore works on the record noted as last removed, so the test notes the removed record it
  // has just moved to.
  n.lastRemoved = n.currentRecord;
  ASSERT_EQ(unremoveLastRecord(&n), 0);
  ASSERT_EQ(setCurrentIndex(&n, 1), 0);
  int found = 0;
  EXPECT_EQ(findRecord(&n, findFieldByName("NAME"), "Jones", kActiveRecords, &found, kFromStart), 0);
}

TEST_F(Rebuild, PurgeDropsRemovedRecords) {
  ASSERT_EQ(beginRebuild(&c), RebuildStart::begun);
  ASSERT_EQ(endRebuild(0, &c, 2), RebuildEnd::done);
  EXPECT_EQ(names(), (std::vector<std::string>{"Smith", "Adams", "Brown", "Smith"}));
  EXPECT_EQ(dbContext().active, 4u);
  EXPECT_EQ(dbContext().total, 4u);
  // Brown was record 4 and moves up to 3 once Jones is dropped, and the note has to follow the
  // record.
  EXPECT_EQ(noteOf(3), "Brown's note\r\nsecond line");
  expectIndexesAgreeWithTable();
  expectNoRebuildFiles();
}

TEST_F(Rebuild, CancelRestoresTheDatabase) {
  ASSERT_EQ(beginRebuild(&c), RebuildStart::begun);
  alterDefinition();
  // A cancel that succeeds also answers done, so the status does not tell whether the definition
  // was altered; the return of AGE does.
  ASSERT_EQ(endRebuild(0, &c, 0), RebuildEnd::done);
  EXPECT_EQ(names(), kBefore);
  EXPECT_NE(findFieldByName("AGE"), nullptr);
  expectNoRebuildFiles();
}

// A Purge under a file-size limit that the memo file outgrows while the table does not:
// every memo and record is checked as it is written, and a failed write fails the
// rebuild before its commit point, which puts the backups back. Then the same on a disk
// that fills. Nothing is lost.
TEST_F(Rebuild, APurgeThatCannotWriteEveryMemoKeepsThemAll) {
  // Forty notes of a little over 3000 characters make about 120,000 bytes, more than any of the
  // limits below allow.
  const std::string note(3000, 'm');
  std::vector<std::string> notes;
  for (int i = 0; i < 40; ++i) {
    // The buffer still holds the previous record, so it is blanked to keep old values out of
    // fields that are not set here.
    std::memset(recordBuffer(&c), ' ', c.recordLength);
    setField("NAME", "M" + std::to_string(i));
    setAge(i);
    std::string text = std::to_string(i) + note;
    std::strcpy(memoBuffer(&c), text.c_str());
    ASSERT_EQ(writeMemo(&c, findFieldByName("NOTES")), 0);
    ASSERT_EQ(writeRecord(&c, 1), 0);
    notes.push_back(text);
  }
  reopen();
  // The five people and the forty; Jones is gone when the purge went through.
  auto expectAllThere = [&](bool purged) {
    reopen();
    // The notes begin at record 6, after the five people, or at 5 when Jones was purged. The total
    // is then 45 or 44, which is the first number plus 39.
    const uint32_t first = purged ? 5 : 6;
    ASSERT_EQ(dbContext().total, first + 39);
    for (uint32_t i = 0; i < 40; ++i) ASSERT_EQ(noteOf(first + i), notes[i]) << i;
    expectIndexesAgreeWithTable();
    expectNoRebuildFiles();
    takeModuleMessages();
  };
  {
    // By default the system ends a process that writes past its file-size limit. With the signal
    // ignored the write fails instead, and the rebuild has to deal with the error.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    ASSERT_EQ(beginRebuild(&dbContext()), RebuildStart::begun);
    rlimit small = old;
    // Lowers the soft limit alone. The hard limit stays, so an ordinary process may raise the soft
    // one again afterwards.
    small.rlim_cur = 80000;
    setrlimit(RLIMIT_FSIZE, &small);
    RebuildEnd status = endRebuild(0, &dbContext(), 2);
    // The limit is lifted before the checks, since reopening may need to write as well.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_NE(status, RebuildEnd::done) << "the memo file never reached the limit";
    expectAllThere(status == RebuildEnd::done);
  }
  // The three amounts make the disk fill early, midway and late in the copying. A new rebuild
  // begins each time on the database the last one restored.
  for (long long room : {20000LL, 80000LL, 110000LL}) {
    SCOPED_TRACE(room);
    ASSERT_EQ(beginRebuild(&dbContext()), RebuildStart::begun);
    w16_limit_written_bytes(room);
    RebuildEnd status = endRebuild(0, &dbContext(), 2);
    w16_limit_written_bytes(-1);
    EXPECT_NE(status, RebuildEnd::done) << "the disk was never full";
    expectAllThere(status == RebuildEnd::done);
  }
}

// Tells both hook functions which step to act on, because a hook is passed nothing but the step
// reached.
RebuildStep gFailingStep;
bool failAtStep(RebuildStep step) { return step == gFailingStep; }

TEST_F(Rebuild, AFailureAtAnyStepLeavesTheDatabaseAsItWas) {
  const RebuildStep steps[] = {RebuildStep::renameDefinition, RebuildStep::renameTable, RebuildStep::renameMemo,
                               RebuildStep::renameIndex, RebuildStep::createDefinition, RebuildStep::openNew,
                               RebuildStep::copyRecords, RebuildStep::commit};
  for (RebuildStep step : steps) {
    gFailingStep = step;
    rebuildStepHook() = failAtStep;
    const RebuildStart begun = beginRebuild(&dbContext());
    // The renaming steps can already fail inside beginRebuild, and then there is no rebuild to
    // end. Both ways must lead to the same untouched database.
    if (begun == RebuildStart::begun) {
      alterDefinition();
      EXPECT_NE(endRebuild(0, &dbContext(), 1), RebuildEnd::done) << int(step);
    }
    rebuildStepHook() = nullptr;
    reopen();
    EXPECT_EQ(names(), kBefore) << int(step);
    EXPECT_NE(findFieldByName("AGE"), nullptr) << int(step);
    EXPECT_EQ(dbContext().indexes, 2) << int(step);
    expectIndexesAgreeWithTable();
    expectNoRebuildFiles();
    ASSERT_EQ(readReportDef(&dbContext(), &dbContext().report, 1), 0);
    // The token still ends in 03, so the report was not left renumbered for a form that never came
    // into force.
    EXPECT_STREQ(nextReportColumn(firstReportColumn(&dbContext().report))->formula, "\xa7\x03+1") << int(step);
  }
}

// Ends the process at once, without destructors or cleanup, much as a kill would. The exit code 0
// tells the parent that the wanted step was reached.
[[noreturn]] void crash() { _exit(0); }
bool crashAtStep(RebuildStep step) {
  if (step == gFailingStep) crash();
  return false;
}

TEST_F(Rebuild, AProcessKilledAtAnyStepLeavesADatabaseThatOpens) {
  const RebuildStep steps[] = {RebuildStep::renameTable, RebuildStep::renameMemo, RebuildStep::renameIndex,
                               RebuildStep::createDefinition, RebuildStep::openNew, RebuildStep::copyRecords,
                               RebuildStep::commit, RebuildStep::committed};
  for (RebuildStep step : steps) {
    // Closed before the fork, so that parent and child do not share open files and the child opens
    // the database for itself.
    ASSERT_TRUE(closeDatabase(&dbContext()));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      gFailingStep = step;
      rebuildStepHook() = crashAtStep;
      initContext();
      openDatabase(&dbContext(), path);
      if (beginRebuild(&dbContext()) == RebuildStart::begun) {
        alterDefinition();
        endRebuild(0, &dbContext(), 1);
      }
      // Gives a code that the parent takes as a failure, and keeps the child from running on into
      // the rest of the test program.
      _exit(1);  // the step was never reached
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << int(step);
    ASSERT_EQ(initContext(), 1);
    // Opening has to find what the ended process left and put it right: before the commit by going
    // back, after it by keeping the new files.
    ASSERT_EQ(openDatabase(&dbContext(), path), OpenResult::opened) << int(step);
    EXPECT_EQ(names(), kBefore) << int(step);
    bool committed = step == RebuildStep::committed;
    EXPECT_EQ(findFieldByName("AGE") == nullptr, committed) << int(step);
    EXPECT_EQ(findFieldByName("CITY") != nullptr, committed) << int(step);
    expectIndexesAgreeWithTable();
    expectNoRebuildFiles();
    EXPECT_EQ(noteOf(4), "Brown's note\r\nsecond line") << int(step);
    // From here on the database has the altered form, so a further round would compare against the
    // wrong starting state. The committed step therefore has to stay last in the list.
    if (committed) break;
  }
}

}  // namespace


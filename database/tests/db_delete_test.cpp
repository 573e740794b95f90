/*
 * Runs DBDELETEFILE on a closed database, first asking who owns the file and then removing it. The
 * question must leave the definition's bytes and the open state alone, and it answers 0 with a
 * message for a file that is no database. The removal must then take the files that belong to the
 * base name, lettered report slots included.
 */
#include "db_delete.h"

#include <gtest/gtest.h>

#include "file_access.h"
#include "report_file.h"
#include "sample_database.h"

using namespace kvdbmn;

namespace {

using DeleteDatabase = SampleDatabase;

TEST_F(DeleteDatabase, ProbeAndRemove) {
  appendAll(kPeople);
  // A report in slot 10 is the file .RPa.
  c.reports = 10;
  // Slots 1 to 10 are written so that the removal has to go past the single-digit names.
  for (int slot = 1; slot <= 10; ++slot) ASSERT_EQ(writeReportDef(&c, &c.report, slot), 0);
  ASSERT_TRUE(closeDatabase(&c));
  std::vector<uint8_t> before;
  ASSERT_TRUE(readWholeFile(path, before));
  EXPECT_EQ(DBDELETEFILE(0, path.c_str(), kDeleteAskOwner), kDeleteOwnFiles);
  EXPECT_FALSE(databaseOpen());  // looking at a file shows no database
  std::vector<uint8_t> after;
  ASSERT_TRUE(readWholeFile(path, after));
  EXPECT_EQ(after, before);  // the probe rewrote nothing
  std::string other = folder / "OTHER.KDF";
  // The extension is right but the content is not, so the refusal has to come from reading the
  // file.
  ASSERT_TRUE(writeWholeFile(other, std::vector<uint8_t>(200, 'x')));
  EXPECT_EQ(DBDELETEFILE(0, other.c_str(), kDeleteAskOwner), 0);
  std::vector<ModuleMessage> messages = takeModuleMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].id, kStringNotADatabase);

  EXPECT_EQ(DBDELETEFILE(0, path.c_str(), kDeleteRemove), 0);
  for (const char* ext : {".KDF", ".DBF", ".DBT", ".NX1", ".NX2", ".RP0", ".RP9", ".RPa", ".LV0"})
    EXPECT_FALSE(fileExists(folder / ("PEOPLE" + std::string(ext)))) << ext;
  EXPECT_TRUE(takeModuleMessages().empty());
  initContext();
}

}  // namespace


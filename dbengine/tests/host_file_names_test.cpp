// Files the engine makes on the host get lower-case names, so host tools that pair a table
// with its memo file by name (LibreOffice, dbfread) find the memos; files that exist keep
// the names they have.
#include <kvdbw.h>

#include "engine_test_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace kvdbw_test;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A table T with one memo field, made through DOS names in capitals as the suite gives them.
void make_table(const std::string& folder, const char* memo_text) {
  const DBFIELDDEF fields[] = {field("NAME", 'C', 10), field("NOTES", 'M', 10)};
  ASSERT_EQ(_DBCREAT(dos(folder + "/T.DBF").c_str(), 2, fields), DB_OK);
  ASSERT_EQ(_DBMCREAT(dos(folder + "/T.DBT").c_str()), DB_OK);
  SlotTables slots;
  LPVOID table, memo;
  ASSERT_EQ(_DBOPEN(dos(folder + "/T.DBF").c_str(), &table, slots.tables), DB_OK);
  ASSERT_EQ(_DBMOPEN(dos(folder + "/T.DBT").c_str(), &memo, slots.memos), DB_OK);
  char image[21];
  _DBSTRCPY(image, 'l', 10, "Ada");
  std::memset(image + 10, ' ', 10);
  ASSERT_EQ(_DBPUTM(memo, memo_text, image + 10, slots.memos), DB_OK);
  ASSERT_EQ(_DBPUTR(table, 1, image, slots.tables), DB_OK);
  ASSERT_EQ(_DBCLOSE(table, slots.tables), DB_OK);
  ASSERT_EQ(_DBMCLOSE(memo, slots.memos), DB_OK);
}

}  // namespace

TEST(HostFileNames, ATableAndItsMemoFileAreMadeInLowerCase) {
  const std::string folder = test_folder();
  make_table(folder, "first notes");
  EXPECT_EQ(listing(folder), (std::vector<std::string>{"t.dbf", "t.dbt"}));

  // dbfread pairs the table with its memo file by name on the host.
  int status = 0;
  if (tool_works({"/usr/bin/python3", "-c", "import dbfread"})) {
    std::string out = run_tool({"/usr/bin/python3", "-c",
                                "import sys, dbfread\n"
                                "for r in dbfread.DBF(sys.argv[1]): print(r['NOTES'])\n",
                                folder + "/t.dbf"},
                               status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "first notes\n");
  }
}

TEST(HostFileNames, FilesThatExistKeepTheirNames) {
  const std::string folder = test_folder();
  fs::create_directory(folder + "/Sub");
  make_table(folder + "/Sub", "notes");
  // Written again through other capitals: the same host files, nothing new beside them.
  fs::rename(folder + "/Sub/t.dbf", folder + "/Sub/T.DBF");
  fs::rename(folder + "/Sub/t.dbt", folder + "/Sub/T.dbt");
  make_table(folder + "/SUB", "again");
  EXPECT_EQ(listing(folder), std::vector<std::string>{"Sub"});
  EXPECT_EQ(listing(folder + "/Sub"), (std::vector<std::string>{"T.DBF", "T.dbt"}));
}

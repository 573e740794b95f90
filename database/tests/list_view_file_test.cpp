/*
 * Checks the list view file, which keeps the column order and the selection criteria of the list.
 * writeListView and readListView go through a file in a temporary folder, while parseListView
 * takes bytes directly; both reading paths fill the shared order and criteria. The field numbers
 * in an order only make sense against a form, so the definition is parsed before any list view is
 * read.
 */
#include "list_view_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "file_access.h"
#include "fixture_files.h"
#include "kdf_file.h"
#include "temp_folder.h"

using namespace kvdbmn;

namespace {

// The members are set up in the order they are declared, so the context is ready before c refers
// to it.
struct ListViewFile : testing::Test {
  FreshContext context;
  TempFolder folder;
  std::vector<uint8_t> people = fixtureBytes("people.lv0");
  DBCONTEXT& c = dbContext();
  void SetUp() override {
    // The form of people.kdf: NAME, AGE, BORN, NOTES (memo).
    ASSERT_EQ(parseDefinition(fixtureBytes("people.kdf")), DefinitionRead::ok);
    // The directory and base name make up the path listViewPath gives, so they are set before a
    // test touches the file.
    std::strcpy(c.directory, folder.path.c_str());
    std::strcpy(c.baseName, "PEOPLE");
  }
  // Collects field numbers up to the -1 that ends the order, and so relies on the reader never
  // leaving an order without that end.
  std::vector<int16_t> columns() {
    std::vector<int16_t> out;
    for (int i = 0; listOrder()[i] != -1; ++i) out.push_back(listOrder()[i]);
    return out;
  }
};

TEST_F(ListViewFile, RoundTripByteForByte) {
  ASSERT_TRUE(writeWholeFile(listViewPath(&c), people));
  ASSERT_EQ(readListView(&c), 1);
  EXPECT_EQ(columns(), (std::vector<int16_t>{2, 0}));
  EXPECT_STREQ(reinterpret_cast<char*>(listViewCriteria()) + 83, "AGE>20");
  ASSERT_EQ(writeListView(&c), 1);
  std::vector<uint8_t> written;
  ASSERT_TRUE(readWholeFile(listViewPath(&c), written));
  EXPECT_EQ(written, people);
}

TEST_F(ListViewFile, MissingShortOrForeignFilesLeaveTheDefaults) {
  struct Case { const char* name; std::vector<uint8_t> bytes; bool write; };
  std::vector<uint8_t> foreign = people;
  // Changes the first letter of the type name at offset 15; the length stays right, so the type
  // alone causes the refusal.
  foreign[6 + 9] = 'D';
  const Case cases[] = {
      {"missing", {}, false},
      {"short", std::vector<uint8_t>(people.begin(), people.end() - 1), true},
      {"another type", foreign, true},
  };
  for (const Case& k : cases) {
    deleteFile(listViewPath(&c));
    if (k.write) {
      ASSERT_TRUE(writeWholeFile(listViewPath(&c), k.bytes));
    }
    EXPECT_EQ(readListView(&c), 0) << k.name;
    // An order that starts with -1 is empty and means no choice was made; buildListOrder then
    // fills it from the form.
    EXPECT_EQ(listOrder()[0], -1) << k.name;
    EXPECT_EQ(listViewCriteria()[206], 0xFF) << k.name;
    EXPECT_EQ(listViewCriteria()[209], 7) << k.name;
    buildListOrder();
    EXPECT_EQ(columns(), (std::vector<int16_t>{0, 1, 2})) << k.name;  // every non-memo field
  }
}

TEST_F(ListViewFile, OrdersThatDoNotFitTheFormAreReset) {
  struct Case { const char* name; std::vector<int16_t> order; bool kept; };
  const Case cases[] = {
      {"fits", {1, 2, -1}, true},
      {"beyond the form", {1, 4, -1}, false},
      {"negative", {-2, -1}, false},
      {"a memo field", {3, -1}, false},
      {"no end", std::vector<int16_t>(128, 0), false},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> bytes = people;
    for (size_t i = 0; i < k.order.size(); ++i) {
      // The order starts at byte 316 with two bytes per entry, low byte first, so -2 is stored as
      // FE FF. The last case fills 128 entries with zeros and leaves no end mark.
      bytes[316 + 2 * i] = uint8_t(k.order[i]);
      bytes[317 + 2 * i] = uint8_t(uint16_t(k.order[i]) >> 8);
    }
    // An order that does not fit is no reason to refuse the file: the order alone is emptied and
    // the criteria are kept.
    EXPECT_TRUE(parseListView(bytes)) << k.name;
    EXPECT_EQ(listOrder()[0] != -1, k.kept) << k.name;
    EXPECT_STREQ(reinterpret_cast<char*>(listViewCriteria()) + 83, "AGE>20") << k.name;
  }
}

}  // namespace


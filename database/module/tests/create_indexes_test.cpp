// "Create Indexes": the lists of fields that can be indexed, none chosen, three chosen,
// and Cancel putting the existing indexes back.
#include "design_host.h"

#include <string>
#include <vector>

#include "create_indexes_dialog.h"
#include "index_table.h"
#include "layout_design_ids.h"

using namespace kvdbmn;

namespace design_test {
namespace {

// Gives each test five fields of different types. PAID (logical) and NOTES (memo) are there to be
// left out of the lists.
class CreateIndexes : public DesignHost {
 protected:
  void SetUp() override {
    DesignHost::SetUp();
    ASSERT_EQ(addField(kCharacter, "NAME", "", 20, RECT{360, 360, 2000, 720}, 0), 0);
    ASSERT_EQ(addField(kLogical, "PAID", "", 1, RECT{360, 1080, 700, 1440}, 0), 0);
    ASSERT_EQ(addField(kNumeric, "AGE", "", 3, RECT{2880, 360, 3500, 720}, 0), 0);
    ASSERT_EQ(addField(kMemo, "NOTES", "", 10, RECT{360, 1800, 3000, 2500}, 0), 0);
    ASSERT_EQ(addField(kDate, "BORN", "", 8, RECT{360, 2880, 1500, 3240}, 0), 0);
  }
  std::vector<std::string> indexFields() {
    std::vector<std::string> out;
    // Indexes are numbered from 1.
    for (int i = 1; i <= dbContext().indexes; ++i) out.push_back(fieldName(indexFieldName(i)));
    return out;
  }
};

// Must run while the dialog is open, as its list is gone afterwards. Each item has to fit the
// 40-byte buffer.
std::vector<std::string> comboItems(HWND combo) {
  std::vector<std::string> items;
  const int n = int(SendMessage(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[40] = {};
    SendMessage(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
    items.emplace_back(text);
  }
  return items;
}

// The text a list shows is its chosen item.
std::string chosen(HWND dialog, int id) { return windowText(GetDlgItem(dialog, id)); }

TEST_F(CreateIndexes, NoneChosenCreatesNoIndexAndNoneIsCurrent) {
  // Starts with an index that is also current, so that the test sees both the index and the
  // current number go back to 0.
  ASSERT_EQ(addIndex(findFieldByName("AGE"), "shop"), 0);
  dbContext().currentIndex = 1;
  std::vector<std::string> items;
  std::string name;
  // Queued before the dialog is opened, because runCreateIndexesDialog returns only after the
  // dialog has closed. What the handler stores in name and items is checked after that.
  answers().push_back([&](HWND d) {
    EXPECT_EQ(windowText(d), "Create Indexes");
    EXPECT_EQ(moduleState().help_context, 5030u);
    name = windowText(GetDlgItem(d, IDC_INDEX_DATABASE));
    items = comboItems(GetDlgItem(d, IDC_INDEX_FIRST));
    EXPECT_EQ(chosen(d, IDC_INDEX_FIRST), "AGE");  // the existing index
    EXPECT_EQ(chosen(d, IDC_INDEX_SECOND), "None");
    press(d, '1', W16_MOD_ALT);
    press(d, VK_HOME);  // "None"
    press(d, VK_RETURN);
  });
  EXPECT_EQ(runCreateIndexesDialog(host_, "SHOP"), 1);
  // The help context was 5030 inside the dialog and must be put back on closing.
  EXPECT_EQ(moduleState().help_context, 5000u);
  EXPECT_EQ(name, "SHOP");
  // The fields in form order, neither logical nor memo.
  EXPECT_EQ(items, (std::vector<std::string>{"None", "NAME", "AGE", "BORN"}));
  EXPECT_EQ(dbContext().indexes, 0);
  EXPECT_EQ(dbContext().currentIndex, 0);
}

TEST_F(CreateIndexes, ThreeChosenBecomeTheIndexesUnderTheDatabaseName) {
  answers().push_back([&](HWND d) {
    clickItem(d, IDC_HELP_BUTTON);
    press(d, '1', W16_MOD_ALT);
    press(d, VK_DOWN);  // NAME
    press(d, '2', W16_MOD_ALT);
    press(d, VK_END);  // BORN
    press(d, '3', W16_MOD_ALT);
    // The list is "None", NAME, AGE, BORN and starts at "None", so two steps down reach AGE.
    press(d, VK_DOWN);
    press(d, VK_DOWN);  // AGE
    press(d, VK_RETURN);
  });
  EXPECT_EQ(runCreateIndexesDialog(host_, "SHOP"), 1);
  // The indexes follow the order of the three lists, not the form order, which would put AGE
  // before BORN.
  EXPECT_EQ(indexFields(), (std::vector<std::string>{"NAME", "BORN", "AGE"}));
  // The database name was given as "SHOP"; the index name is expected in lower case.
  for (int i = 1; i <= 3; ++i) EXPECT_STREQ(indexDesc(i)->name, "shop") << i;
  // The key is as long as the NAME field, 20 characters.
  EXPECT_EQ(indexDesc(1)->keyLength, 20);
  EXPECT_EQ(indexDesc(1)->recordOffset, findFieldByName("NAME")->recordOffset);
  ASSERT_EQ(helpRequests().size(), 1u);
  EXPECT_EQ(helpRequests()[0].second, 5030);
}

TEST_F(CreateIndexes, CancelKeepsTheExistingIndexes) {
  // BORN comes before NAME, against the form order, so a list rebuilt from the form would not pass
  // for the old one.
  ASSERT_EQ(addIndex(findFieldByName("BORN"), "SHOP"), 0);
  ASSERT_EQ(addIndex(findFieldByName("NAME"), "SHOP"), 0);
  answers().push_back([&](HWND d) {
    EXPECT_EQ(chosen(d, IDC_INDEX_FIRST), "BORN");
    EXPECT_EQ(chosen(d, IDC_INDEX_SECOND), "NAME");
    // Clears the first choice and sets a third before Escape. Had these choices been applied, the
    // comparison with BORN and NAME below would fail.
    press(d, '1', W16_MOD_ALT);
    press(d, VK_HOME);
    press(d, '3', W16_MOD_ALT);
    press(d, VK_END);
    press(d, VK_ESCAPE);
  });
  EXPECT_EQ(runCreateIndexesDialog(host_, "SHOP"), 0);
  EXPECT_EQ(indexFields(), (std::vector<std::string>{"BORN", "NAME"}));
  EXPECT_STREQ(indexDesc(1)->name, "shop");
}

}  // namespace
}  // namespace design_test


// The record selection dialog driven by keys: the range, a formula built from its lists,
// sort keys and directions written back on OK, nothing on Escape.
#include "design_host.h"

#include <cstring>
#include <string>
#include <vector>

#include "form_order.h"
#include "index_table.h"
#include "record_selection_ids.h"
#include "selection_dialog.h"

using namespace kvdbmn;

namespace design_test {
namespace {

// Each test starts with an indexed NAME, a memo, a numeric AMOUNT and "B" as the start of the
// range.
class SelectionDialogTest : public DesignHost {
 protected:
  void SetUp() override {
    DesignHost::SetUp();
    ASSERT_EQ(addField(kCharacter, "NAME", "", 20, RECT{360, 360, 2000, 720}, 0), 0);
    ASSERT_EQ(addField(kMemo, "NOTES", "", 10, RECT{360, 1800, 3000, 2500}, 0), 0);
    ASSERT_EQ(addField(kNumeric, "AMOUNT", "", 6, RECT{2880, 360, 3500, 720}, 0), 0);
    ASSERT_EQ(addIndex(findFieldByName("NAME"), "shop"), 0);
    buildFormOrder(&dbContext());
    std::memset(block, 0, sizeof block);
    std::strcpy(reinterpret_cast<char*>(block + 1), "B");
  }
  // Byte 0 holds the index choice; zero-terminated texts follow, the start at 1, the end at 42 and
  // the formula at 83.
  uint8_t block[206];
  // Sort keys are field numbers, with 0xFF for no key.
  uint8_t sort[3] = {0xFF, 0xFF, 0xFF};
  // One bit a key, the first key in the lowest, set for ascending: 7 is all three ascending.
  uint8_t directions = 7;
};

// Reads the entries in list order; each must fit in 40 bytes with its terminating zero.
std::vector<std::string> comboItems(HWND dialog, int id) {
  std::vector<std::string> items;
  const int n = int(SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[40] = {};
    SendDlgItemMessage(dialog, id, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
    items.emplace_back(text);
  }
  return items;
}

std::string text(const uint8_t* at) { return reinterpret_cast<const char*>(at); }

TEST_F(SelectionDialogTest, ByKeysWithSortKeys) {
  // Queued before the dialog opens, because runSelectionDialog returns only once it has closed.
  answers().push_back([&](HWND d) {
    EXPECT_EQ(windowText(d), "Merge Criteria");
    EXPECT_EQ(comboItems(d, IDC_SELECT_INDEX), (std::vector<std::string>{"Record #", "NAME"}));
    // The memo NOTES is offered neither here nor as a sort key.
    EXPECT_EQ(comboItems(d, IDC_SELECT_FIELDS), (std::vector<std::string>{"NAME", "AMOUNT"}));
    EXPECT_EQ(comboItems(d, IDC_SORT_FIRST), (std::vector<std::string>{"NONE", "NAME", "AMOUNT"}));
    EXPECT_EQ(comboItems(d, IDC_SELECT_FUNCTIONS).size(), 37u);
    EXPECT_EQ(comboItems(d, IDC_SELECT_OPERATORS).size(), 11u);
    EXPECT_EQ(windowText(GetDlgItem(d, IDC_SELECT_START)), "B");
    EXPECT_TRUE(IsDlgButtonChecked(d, IDC_SORT_UP_FIRST));
    press(d, 'I', W16_MOD_ALT);
    press(d, VK_DOWN);  // NAME
    press(d, 'S', W16_MOD_ALT);
    // Replaces the "B" already there, as the check of block + 1 shows.
    type(d, "A");
    press(d, 'E', W16_MOD_ALT);
    type(d, "M*");
    press(d, 'D', W16_MOD_ALT);
    press(d, VK_END);  // AMOUNT, put into the formula; the focus comes back to it
    type(d, " >");
    press(d, 'U', W16_MOD_ALT);
    press(d, VK_HOME);  // "(": " () " with the caret between the parentheses
    type(d, "1");
    // "AMOUNT" from the list, " >" typed, then " () " with 1 typed at the caret; the trailing
    // space is kept.
    EXPECT_EQ(windowText(GetDlgItem(d, IDC_SELECT_FORMULA)), "AMOUNT > (1) ");
    press(d, '1', W16_MOD_ALT);
    press(d, VK_END);  // AMOUNT
    // Tab goes from the first key's list to its direction buttons.
    press(d, VK_TAB);
    press(d, VK_DOWN);  // Descending
    press(d, '2', W16_MOD_ALT);
    press(d, VK_DOWN);  // NAME
    press(d, VK_RETURN);
  });
  ASSERT_EQ(runSelectionDialog(host_, block, sort, &directions, "Merge Criteria"), 1);
  EXPECT_EQ(block[0], 1);
  EXPECT_EQ(text(block + 1), "A");
  EXPECT_EQ(text(block + 42), "M*");
  EXPECT_EQ(text(block + 83), "AMOUNT > (1) ");
  // Field numbers are stored, not list positions. The third key was never touched and stays 0xFF.
  EXPECT_EQ(sort[0], findFieldByName("AMOUNT")->fieldNumber);
  EXPECT_EQ(sort[1], findFieldByName("NAME")->fieldNumber);
  EXPECT_EQ(sort[2], 0xFF);
  // Descending on the first key clears the lowest bit, 7 to 6; the second key keeps its ascending
  // bit.
  EXPECT_EQ(directions, 6);
}

// Without sort arguments the sort controls are disabled, and a null title gives "Record
// Selection".
TEST_F(SelectionDialogTest, EscapeLeavesTheBlockAndTheShortFormHasNoSort) {
  uint8_t before[206];
  std::memcpy(before, block, sizeof block);
  answers().push_back([&](HWND d) {
    EXPECT_EQ(windowText(d), "Record Selection");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_SORT_FIRST)));
    press(d, 'S', W16_MOD_ALT);
    // Makes a change for Escape to discard; the whole block is compared afterwards.
    type(d, "Z");
    press(d, VK_ESCAPE);
  });
  EXPECT_EQ(runSelectionDialog(host_, block, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(std::memcmp(before, block, sizeof block), 0);
}

}  // namespace
}  // namespace design_test


// The New File dialog (templates listed and sorted, the preview, Save Default, Cancel
// restoring the job) and the strip's size box, which checks each keystroke.
#include <cstring>
#include <fstream>

#include "label_fixture.h"
#include "label_merge.h"

namespace labels_test {
namespace {

using labels::state;

class LabelDialogs : public LabelModule {};

TEST_F(LabelDialogs, NewFileListsTemplatesAndCancelKeepsTheJob) {
  usePdfPrinter();
  ASSERT_TRUE(start());
  labels::LabelJobRecord tpl;
  labels::setJobDefaults(tpl, 0, 0);
  tpl.rows = 7;
  std::strcpy(tpl.lines[0], "from the template");
  const std::vector<uint8_t> bytes = labels::fileBytes(tpl, "");
  std::ofstream(program_ + "/ADDRESS.LBT", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  SetWindowText(labels::lineField(0), "typed");
  labels::readJobLines();
  const std::array<uint8_t, labels::kRecordBytes> before = labels::recordBytes(state().job);

  std::vector<std::string> listed;
  auto no = [](HWND box) { SendMessage(box, WM_COMMAND, IDNO, 0); };  // the save question
  modal() = ModalScript{{no, [&](HWND d) {
    const int n = int(SendDlgItemMessage(d, IDC_TEMPLATE_LIST, LB_GETCOUNT, 0, 0));
    for (int k = 0; k < n; ++k) {
      char entry[64] = {};
      SendDlgItemMessage(d, IDC_TEMPLATE_LIST, LB_GETTEXT, WPARAM(k), reinterpret_cast<LPARAM>(entry));
      listed.push_back(entry);
    }
    // Preview the other templates, then cancel.
    CheckDlgButton(d, IDC_PREVIEW_TEMPLATE, 1);
    click(d, IDC_PREVIEW_TEMPLATE);
    for (int k = 0; k < n; ++k) {
      SendDlgItemMessage(d, IDC_TEMPLATE_LIST, LB_SETCURSEL, WPARAM(k), 0);
      SendMessage(d, WM_COMMAND, IDC_TEMPLATE_LIST, MAKELONG(GetDlgItem(d, IDC_TEMPLATE_LIST), LBN_SELCHANGE));
      UpdateWindow(GetDlgItem(d, IDC_PREVIEW_BOX));
    }
    SendMessage(d, WM_COMMAND, IDCANCEL, 0);
  }}};
  command(CMD_NEW);
  EXPECT_EQ(listed, (std::vector<std::string>{"ADDRESS", "Envelope", "Label"}));
  EXPECT_EQ(labels::recordBytes(state().job), before) << "Cancel leaves the job exactly as it was";

  // OK on ADDRESS: the template's job, its name as the template name, a new job name.
  modal() = ModalScript{{no, [&](HWND d) {
    SendDlgItemMessage(d, IDC_TEMPLATE_LIST, LB_SETCURSEL, 0, 0);
    SendMessage(d, WM_COMMAND, IDC_SAVE_DEFAULT, 0);
    SendMessage(d, WM_COMMAND, IDOK, 0);
  }}};
  command(CMD_NEW);
  EXPECT_EQ(state().job.rows, 7);
  EXPECT_STREQ(state().job.template_name, "ADDRESS");
  EXPECT_EQ(windowText(labels::lineField(0)), "from the template");
  char saved[32] = {};
  _GETPRIVATEPROFILESTRING("Label Maker", "New Template", "", saved, sizeof saved);
  EXPECT_STREQ(saved, "ADDRESS");
}

TEST_F(LabelDialogs, SizeBoxChecksEachKeystroke) {
  ASSERT_TRUE(start());
  const HWND box = HWND(SendMessage(state().strip, WM_COMMAND, CMD_SIZE_BOX, MAKELONG(0, STRIP_GETWINDOW)));
  ASSERT_TRUE(box);
  state().current_line = 2;
  struct Case {
    const char* typed;
    int size;          // the line's size afterwards
    const char* shown; // the box afterwards
    bool message;
  } cases[] = {{"12", 12, "12", false}, {"1", 12, "4", true}, {"200", 12, "127", true}, {"127", 127, "127", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    modal() = ModalScript{};
    SetWindowText(box, c.typed);
    SendMessage(state().window, WM_COMMAND, CMD_SIZE_BOX, MAKELONG(box, CBN_EDITCHANGE));
    EXPECT_EQ(state().job.sizes[2], c.size);
    EXPECT_EQ(windowText(box), c.shown);
    EXPECT_EQ(modal().seen.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_NE(modal().seen[0].find("Size Must Be Between 4 and 127 points"), std::string::npos);
    }
  }
  EXPECT_EQ(state().job.fonts[2].lfHeight, -20 * 127);
}

}  // namespace
}  // namespace labels_test

// The document window on the test's frame: the line keys, the status window and title,
// job names, the save question with every answer, Open and Save with damaged files and
// failing writes, Set Database, Insert Field and the layout dialog.
#include <kvdbw.h>
#include <w16/kernel_testing.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "label_fixture.h"
#include "label_merge.h"

namespace labels_test {
namespace {

using labels::state;

// Gives the index of the line field that has the focus, or -1 when the focus is elsewhere. The
// null test comes first because a mode may lack some fields: without it, a missing field would
// equal a null GetFocus() and count as focused.
int focusedLineNumber() {
  for (int k = 0; k < 10; ++k)
    if (labels::lineField(k) && labels::lineField(k) == GetFocus()) return k;
  return -1;
}

// Binary mode keeps newline bytes untranslated, so sizes and offsets match the disk. A file that
// cannot be opened gives an empty vector.
std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class LabelWindow : public LabelModule {};

TEST_F(LabelWindow, StartsWithTheLabelDefaultsAndAGeneratedName) {
  const HWND window = start();
  ASSERT_TRUE(window);
  EXPECT_EQ(state().job.mode, 0);
  // Widths are in twips, 1440 to the inch, so 7200 is 5 inches.
  EXPECT_EQ(state().job.width, 7200);
  EXPECT_STREQ(state().job.template_name, "Label");
  EXPECT_STREQ(state().job_name, "LABJOB1.lbj");
  EXPECT_FALSE(state().saved);
  for (int k = 0; k < 10; ++k) EXPECT_TRUE(labels::lineField(k)) << k;
  EXPECT_EQ(_SENDAPP(0, AM_HELPCONTEXT, 6, 0), 8000);
  EXPECT_EQ(_SENDAPP(0, AM_HELPCONTEXT, 1, 0), 8003);
  EXPECT_EQ(_SENDAPP(0, AM_HELPCONTEXT, 2, 0), 8002);
  // A second create request must hand back the existing window.
  EXPECT_EQ(HWND(_SENDAPP(40, AM_CREATEWINDOW, 1, MAKELONG(client_, 0))), window) << "one window";
}

TEST_F(LabelWindow, LineKeysInBothModes) {
  ASSERT_TRUE(start());
  struct Case {
    int mode;
    int from;
    UINT vk;
    UINT modifiers;
    int to;
  } cases[] = {
      {0, 9, VK_DOWN, 0, 0},  {0, 0, VK_UP, 0, 9},           {0, 3, VK_TAB, 0, 4},
      {0, 4, VK_RETURN, 0, 5}, {0, 5, VK_TAB, W16_MOD_SHIFT, 4},
      {1, 8, VK_TAB, 0, 0},   {1, 0, VK_TAB, W16_MOD_SHIFT, 8}, {1, 3, VK_DOWN, 0, 5},
      {1, 5, VK_UP, 0, 3},    {1, 3, VK_RETURN, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + ": " + std::to_string(c.from) + " -> " + std::to_string(c.to));
    if (state().job.mode != c.mode) {
      // The old mode is read before setJobDefaults overwrites it, because modeStep needs it to
      // change the window over.
      const int old = state().job.mode;
      labels::setJobDefaults(state().job, c.mode, 0);
      labels::modeStep(old);
    }
    ASSERT_TRUE(labels::lineField(c.from));
    SetFocus(labels::lineField(c.from));
    key(c.vk, c.modifiers);
    EXPECT_EQ(focusedLineNumber(), c.to);
  }
  // These two checks rely on the last case having left the job in mode 1.
  EXPECT_FALSE(labels::lineField(4)) << "envelopes have no line 4";
  EXPECT_FALSE(labels::lineField(9));
}

TEST_F(LabelWindow, StatusFieldsAndTitle) {
  const HWND window = start();
  // A full path loses its folder and extension in the title, and a bare name stays as it is.
  for (const char* name : {"D:\\LABELS\\ADDR.LBJ", "ADDR"}) {
    std::strcpy(state().job_name, name);
    // The name was written straight into the state, so the status window is made to repaint; the
    // title is expected to be up to date after that paint.
    InvalidateRect(state().status, nullptr, TRUE);
    UpdateWindow(state().status);
    EXPECT_EQ(windowText(window), "Label Maker : ADDR") << name;
  }
}

TEST_F(LabelWindow, GeneratedNamesRunFrom1To99) {
  ASSERT_TRUE(start());
  // From 98 the next name takes 99, and the one after wraps to 1, not 0 or 100. The switch to mode
  // 1 then changes only the prefix and goes on with 2.
  state().name_counter = 98;
  labels::nextJobName();
  EXPECT_STREQ(state().job_name, "LABJOB99.lbj");
  labels::nextJobName();
  EXPECT_STREQ(state().job_name, "LABJOB1.lbj");
  labels::setJobDefaults(state().job, 1, 0);
  labels::nextJobName();
  EXPECT_STREQ(state().job_name, "ENVJOB2.lbj") << "one counter for both modes";
}

// Close with each answer to the save question, and the frame's question.
TEST_F(LabelWindow, SaveQuestion) {
  const HWND window = start();
  const std::string saved_path = dosPath(data_) + "\\KEPT.LBJ";
  // Fills only the edit field and leaves the job record alone, so Close and the frame's question
  // have to notice the unsaved text themselves.
  auto type = [&](const char* text) {
    SetWindowText(labels::lineField(0), text);
  };
  // Builds a script step that presses the button with this id in the box on screen.
  auto answerWith = [](UINT id) { return [id](HWND box) { SendMessage(box, WM_COMMAND, id, 0); }; };
  auto saveAsWith = [](const std::string& path) {
    // The path is captured by value because the step runs after saveAsWith has returned. 0x480 is
    // the name box of the file dialog.
    return [path](HWND d) {
      SetDlgItemText(d, 0x480, path.c_str());
      SendMessage(d, WM_COMMAND, IDOK, 0);
    };
  };

  // Nothing changed: no question, the window is minimised.
  modal() = ModalScript{};
  SendMessage(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(modal().seen.empty());
  EXPECT_TRUE(IsIconic(window));
  // An answer of 1 lets the frame close, and 0 stops it.
  EXPECT_EQ(_SENDAPP(0, AM_QUERYCLOSE, 0, 0), 1);

  // Cancel keeps the job.
  type("Ann");
  // A copy, since the job's name is compared with it again after Close has replaced it.
  const std::string name = state().job_name;
  modal() = ModalScript{{answerWith(IDCANCEL)}};
  SendMessage(window, WM_CLOSE, 0, 0);
  ASSERT_EQ(modal().seen.size(), 1u);
  // The fixed text before the name is 29 characters long; the rest of the message is left open.
  EXPECT_EQ(modal().seen[0].substr(0, 29 + name.size()), "Label Maker: Save Changes in " + name);
  EXPECT_EQ(windowText(labels::lineField(0)), "Ann");
  EXPECT_EQ(_SENDAPP(0, AM_QUERYCLOSE, 0, 0), 0) << "the frame asks too; Cancel refuses";

  // Yes, with Save As cancelled: the job stays, as after Cancel.
  modal() = ModalScript{{answerWith(IDYES), answerWith(IDCANCEL)}};
  // The job has never been saved, so Yes leads to Save As, and the second step cancels that
  // dialog.
  SendMessage(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(windowText(labels::lineField(0)), "Ann");
  modal() = ModalScript{{answerWith(IDYES), answerWith(IDCANCEL)}};
  EXPECT_EQ(_SENDAPP(0, AM_QUERYCLOSE, 0, 0), 0);

  // Yes with a write that fails: the error, the job kept, the old file untouched.
  std::ofstream(data_ + "/KEPT.LBJ") << "old";
  modal() = ModalScript{{answerWith(IDYES), saveAsWith(saved_path), answerWith(IDYES)}};
  // The failure is switched on only around this Close, so that the later save can write.
  w16_fail_write(1);
  SendMessage(window, WM_CLOSE, 0, 0);
  w16_fail_write(0);
  EXPECT_EQ(windowText(labels::lineField(0)), "Ann");
  // The three bytes are "old". A save that emptied the file before writing would leave 0 here.
  EXPECT_EQ(fileBytes(data_ + "/KEPT.LBJ").size(), 3u);
  bool write_error = false;
  // Every box shown is searched, so the check does not depend on where the error comes in the
  // sequence.
  for (const std::string& s : modal().seen) write_error = write_error || s.find("File Write Error") != std::string::npos;
  EXPECT_TRUE(write_error);
  EXPECT_FALSE(state().saved);

  // Yes with the file written: the job is reset and the file holds "Ann".
  modal() = ModalScript{{answerWith(IDYES), saveAsWith(saved_path), answerWith(IDYES)}};
  SendMessage(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(windowText(labels::lineField(0)), "");
  const std::vector<uint8_t> file = fileBytes(data_ + "/KEPT.LBJ");
  ASSERT_EQ(file.size(), 1643u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()) + 106 + 715), "Ann");
  EXPECT_NE(state().job_name, name) << "Close gives a new name";

  // No: reset without writing.
  type("Bo");
  modal() = ModalScript{{answerWith(IDNO)}};
  SendMessage(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(windowText(labels::lineField(0)), "");
  // The file still holds the earlier save, which shows that "Bo" was never written.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(fileBytes(data_ + "/KEPT.LBJ").data()) + 106 + 715), "Ann");
}

TEST_F(LabelWindow, OpenRefusesDamagedFilesAndKeepsTheJob) {
  ASSERT_TRUE(start());
  SetWindowText(labels::lineField(0), "typed");
  // The typed line goes into the record and then into the comparison copy, so Open sees no unsaved
  // change. Otherwise the save question would come first and take the only scripted step, which is
  // meant for the file dialog.
  labels::readJobLines();
  labels::takeCopy();
  labels::LabelJobRecord good;
  labels::setJobDefaults(good, 0, 0);
  std::strcpy(good.lines[0], "from file");
  std::vector<uint8_t> bytes = labels::fileBytes(good, "");
  // The version is stored low byte first: E8 03 is 0x03E8, or 1000.
  bytes[38] = 0xE8;  // version 1000
  bytes[39] = 0x03;
  std::ofstream(data_ + "/OLD.LBJ", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  const std::string path = dosPath(data_) + "\\OLD.LBJ";
  modal() = ModalScript{{[&](HWND d) {
    SetDlgItemText(d, 0x480, path.c_str());
    SendMessage(d, WM_COMMAND, IDOK, 0);
  }}};
  command(CMD_OPEN);
  // The file dialog and the error box, with no save question between them.
  ASSERT_EQ(modal().seen.size(), 2u);
  EXPECT_EQ(modal().seen[1], "Open File: File Error: This is not a Label Maker file|OK");
  EXPECT_EQ(windowText(labels::lineField(0)), "typed");
  EXPECT_STREQ(state().job.lines[0], "typed");

  // Only the low byte changes, giving 0x03E9, or 1001. The same file is now accepted, so the
  // version alone caused the refusal.
  bytes[38] = 0xE9;
  std::ofstream(data_ + "/OLD.LBJ", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  modal() = ModalScript{{[&](HWND d) {
    SetDlgItemText(d, 0x480, path.c_str());
    SendMessage(d, WM_COMMAND, IDOK, 0);
  }}};
  command(CMD_OPEN);
  EXPECT_EQ(windowText(labels::lineField(0)), "from file");
  EXPECT_TRUE(state().saved);
  // Compared without regard to case, as the name may come back in another case than the path
  // typed.
  EXPECT_EQ(lstrcmpi(state().job_name, path.c_str()), 0) << state().job_name;
  UpdateWindow(state().status);
  EXPECT_EQ(windowText(state().window), "Label Maker : OLD");
}

TEST_F(LabelWindow, SetDatabaseTakesTheTypeFromTheExtension) {
  ASSERT_TRUE(start());
  struct Case {
    const char* name;
    int type;
    int merge;
  } cases[] = {{"PEOPLE.KDF", 2, -2}, {"Address.ADF", -1, -1}, {"T.DBF", 0, 0}, {"T.CSV", 1, 1}, {"T.TXT", 2, -2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The content is no real database, so the type can come only from the extension.
    std::ofstream(data_ + "/" + c.name) << "x";
    const std::string path = dosPath(data_) + "\\" + c.name;
    modal() = ModalScript{};
    // From the second case on, the job already has a source and a question comes before the file
    // dialog. The extra step is added only then, so that each answer reaches its own box.
    if (state().job.hasSource()) modal().steps.push_back([](HWND box) { SendMessage(box, WM_COMMAND, IDYES, 0); });
    modal().steps.push_back([&](HWND d) {
      SetDlgItemText(d, 0x480, path.c_str());
      SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    command(CMD_SET_DATABASE);
    EXPECT_EQ(state().job.source_type, c.type);
    EXPECT_EQ(state().job.merge.type, c.merge);
    EXPECT_EQ(menuEnabled(CMD_INSERT_FIELD), true);
    EXPECT_EQ(menuEnabled(CMD_CRITERIA), c.type == 2);
  }
  // No keeps the source.
  modal() = ModalScript{{[](HWND box) { SendMessage(box, WM_COMMAND, IDNO, 0); }}};
  command(CMD_SET_DATABASE);
  // Only the question appears, no file dialog, and the type 2 left by T.TXT stays.
  EXPECT_EQ(modal().seen.size(), 1u);
  EXPECT_EQ(state().job.source_type, 2);
}

TEST_F(LabelWindow, InsertFieldIntoEmptyAndFullLines) {
  ASSERT_TRUE(start());
  const std::string table = dosPath(data_) + "\\people.dbf";
  const DBFIELDDEF fields[2] = {{"NAME", 'C', 20, 0}, {"CITY", 'C', 20, 0}};
  ASSERT_EQ(_DBCREAT(table.c_str(), 2, fields), DB_OK);
  std::strcpy(state().job.source, table.c_str());
  state().job.source_type = state().job.merge.type = 0;
  // The source was set by hand instead of through Set Database, so the menu state has to be
  // brought up to date here.
  labels::setMergeMenuState();
  // A line of 56 characters is full: the 7 characters of "{NAME} " do not fit, and the line must
  // stay whole rather than be cut.
  const std::string full(56, 'x');
  struct Case {
    std::string line;
    int caret;
    std::string after;
  } cases[] = {{"", 0, "{NAME} "}, {"ab", 1, "a{NAME} b"}, {full, 56, full}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const HWND field = labels::lineField(2);
    SetWindowText(field, c.line.c_str());
    SetFocus(field);
    // Equal start and end place the caret without selecting text, so the insertion replaces
    // nothing.
    SendMessage(field, EM_SETSEL, 0, MAKELONG(c.caret, c.caret));
    modal() = ModalScript{{[](HWND d) {
      EXPECT_EQ(SendDlgItemMessage(d, 100, LB_GETCOUNT, 0, 0), 2);
      SendDlgItemMessage(d, 100, LB_SETCURSEL, 0, 0);
      SendMessage(d, WM_COMMAND, IDOK, 0);
    }}};
    command(CMD_INSERT_FIELD);
    EXPECT_EQ(windowText(field), c.after);
    EXPECT_EQ(state().job.merge.fields, 0) << "the field list is let go";
    ASSERT_EQ(modal().seen.size(), 1u);
    EXPECT_NE(modal().seen[0].find("people.dbf"), std::string::npos) << modal().seen[0];
  }
}

TEST_F(LabelWindow, LabelLayoutDialogChecks) {
  ASSERT_TRUE(start());
  // Measure 1 is the US system, so the dialog's sizes are read as inches.
  _ITGETSYSINTL()->iMeasure = 1;
  // The order matters: the first case sets up the valid sheet, and the later ones change a few
  // fields of it. In the margin case, nine columns are wrong too, yet the margin message must win.
  // In the last case, 11.00069 x 1440 rounds to 15841, one twip more than 11 inches.
  struct Case {
    const char* what;
    std::map<int, std::string> fields;
    std::string box;  // the message shown, empty for none
    int focus;
  } cases[] = {
      {"a 30-up sheet", {{201, "10"}, {202, "3"}, {205, "2.625"}, {206, "1"}, {207, ".125"}, {208, "0"},
                         {204, ".1875"}, {203, ".5"}, {209, "0"}, {210, "0"}}, "", 0},
      {"nine columns", {{202, "9"}}, "Illegal layout specifications.", 205},
      {"rows 0", {{201, "0"}}, "Illegal layout specifications.", 201},
      {"text left past the width", {{202, "9"}, {210, "3"}}, "Left Label Margin Cannot Exceed Width", 210},
      {"page left of 15841 twips", {{202, "1"}, {204, "11.00069"}}, "Illegal layout specifications.", 204},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int focus = -1;
    modal() = ModalScript{{[&](HWND d) {
                             for (auto& [id, value] : c.fields) SetDlgItemText(d, id, value.c_str());
                             SendMessage(d, WM_COMMAND, IDOK, 0);
                             // A refused layout leaves the dialog open with the focus on the field
                             // at fault. The focus is read first, and then Cancel ends the dialog
                             // so that the command can return.
                             if (IsWindow(d)) {
                               focus = GetDlgCtrlID(GetFocus());
                               SendMessage(d, WM_COMMAND, IDCANCEL, 0);
                             }
                           }}};
    command(CMD_LAYOUT);
    if (c.box.empty()) {
      EXPECT_EQ(modal().seen.size(), 1u);
      EXPECT_EQ(state().job.columns, 3);
      // 2.625 x 1440 = 3780, and the page's left margin is .1875 x 1440 = 270.
      EXPECT_EQ(state().job.width, 3780);
      EXPECT_EQ(state().job.page_left, 270);
    } else {
      ASSERT_EQ(modal().seen.size(), 2u);
      EXPECT_NE(modal().seen[1].find(c.box), std::string::npos) << modal().seen[1];
      EXPECT_EQ(focus, c.focus);
      // The 3 comes from the first case; a refused 9 or a cancelled 1 must not reach the job.
      EXPECT_EQ(state().job.columns, 3) << "nothing changed";
    }
  }
}

}  // namespace
}  // namespace labels_test

// The New File dialog (templates listed and sorted, the preview, Save Default, Cancel
// restoring the job), the Character dialog, the strip's face box and its size box, which
// checks each keystroke, and the help topic of every dialog.
#include <cstring>
#include <fstream>
#include <functional>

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

std::string comboText(HWND dialog, int id) {
  char text[64] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

std::string comboEntry(HWND box, int k) {
  char entry[64] = {};
  SendMessage(box, CB_GETLBTEXT, WPARAM(k), reinterpret_cast<LPARAM>(entry));
  return entry;
}

// The Character dialog opens on the current line's font in the module's own layout, names
// its help topic, and on OK gives that line the chosen face and size; the strip follows.
TEST_F(LabelDialogs, CharacterDialogSetsTheCurrentLinesFont) {
  usePdfPrinter();
  ASSERT_TRUE(start());
  state().current_line = 3;
  const labels::LabelJobRecord before = state().job;
  std::string chosen;
  modal() = ModalScript{{[&](HWND d) {
    EXPECT_EQ(windowText(d), "Character");
    EXPECT_EQ(windowText(GetDlgItem(d, 1026)), "&Apply");
    EXPECT_EQ(windowText(GetDlgItem(d, 1038)), "&Help");
    EXPECT_EQ(comboText(d, 0x0470), before.fonts[3].lfFaceName);
    EXPECT_EQ(comboText(d, 0x0472), "10");
    EXPECT_EQ(_SENDAPP(0, AM_HELPCONTEXT, 4, 0), HELP_CHARACTER);
    click(d, 1038);
    EXPECT_TRUE(IsWindow(d)) << "Help leaves the dialog open";
    // Another face of the printer's list, and 14 points.
    const HWND faces = GetDlgItem(d, 0x0470);
    const int n = int(SendMessage(faces, CB_GETCOUNT, 0, 0));
    for (int k = 0; k < n && chosen.empty(); ++k)
      if (comboEntry(faces, k) != before.fonts[3].lfFaceName) {
        chosen = comboEntry(faces, k);
        SendMessage(faces, CB_SETCURSEL, WPARAM(k), 0);
        SendMessage(d, WM_COMMAND, 0x0470, MAKELONG(faces, CBN_SELCHANGE));
      }
    SetDlgItemText(d, 0x0472, "14");
    SendMessage(d, WM_COMMAND, IDOK, 0);
  }}};
  command(CMD_CHARACTER);
  ASSERT_FALSE(chosen.empty()) << "the printer offers more than one face";
  EXPECT_EQ(help_topics_, (std::vector<LPARAM>{HELP_CHARACTER}));
  EXPECT_EQ(_SENDAPP(0, AM_HELPCONTEXT, 4, 0), HELP_MODULE);
  const labels::LabelJobRecord& j = state().job;
  EXPECT_STREQ(j.fonts[3].lfFaceName, chosen.c_str());
  EXPECT_EQ(j.sizes[3], 14);
  for (int k : {0, 2, 4}) {
    EXPECT_STREQ(j.fonts[k].lfFaceName, before.fonts[k].lfFaceName) << k;
    EXPECT_EQ(j.sizes[k], before.sizes[k]) << k;
  }
  const HWND face_box = HWND(SendMessage(state().strip, WM_COMMAND, CMD_FACE_BOX, MAKELONG(0, STRIP_GETWINDOW)));
  const HWND size_box = HWND(SendMessage(state().strip, WM_COMMAND, CMD_SIZE_BOX, MAKELONG(0, STRIP_GETWINDOW)));
  EXPECT_EQ(windowText(face_box), chosen);
  EXPECT_EQ(windowText(size_box), "14");
}

// Cancel, and a choice the dialog refuses, leave the job exactly as it was.
TEST_F(LabelDialogs, CharacterDialogCancelledOrRefusedKeepsTheJob) {
  usePdfPrinter();
  ASSERT_TRUE(start());
  state().current_line = 1;
  struct Case {
    const char* what;
    const char* face;  // typed into the face box, or null
    const char* size;
    const char* message;  // the dialog's complaint at OK, or null for Cancel alone
  } cases[] = {
      {"cancelled", nullptr, "20", nullptr},
      {"size below 4", nullptr, "3", "Size must be between 4 and 127 points"},
      {"size above 127", nullptr, "128", "Size must be between 4 and 127 points"},
      {"a face the printer does not have", "No Such Face", "12", "There is no font with that name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::array<uint8_t, labels::kRecordBytes> before = labels::recordBytes(state().job);
    bool still_open = false;
    modal() = ModalScript{{[&](HWND d) {
      if (c.face) SetDlgItemText(d, 0x0470, c.face);
      SetDlgItemText(d, 0x0472, c.size);
      if (c.message) {
        SendMessage(d, WM_COMMAND, IDOK, 0);
        still_open = IsWindow(d);
      }
      SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    }}};
    command(CMD_CHARACTER);
    EXPECT_EQ(labels::recordBytes(state().job), before);
    if (c.message) {
      EXPECT_TRUE(still_open);
      ASSERT_EQ(modal().seen.size(), 2u);
      EXPECT_NE(modal().seen[1].find(c.message), std::string::npos) << modal().seen[1];
    } else {
      EXPECT_EQ(modal().seen.size(), 1u);
    }
    EXPECT_EQ(_SENDAPP(0, AM_HELPCONTEXT, 4, 0), HELP_MODULE);
  }
}

// The face box: dropped down it lists the printer's faces and keeps what it showed; a face
// chosen or typed becomes the current line's, with the printer's pitch and character set,
// or 0x12 and 0 for a face the printer does not have.
TEST_F(LabelDialogs, FaceBoxListsThePrintersFacesAndNamesTheLinesFace) {
  usePdfPrinter();
  ASSERT_TRUE(start());
  const HWND box = CreateWindow("combobox", "", WS_CHILD | CBS_DROPDOWN | WS_VSCROLL, 0, 0, 120, 200, frame_, HMENU(CMD_FACE_BOX),
                                0, nullptr);
  ASSERT_TRUE(box);
  auto notify = [&](WORD code) { SendMessage(state().window, WM_COMMAND, CMD_FACE_BOX, MAKELONG(box, code)); };
  state().current_line = 4;
  char printer_face[LF_FACESIZE] = {};
  _GETDEFAULTFACE(printer_, printer_face, 2, 16);
  ASSERT_TRUE(printer_face[0]);

  // Dropped down on a face the printer has: the list, that face selected.
  SetWindowText(box, printer_face);
  notify(CBN_DROPDOWN);
  const int faces = int(SendMessage(box, CB_GETCOUNT, 0, 0));
  ASSERT_GT(faces, 1);
  const LRESULT at = SendMessage(box, CB_GETCURSEL, 0, 0);
  ASSERT_NE(at, CB_ERR);
  EXPECT_EQ(comboEntry(box, int(at)), printer_face);
  // Dropped down again on a typed name that is not there: the list, the name kept.
  SetWindowText(box, "No Such Face");
  notify(CBN_DROPDOWN);
  EXPECT_EQ(SendMessage(box, CB_GETCOUNT, 0, 0), faces) << "filled anew, not added to";
  EXPECT_EQ(windowText(box), "No Such Face");

  struct Case {
    const char* what;
    std::function<void()> act;
    std::string face;
    bool printer_has_it;
  };
  const std::string other = comboEntry(box, at == 0 ? 1 : 0);
  const Case cases[] = {
      {"chosen from the list", [&] {
         SendMessage(box, CB_SETCURSEL, at == 0 ? 1 : 0, 0);
         notify(CBN_SELCHANGE);
       }, other, true},
      {"typed, the printer has it", [&] {
         SetWindowText(box, printer_face);
         notify(CBN_EDITCHANGE);
       }, printer_face, true},
      {"typed, the printer has not", [&] {
         SetWindowText(box, "No Such Face");
         notify(CBN_EDITCHANGE);
       }, "No Such Face", false},
      {"typed, longer than 28 characters", [&] {
         SetWindowText(box, "A Face Name Of Forty Characters Or So....");
         notify(CBN_EDITCHANGE);
       }, "A Face Name Of Forty Charact", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LOGFONT& f = state().job.fonts[4];
    f.lfPitchAndFamily = 0x31;
    f.lfCharSet = 2;
    c.act();
    EXPECT_STREQ(f.lfFaceName, c.face.c_str());
    BYTE pitch = 0, set = 0;
    EXPECT_EQ(bool(_PRINTERFACEEXIST(printer_, c.face.c_str(), &pitch, &set)), c.printer_has_it);
    if (!c.printer_has_it) {
      pitch = 0x12;
      set = 0;
    }
    EXPECT_EQ(f.lfPitchAndFamily, pitch);
    EXPECT_EQ(f.lfCharSet, set);
  }
  for (int k : {0, 3, 5}) EXPECT_STREQ(state().job.fonts[k].lfFaceName, printer_face) << "only the current line";
  DestroyWindow(box);
}

// Every dialog names its help topic while it is open (the frame asks for it with F1), and
// the dialogs with a Help button of the module's own send that topic; closed, the module's
// topic is back.
TEST_F(LabelDialogs, HelpTopicOfEachDialog) {
  usePdfPrinter();
  ASSERT_TRUE(start());
  const std::string csv = dosPath(data_) + "\\fields.csv";
  std::ofstream(data_ + "/fields.csv") << "a,b\n";
  const std::string database = dosPath(data_) + "\\PEOPLE.KDF";
  ASSERT_NO_FATAL_FAILURE(makeDatabase(database, {{"Smith", 40}}));
  auto source = [&](const std::string& path, int type) {
    return [&, path, type] {
      std::strcpy(state().job.source, path.c_str());
      state().job.source_type = int16_t(type);
      state().job.merge.type = int16_t(type == labels::kSourceDatabase ? -2 : type);
      labels::setMergeMenuState();
      SetWindowText(labels::lineField(0), "x");
    };
  };
  auto nothing = [] {};
  struct Case {
    const char* dialog;
    std::function<void()> setup;
    UINT command;
    DWORD topic;
    int help_button;  // 0: the dialog's Help belongs to the utility library
  } cases[] = {
      {"New File", nothing, CMD_NEW, HELP_NEW, IDC_NEW_HELP},
      {"Open", nothing, CMD_OPEN, HELP_OPEN, 0},
      {"Save As", nothing, CMD_SAVE_AS, HELP_SAVE_AS, 0},
      {"Delete", nothing, CMD_DELETE, HELP_DELETE, 0},
      {"Print from a file", source(csv, labels::kSourceText), CMD_PRINT, HELP_PRINT, 110},
      {"Print from a database", source(dosPath(data_) + "\\NONE.KDF", labels::kSourceDatabase), CMD_PRINT,
       HELP_PRINT, 110},
      {"Label Layout", nothing, CMD_LAYOUT, HELP_LABEL_LAYOUT, 211},
      {"Envelope Layout", [] {
         labels::setJobDefaults(state().job, 1, 0);
         labels::modeStep(0);
       }, CMD_LAYOUT, HELP_ENVELOPE_LAYOUT, 226},
      {"Character", nothing, CMD_CHARACTER, HELP_CHARACTER, 1038},
      {"Set Database", nothing, CMD_SET_DATABASE, HELP_SET_DATABASE, 0},
      {"Merge Field", source(csv, labels::kSourceText), CMD_INSERT_FIELD, HELP_MERGE_FIELD, 0},
      {"Criteria", source(database, labels::kSourceDatabase), CMD_CRITERIA, HELP_CRITERIA, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    labels::setJobDefaults(state().job, 0, printer_);
    labels::modeStep(state().job.mode);
    c.setup();
    labels::readJobLines();
    labels::takeCopy();  // nothing to save: New and Open ask no question
    help_topics_.clear();
    std::vector<LPARAM> topics;
    modal() = ModalScript{{[&](HWND d) {
      for (int kind : {3, 4, 5}) topics.push_back(_SENDAPP(0, AM_HELPCONTEXT, kind, 0));
      if (c.help_button) click(d, c.help_button);
      SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    }}};
    command(c.command);
    ASSERT_EQ(modal().seen.size(), 1u) << (modal().seen.empty() ? "no dialog" : modal().seen.back());
    EXPECT_EQ(topics, (std::vector<LPARAM>(3, LPARAM(c.topic))));
    EXPECT_EQ(help_topics_, c.help_button ? std::vector<LPARAM>{LPARAM(c.topic)} : std::vector<LPARAM>{});
    EXPECT_EQ(_SENDAPP(0, AM_HELPCONTEXT, 4, 0), HELP_MODULE);
  }
}

}  // namespace
}  // namespace labels_test

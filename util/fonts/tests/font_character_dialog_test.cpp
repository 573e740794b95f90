// The Character dialog on the common font dialog, answered through the host.
#include "testing/print_started_library.h"

#include <kvutil.h>
#include <w16/commdlg.h>
#include <w16/host.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

namespace {

// Carries the test's choice into the modal callback and what the callback saw back out. The flags
// start as true and the state as 99, values the tests do not expect, so a callback that did not
// run or a control it could not find fails the expectations.
struct Seen {
  bool strikeout_visible = true;
  bool colour_visible = true;
  UINT underline_state = 99;
  int end_with = IDOK;
};

int answer_font_dialog(HWND dialog, void* data) {
  auto* seen = static_cast<Seen*>(data);
  if (HWND strikeout = GetDlgItem(dialog, 0x0410)) seen->strikeout_visible = IsWindowVisible(strikeout);
  if (HWND colour = GetDlgItem(dialog, cmb4)) seen->colour_visible = IsWindowVisible(colour);
  seen->underline_state = IsDlgButtonChecked(dialog, chx2);
  // Ends the dialog as a button press would, with the button's id in wParam. The controls are read
  // before this, since they may be gone once the command is handled.
  SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(seen->end_with), 0);
  return 1;
}

class CharacterDialog : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    printer_ = CreateIC("KVPDF", "Kaveldor PDF Printer", "FILE:", nullptr);
    faces_ = _CREATEFACES(0, &count_);
    _ADDFACE(&faces_, &count_, "Arial", VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET);
    // The host is given the address of seen_, so TearDown withdraws the callback before the
    // fixture goes away.
    w16_host_on_modal(answer_font_dialog, &seen_);
  }
  void TearDown() override {
    w16_host_on_modal(nullptr, nullptr);
    _DESTROYFACES(faces_);
    if (printer_) DeleteDC(printer_);
    StartedLibrary::TearDown();
  }
  HDC printer_ = 0;
  HLOCAL faces_ = 0;
  int16_t count_ = 0;
  Seen seen_;
};

TEST_F(CharacterDialog, OkKeepsADefiniteFontAndHidesColourAndStrikeout) {
  FontSpec spec{0, 12, KV_STYLE_BOLD};
  CharStyle style{};
  _EXTRACTSTYLEBITS(spec.style, &style);
  ASSERT_TRUE(_DOCHRDLG(0, printer_, &style, &spec, &faces_, 4, 127, &count_));
  EXPECT_EQ(spec.face, 0);
  EXPECT_EQ(spec.size, 12);
  EXPECT_EQ(spec.style, KV_STYLE_BOLD);
  EXPECT_EQ(style.bold, 1);
  // Accepting a face that is already listed must not append it again, so the count stays at the
  // one face SetUp added.
  EXPECT_EQ(count_, 1);
  EXPECT_FALSE(seen_.strikeout_visible);
  EXPECT_FALSE(seen_.colour_visible);
}

TEST_F(CharacterDialog, MixedFacesStayMixedAndAMixedUnderlineIsTheThirdState) {
  FontSpec spec{KV_FACE_MIXED, 10, 0};
  // The 2 is the mixed underline, which a three-state check box reports as 2 as well.
  CharStyle style{0, 0, 0, 0, 2, 0};
  ASSERT_TRUE(_DOCHRDLG(0, printer_, &style, &spec, &faces_, 4, 127, &count_));
  EXPECT_EQ(spec.face, KV_FACE_MIXED);
  EXPECT_EQ(count_, 1);
  EXPECT_EQ(seen_.underline_state, 2u);
  EXPECT_EQ(style.underline, 2);  // left in the third state: still mixed
}

TEST_F(CharacterDialog, CancelChangesNothing) {
  // Set before the call, because the callback reads it while the dialog is still running.
  seen_.end_with = IDCANCEL;
  FontSpec spec{0, 12, 0};
  CharStyle style{};
  EXPECT_FALSE(_DOCHRDLG(0, printer_, &style, &spec, &faces_, 4, 127, &count_));
  EXPECT_EQ(spec.size, 12);
}

}  // namespace

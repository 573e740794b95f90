// The Character dialog: the common font dialog on the printer's fonts, with a hook that
// hides the colour and strikeout controls and shows a mixed underline as a third state.
#include <kvutil.h>
#include <w16/windows.h>
#include <w16/commdlg.h>

#include "core/library_state.h"

#include <module_protocol.h>

#include <cstdlib>
#include <cstring>

namespace {

// Control ids of the common font dialog.
constexpr int kStrikeout = 0x0410;  // chx1
constexpr int kUnderline = chx2;
constexpr int kEffectsGroup = 0x0430;  // grp1
constexpr int kColourList = cmb4;
constexpr int kColourLabel = stc5;
constexpr int kHelpButton = psh3;

// State shared by _DOCHRDLG and the hook CHRDLGPROC. There is one instance, so the code serves one
// Character dialog at a time.
struct CharacterDialog {
  bool underline_mixed = false;
  int underline_state = 0;  // the box's state when the dialog ended
};
CharacterDialog g_dialog;

// The resolution is asked for once and kept. If there is no context or the answer is not positive,
// 96 stands in, so the later division by it cannot be by zero.
int display_pixels_per_inch() {
  static int ppi = 0;
  if (ppi == 0) {
    const HDC display = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    ppi = display ? GetDeviceCaps(display, LOGPIXELSY) : 96;
    if (display) DeleteDC(display);
    if (ppi <= 0) ppi = 96;
  }
  return ppi;
}

void hide(HWND dialog, int id) {
  if (HWND control = GetDlgItem(dialog, id)) ShowWindow(control, SW_HIDE);
}

}  // namespace

extern "C" {

W16EXPORT UINT CHRDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      CENTERDLG(dialog);
      hide(dialog, kColourList);
      hide(dialog, kColourLabel);
      hide(dialog, kEffectsGroup);
      hide(dialog, kStrikeout);
      // The low four bits of a button's style hold its type. They are replaced so that the box
      // gains a third state, and state 2 is then shown as the start.
      if (g_dialog.underline_mixed) {
        const HWND box = GetDlgItem(dialog, kUnderline);
        SetWindowLong(box, GWL_STYLE, (GetWindowLong(box, GWL_STYLE) & ~0x0FL) | BS_AUTO3STATE);
        CheckDlgButton(dialog, kUnderline, 2);
      }
      // For a plain underline the 0 only means that no click was seen yet. _DOCHRDLG then also
      // looks at lfUnderline.
      g_dialog.underline_state = g_dialog.underline_mixed ? 2 : 0;
      return TRUE;
    case WM_COMMAND:
      if (wParam == kHelpButton) {
        if (kvutil::g_library.frame_window) SendMessage(kvutil::g_library.frame_window, FM_HELP, 1, -1);
        return TRUE;
      }
      // The box is read while the dialog still exists. Returning FALSE lets the common dialog
      // handle the same click or OK itself.
      if (wParam == IDOK || wParam == kUnderline) {
        g_dialog.underline_state = static_cast<int>(IsDlgButtonChecked(dialog, kUnderline));
      }
      return FALSE;
    default:
      return FALSE;
  }
}

W16EXPORT BOOL _DOCHRDLG(HWND owner, HDC printer, CharStyle* style, FontSpec* spec, HLOCAL* faces,
                         int smallest, int largest, int16_t* face_count) {
  if (!style || !spec || !faces || !face_count) return FALSE;
  const int ppi = display_pixels_per_inch();
  const bool face_selection = spec->face != KV_FACE_MIXED;
  const bool size_selection = spec->size != KV_SIZE_MIXED;
  // The dialog has one style list for bold and italic together, so a mixed value in either one
  // drops the whole style selection.
  const bool style_selection = style->bold != 2 && style->italic != 2;

  LOGFONT font{};
  if (face_selection) {
    // The word packs pitch and family in its low byte and the character set in its high byte:
    // 0x0252 gives 0x52 and 2.
    const WORD bytes = _GETFACE(*faces, *face_count, spec->face, font.lfFaceName);
    font.lfPitchAndFamily = static_cast<BYTE>(bytes & 0xFF);
    font.lfCharSet = static_cast<BYTE>(bytes >> 8);
  }
  if (style_selection) {
    font.lfWeight = style->bold == 1 ? 700 : 400;
    font.lfItalic = style->italic == 1 ? 1 : 0;
  }
  font.lfUnderline = style->underline == 1 ? 1 : 0;
  // A negative height asks for character height without internal leading. At 96 pixels per inch,
  // 12 points give -16.
  if (size_selection) font.lfHeight = static_cast<int16_t>(-MulDiv(spec->size, ppi, 72));

  CHOOSEFONT choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = owner;
  choose.hDC = printer;
  choose.lpLogFont = &font;
  choose.Flags = CF_PRINTERFONTS | CF_SHOWHELP | CF_ENABLEHOOK | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS |
                 CF_LIMITSIZE;
  if (!face_selection) choose.Flags |= CF_NOFACESEL;
  if (!size_selection) choose.Flags |= CF_NOSIZESEL;
  if (!style_selection) choose.Flags |= CF_NOSTYLESEL;
  choose.lpfnHook = CHRDLGPROC;
  choose.nSizeMin = static_cast<int16_t>(smallest);
  choose.nSizeMax = static_cast<int16_t>(largest);
  // This must come before ChooseFont, because the hook reads the state as soon as WM_INITDIALOG
  // arrives.
  g_dialog = CharacterDialog{};
  g_dialog.underline_mixed = style->underline == 2;
  // On cancel or failure the caller's style, spec and face table are left untouched.
  if (!ChooseFont(&choose)) return FALSE;

  // A mixed underline stays mixed while the box is left in its third state.
  if (g_dialog.underline_state != 2) {
    style->underline = g_dialog.underline_state == 1 || (!g_dialog.underline_mixed && font.lfUnderline) ? 1 : 0;
  }
  if (style_selection) {
    // A semibold weight of 600 already counts as bold, though only 700 is ever passed in for it.
    style->bold = font.lfWeight >= 600 ? 1 : 0;
    style->italic = font.lfItalic ? 1 : 0;
  }
  spec->style = _COMBINESTYLEBITS(style);
  if (face_selection && font.lfFaceName[0]) {
    // A face already in the table yields its old index; a new one is added, which is why the table
    // and count go in by address.
    spec->face = static_cast<BYTE>(_ADDFACE(faces, face_count, font.lfFaceName, font.lfPitchAndFamily, font.lfCharSet));
  }
  if (size_selection && font.lfHeight != 0) {
    // The reverse of the conversion above: a height of 16 at 96 pixels per inch gives 12 points.
    spec->size = static_cast<BYTE>(MulDiv(std::abs(font.lfHeight), 72, ppi));
  }
  return TRUE;
}

}  // extern "C"

// The Font dialog: faces and sizes of the screen or of the DC in the record, the styles
// and effects, the caller's template and hook, and the LOGFONT in display units.
#include <w16/commdlg.h>
#include <w16/windows.h>

#include "user/dialog_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

// Runs the modal font chooser for a CHOOSEFONT record and writes the result back into it.
// ChooseFont checks the record, gathers faces through enumerate, pushes a FontDialog on g_open and
// starts font_proc, which serves the entry at the back of that stack. init_dialog fills the
// controls; changes of face, style, size or effects go through read_choice to refresh the sample,
// and OK uses the same read_choice to fill the record. The faces have to be gathered before the
// dialog starts, since its lists are built from them.
DWORD commdlg_set_error(DWORD error);

namespace {

// One selectable face; names are unique in the list without regard to case. points stays empty for
// a face that is not raster, and fill_sizes then offers kSizes.
struct Face {
  std::string name;
  int type;  // RASTER_FONTTYPE, TRUETYPE_FONTTYPE, DEVICE_FONTTYPE or 0
  BYTE charset, pitch_family;
  bool printer;
  std::vector<int> points;  // a raster face's sizes
};

struct FontDialog {
  CHOOSEFONT* cf;
  std::vector<Face> faces;
  int logpixels_y = 96;  // the display's, in which the LOGFONT's height is given
  int printer_logpixels_y = 0;
};

// Innermost dialog last, so that a chooser opened while another runs gets its own state.
std::vector<FontDialog*> g_open;

constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// The index is a code: 2 stands for bold and 1 for italic, so 3 is both. init_dialog and
// read_choice depend on this order.
constexpr const char* kStyles[] = {"Regular", "Italic", "Bold", "Bold Italic"};

struct NamedColor {
  const char* name;
  COLORREF color;
};
constexpr NamedColor kColors[] = {
    {"Black", RGB(0, 0, 0)},        {"Maroon", RGB(128, 0, 0)},   {"Green", RGB(0, 128, 0)},
    {"Olive", RGB(128, 128, 0)},    {"Navy", RGB(0, 0, 128)},     {"Purple", RGB(128, 0, 128)},
    {"Teal", RGB(0, 128, 128)},     {"Gray", RGB(128, 128, 128)}, {"Silver", RGB(192, 192, 192)},
    {"Red", RGB(255, 0, 0)},        {"Lime", RGB(0, 255, 0)},     {"Yellow", RGB(255, 255, 0)},
    {"Blue", RGB(0, 0, 255)},       {"Fuchsia", RGB(255, 0, 255)}, {"Aqua", RGB(0, 255, 255)},
    {"White", RGB(255, 255, 255)},
};

struct Collect {
  std::vector<Face>* faces;
  bool printer;
  int logpixels;
  DWORD flags;
};

// Keeps a face only if it passes the filter flags the caller set. Every path returns 1, because a
// zero would stop EnumFonts early.
int collect_face(const LOGFONT* lf, const TEXTMETRIC*, int type, LPARAM data) {
  auto* c = reinterpret_cast<Collect*>(data);
  if ((c->flags & CF_TTONLY) && type != TRUETYPE_FONTTYPE) return 1;
  if ((c->flags & CF_SCALABLEONLY) && type == RASTER_FONTTYPE) return 1;
  if ((c->flags & CF_FIXEDPITCHONLY) && (lf->lfPitchAndFamily & 3) != FIXED_PITCH) return 1;
  if ((c->flags & CF_NOVECTORFONTS) && type == 0) return 1;
  if ((c->flags & CF_ANSIONLY) && lf->lfCharSet != ANSI_CHARSET) return 1;
  // The first face of a name wins. ChooseFont lists the printer before the screen, so a face found
  // on both keeps its printer mark and OK reports it as a printer font.
  for (const Face& f : *c->faces)
    if (strcasecmp(f.name.c_str(), lf->lfFaceName) == 0) return 1;
  c->faces->push_back({lf->lfFaceName, type, lf->lfCharSet, lf->lfPitchAndFamily, c->printer, {}});
  return 1;
}

// Turns a raster size into points from the character height, which leaves out the internal
// leading. With a tmHeight of 16, a leading of 3 and 96 pixels per inch, 13 * 72 / 96 is 9.75,
// which MulDiv rounds to 10.
int collect_size(const LOGFONT* lf, const TEXTMETRIC* tm, int, LPARAM data) {
  auto* c = reinterpret_cast<Collect*>(data);
  int pt = MulDiv(tm->tmHeight - tm->tmInternalLeading, 72, c->logpixels);
  auto& pts = c->faces->back().points;
  if (pt > 0 && std::find(pts.begin(), pts.end(), pt) == pts.end()) pts.push_back(pt);
  (void)lf;
  return 1;
}

void enumerate(FontDialog& fd, HDC dc, bool printer) {
  Collect c{&fd.faces, printer, GetDeviceCaps(dc, LOGPIXELSY), fd.cf->Flags};
  size_t first = fd.faces.size();
  EnumFonts(dc, nullptr, collect_face, LPARAM(&c));
  for (size_t i = first; i < fd.faces.size(); ++i) {
    if (fd.faces[i].type != RASTER_FONTTYPE) continue;
    // collect_size writes to the last face of its vector, so the face is handed over as a list of
    // one and its points are copied back.
    std::vector<Face> one{fd.faces[i]};
    Collect sizes{&one, printer, c.logpixels, 0};
    EnumFonts(dc, fd.faces[i].name.c_str(), collect_size, LPARAM(&sizes));
    std::sort(one[0].points.begin(), one[0].points.end());
    fd.faces[i].points = one[0].points;
  }
}

// The result points into fd.faces and holds only while that vector does not grow.
const Face* find_face(const FontDialog& fd, const std::string& name) {
  for (const Face& f : fd.faces)
    if (strcasecmp(f.name.c_str(), name.c_str()) == 0) return &f;
  return nullptr;
}

std::string item_text(HWND dialog, int id) {
  char buf[64] = {};
  GetDlgItemText(dialog, id, buf, sizeof buf);
  return buf;
}

void fill_sizes(HWND dialog, FontDialog& fd, const std::string& face) {
  // CB_RESETCONTENT clears the edit field too, so the user's size is saved here and put back at
  // the end, even if the new face does not list it.
  std::string keep = item_text(dialog, cmb3);
  SendDlgItemMessage(dialog, cmb3, CB_RESETCONTENT, 0, 0);
  const Face* f = find_face(fd, face);
  std::vector<int> sizes = f && !f->points.empty() ? f->points : std::vector<int>(std::begin(kSizes), std::end(kSizes));
  CHOOSEFONT& cf = *fd.cf;
  for (int s : sizes) {
    if ((cf.Flags & CF_LIMITSIZE) && (s < cf.nSizeMin || s > cf.nSizeMax)) continue;
    SendDlgItemMessage(dialog, cmb3, CB_ADDSTRING, 0, LPARAM(std::to_string(s).c_str()));
  }
  SetDlgItemText(dialog, cmb3, keep.c_str());
}

// The dialog's choice as a LOGFONT; false (after a message) when the choice does not hold.
bool read_choice(HWND dialog, FontDialog& fd, LOGFONT& lf, int& points, bool quiet) {
  CHOOSEFONT& cf = *fd.cf;
  std::string face = item_text(dialog, cmb1);
  const Face* f = find_face(fd, face);
  if (!f && (cf.Flags & CF_FORCEFONTEXIST)) {
    if (!quiet)
      MessageBox(dialog, "There is no font with that name.\nChoose a font from the list of fonts.", "Font",
                 MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  std::string size = item_text(dialog, cmb3);
  char* end = nullptr;
  long pt = std::strtol(size.c_str(), &end, 10);
  // The whole text must be a number from 1 to 999: "12" passes, while "12pt" and "10.5" stop
  // strtol before the end and fail.
  bool number = !size.empty() && end && *end == 0 && pt > 0 && pt < 1000;
  bool inside = !(cf.Flags & CF_LIMITSIZE) || (pt >= cf.nSizeMin && pt <= cf.nSizeMax);
  if (!number || !inside) {
    if (!quiet) {
      char text[96];
      if (cf.Flags & CF_LIMITSIZE)
        std::snprintf(text, sizeof text, "Size must be between %d and %d points.", cf.nSizeMin, cf.nSizeMax);
      else
        std::snprintf(text, sizeof text, "Size must be a number.");
      MessageBox(dialog, text, "Font", MB_OK | MB_ICONEXCLAMATION);
    }
    return false;
  }
  points = int(pt);
  LRESULT style = SendDlgItemMessage(dialog, cmb2, CB_GETCURSEL, 0, 0);
  if (style < 0) style = 0;
  lf = LOGFONT{};
  // A negative height asks for the character height without internal leading, the same measure
  // collect_size uses. 12 points at 96 pixels per inch give 12 * 96 / 72 = 16, stored as -16.
  lf.lfHeight = int16_t(-MulDiv(points, fd.logpixels_y, 72));
  lf.lfWeight = int16_t(style >= 2 ? FW_BOLD : FW_NORMAL);
  lf.lfItalic = BYTE(style == 1 || style == 3);
  if (cf.Flags & CF_EFFECTS) {
    lf.lfUnderline = BYTE(IsDlgButtonChecked(dialog, chx2) ? 1 : 0);
    lf.lfStrikeOut = BYTE(IsDlgButtonChecked(dialog, chx1) ? 1 : 0);
  }
  lf.lfCharSet = f ? f->charset : ANSI_CHARSET;
  lf.lfPitchAndFamily = f ? f->pitch_family : BYTE(DEFAULT_PITCH);
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  // lf was zeroed above, so copying at most LF_FACESIZE - 1 characters leaves the name terminated;
  // a longer one is cut.
  std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return true;
}

HFONT g_sample_font = 0;

// Reads the choice quietly, because a half-typed size is normal while editing; the previous sample
// then stays.
void show_sample(HWND dialog, FontDialog& fd) {
  LOGFONT lf;
  int pt;
  if (!read_choice(dialog, fd, lf, pt, true)) return;
  HFONT font = CreateFontIndirect(&lf);
  // The control gets the new font before the old one is deleted, so that it is not left with a
  // deleted handle.
  SendDlgItemMessage(dialog, stc5, WM_SETFONT, WPARAM(font), TRUE);
  if (g_sample_font) DeleteObject(g_sample_font);
  g_sample_font = font;
}

UINT call_hook(FontDialog& fd, HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!(fd.cf->Flags & CF_ENABLEHOOK) || !fd.cf->lpfnHook) return 0;
  return fd.cf->lpfnHook(dialog, msg, wParam, lParam);
}

// The order matters: the sizes depend on the face, and the size text is set only after fill_sizes
// has rebuilt that list.
void init_dialog(HWND dialog, FontDialog& fd) {
  CHOOSEFONT& cf = *fd.cf;
  for (const Face& f : fd.faces) SendDlgItemMessage(dialog, cmb1, CB_ADDSTRING, 0, LPARAM(f.name.c_str()));
  for (const char* s : kStyles) SendDlgItemMessage(dialog, cmb2, CB_ADDSTRING, 0, LPARAM(s));
  for (const NamedColor& c : kColors) {
    // The returned index is used instead of the position in kColors, so the colour stays with its
    // name even in a template whose combo box sorts. A colour outside the table leaves nothing
    // selected.
    LRESULT i = SendDlgItemMessage(dialog, cmb4, CB_ADDSTRING, 0, LPARAM(c.name));
    SendDlgItemMessage(dialog, cmb4, CB_SETITEMDATA, WPARAM(i), LPARAM(c.color));
    if ((cf.Flags & CF_EFFECTS) && c.color == cf.rgbColors) SendDlgItemMessage(dialog, cmb4, CB_SETCURSEL, WPARAM(i), 0);
  }
  if (!(cf.Flags & CF_EFFECTS))
    for (int id : {chx1, chx2, cmb4}) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
  if (!(cf.Flags & CF_SHOWHELP)) ShowWindow(GetDlgItem(dialog, pshHelp), SW_HIDE);
  if (!(cf.Flags & CF_APPLY)) ShowWindow(GetDlgItem(dialog, psh3), SW_HIDE);
  std::string face;
  int style = 0, points = 0;
  if ((cf.Flags & CF_INITTOLOGFONTSTRUCT) && cf.lpLogFont) {
    const LOGFONT& lf = *cf.lpLogFont;
    // One byte longer than lfFaceName, so the name ends even if the caller filled the whole field.
    char name[LF_FACESIZE + 1] = {};
    std::memcpy(name, lf.lfFaceName, LF_FACESIZE);
    face = name;
    style = (lf.lfWeight >= FW_BOLD ? 2 : 0) + (lf.lfItalic ? 1 : 0);
    // The sign is dropped: -16 and 16 both give 12 points at 96 pixels per inch. A zero height
    // leaves points at 0 and no size is proposed.
    int h = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    if (h) points = MulDiv(h, 72, fd.logpixels_y);
    CheckDlgButton(dialog, chx1, lf.lfStrikeOut ? 1 : 0);
    CheckDlgButton(dialog, chx2, lf.lfUnderline ? 1 : 0);
  }
  if (!(cf.Flags & CF_NOFACESEL) && !face.empty()) {
    if (SendDlgItemMessage(dialog, cmb1, CB_SELECTSTRING, WPARAM(-1), LPARAM(face.c_str())) < 0)
      SetDlgItemText(dialog, cmb1, face.c_str());
  }
  fill_sizes(dialog, fd, face);
  if (!(cf.Flags & CF_NOSTYLESEL)) SendDlgItemMessage(dialog, cmb2, CB_SETCURSEL, WPARAM(style), 0);
  if (!(cf.Flags & CF_NOSIZESEL) && points > 0) SetDlgItemText(dialog, cmb3, std::to_string(points).c_str());
  show_sample(dialog, fd);
}

BOOL font_proc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (g_open.empty()) return FALSE;
  FontDialog& fd = *g_open.back();
  CHOOSEFONT& cf = *fd.cf;
  if (msg == WM_INITDIALOG) {
    init_dialog(dialog, fd);
    // The hook runs after the controls are filled, so it can change them, and gets the record in
    // lParam. Its answer then becomes the result of WM_INITDIALOG.
    UINT r = call_hook(fd, dialog, msg, wParam, LPARAM(&cf));
    return (cf.Flags & CF_ENABLEHOOK) && cf.lpfnHook ? BOOL(r) : TRUE;
  }
  // A nonzero answer ends the handling here. For WM_CTLCOLOR the value itself is passed on, since
  // it is a brush handle.
  if (UINT r = call_hook(fd, dialog, msg, wParam, lParam)) return msg == WM_CTLCOLOR ? BOOL(r) : TRUE;
  if (msg == WM_CHOOSEFONT_GETLOGFONT) {
    LOGFONT lf;
    int pt;
    // The sender's LOGFONT is left alone while the choice is not valid.
    if (lParam && read_choice(dialog, fd, lf, pt, true)) *reinterpret_cast<LOGFONT*>(lParam) = lf;
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  WORD code = HIWORD(lParam);
  switch (wParam) {
    case IDOK: {
      LOGFONT lf;
      int pt;
      if (!read_choice(dialog, fd, lf, pt, false)) return TRUE;
      if (cf.lpLogFont) *cf.lpLogFont = lf;
      // Tenths of a point: 12 points are stored as 120.
      cf.iPointSize = int16_t(pt * 10);
      const Face* f = find_face(fd, lf.lfFaceName);
      cf.nFontType = UINT((lf.lfWeight >= FW_BOLD ? BOLD_FONTTYPE : REGULAR_FONTTYPE) |
                          (lf.lfItalic ? ITALIC_FONTTYPE : 0) |
                          (f && f->printer ? PRINTER_FONTTYPE : SCREEN_FONTTYPE));
      if (cf.Flags & CF_EFFECTS) {
        LRESULT i = SendDlgItemMessage(dialog, cmb4, CB_GETCURSEL, 0, 0);
        // With nothing selected the caller's rgbColors stays as it was, which preserves a colour
        // outside kColors.
        if (i >= 0) cf.rgbColors = COLORREF(SendDlgItemMessage(dialog, cmb4, CB_GETITEMDATA, WPARAM(i), 0));
      }
      EndDialog(dialog, IDOK);
      return TRUE;
    }
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    case pshHelp:
      if (cf.hwndOwner) SendMessage(cf.hwndOwner, RegisterWindowMessage(HELPMSGSTRING), WPARAM(dialog), LPARAM(&cf));
      return TRUE;
    case cmb1:
      if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) {
        LRESULT i = SendDlgItemMessage(dialog, cmb1, CB_GETCURSEL, 0, 0);
        char name[LF_FACESIZE + 1] = {};
        if (code == CBN_SELCHANGE && i >= 0) SendDlgItemMessage(dialog, cmb1, CB_GETLBTEXT, WPARAM(i), LPARAM(name));
        else GetDlgItemText(dialog, cmb1, name, sizeof name);
        fill_sizes(dialog, fd, name);
        show_sample(dialog, fd);
      }
      return TRUE;
    case cmb2:
    case cmb3:
    case chx1:
    case chx2:
      show_sample(dialog, fd);
      return TRUE;
    default: return FALSE;
  }
}

// Positions are in dialog units. Each label with a mnemonic stands directly before its control,
// because the dialog manager passes the key on to the next control that takes the focus.
w16::user::DialogTemplate own_template() {
  w16::user::DialogTemplate t;
  t.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.x = 13;
  t.y = 54;
  t.cx = 264;
  t.cy = 147;
  t.caption = "Font";
  t.add_item("STATIC", -1, SS_LEFT, 6, 3, 40, 9, "&Font:");
  t.add_item("COMBOBOX", cmb1, CBS_SIMPLE | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 6, 13, 94, 54, "");
  t.add_item("STATIC", -1, SS_LEFT, 108, 3, 44, 9, "Font St&yle:");
  t.add_item("COMBOBOX", cmb2, CBS_SIMPLE | WS_VSCROLL | WS_TABSTOP, 108, 13, 64, 54, "");
  t.add_item("STATIC", -1, SS_LEFT, 179, 3, 30, 9, "&Size:");
  t.add_item("COMBOBOX", cmb3, CBS_SIMPLE | WS_VSCROLL | WS_TABSTOP, 179, 13, 32, 54, "");
  t.add_item("BUTTON", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 218, 6, 40, 14, "OK");
  t.add_item("BUTTON", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 218, 23, 40, 14, "Cancel");
  t.add_item("BUTTON", psh3, BS_PUSHBUTTON | WS_TABSTOP, 218, 40, 40, 14, "&Apply");
  t.add_item("BUTTON", pshHelp, BS_PUSHBUTTON | WS_TABSTOP, 218, 57, 40, 14, "&Help");
  t.add_item("BUTTON", -1, BS_GROUPBOX, 6, 72, 84, 64, "Effects");
  t.add_item("BUTTON", chx1, BS_AUTOCHECKBOX | WS_TABSTOP, 10, 82, 49, 10, "Stri&keout");
  t.add_item("BUTTON", chx2, BS_AUTOCHECKBOX, 10, 94, 51, 10, "&Underline");
  t.add_item("STATIC", -1, SS_LEFT, 10, 106, 30, 9, "&Color:");
  t.add_item("COMBOBOX", cmb4, CBS_DROPDOWNLIST | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 10, 116, 74, 100, "");
  t.add_item("BUTTON", -1, BS_GROUPBOX, 98, 72, 160, 49, "Sample");
  t.add_item("STATIC", stc5, SS_CENTER, 104, 81, 149, 37, "AaBbYyZz");
  return t;
}

}  // namespace

BOOL ChooseFont(CHOOSEFONT* cf) {
  if (!cf) return commdlg_set_error(CDERR_INITIALIZATION), FALSE;
  if (cf->lStructSize != sizeof(CHOOSEFONT)) return commdlg_set_error(CDERR_STRUCTSIZE), FALSE;
  if ((cf->Flags & CF_ENABLEHOOK) && !cf->lpfnHook) return commdlg_set_error(CDERR_NOHOOK), FALSE;
  if ((cf->Flags & CF_LIMITSIZE) && cf->nSizeMax < cf->nSizeMin)
    return commdlg_set_error(CFERR_MAXLESSTHANMIN), FALSE;
  commdlg_set_error(0);
  FontDialog fd{cf, {}};
  HDC screen = GetDC(0);
  fd.logpixels_y = GetDeviceCaps(screen, LOGPIXELSY);
  if ((cf->Flags & CF_PRINTERFONTS) && !GetDeviceCaps(cf->hDC, LOGPIXELSY)) {
    ReleaseDC(0, screen);
    return commdlg_set_error(CDERR_INITIALIZATION), FALSE;  // no printer DC in the record
  }
  // Printer first, since collect_face keeps the first face of a name. With neither flag set the
  // screen's faces are used.
  if (cf->Flags & CF_PRINTERFONTS) enumerate(fd, cf->hDC, true);
  if ((cf->Flags & CF_SCREENFONTS) || !(cf->Flags & CF_BOTH)) enumerate(fd, screen, false);
  ReleaseDC(0, screen);
  if (fd.faces.empty()) return commdlg_set_error(CFERR_NOFONTS), FALSE;
  // fd is a local, so the pointer has to be popped on every way out below.
  g_open.push_back(&fd);
  int r;
  if (cf->Flags & CF_ENABLETEMPLATE) {
    if (!cf->hInstance) {
      g_open.pop_back();
      return commdlg_set_error(CDERR_NOHINSTANCE), FALSE;
    }
    r = DialogBoxParam(cf->hInstance, cf->lpTemplateName, cf->hwndOwner, font_proc, LPARAM(cf));
    if (r == -1) commdlg_set_error(CDERR_FINDRESFAILURE);
  } else {
    HWND dialog = w16::user::create_dialog(0, own_template(), cf->hwndOwner, font_proc, LPARAM(cf));
    r = dialog ? w16::user::run_modal_dialog(dialog, cf->hwndOwner) : -1;
    if (r == -1) commdlg_set_error(CDERR_DIALOGFAILURE);
  }
  g_open.pop_back();
  // Deleted once no dialog is open, when no sample control uses it any more.
  if (g_sample_font && g_open.empty()) {
    DeleteObject(g_sample_font);
    g_sample_font = 0;
  }
  return r == IDOK;
}

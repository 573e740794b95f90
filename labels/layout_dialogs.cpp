// The Label Layout and Envelope Layout dialogs, the Character dialog of the current line,
// and the strip's face and size boxes.
#include <kvutil.h>
#include <module_protocol.h>
#include <w16/commdlg.h>
#include <w16/windows.h>

#include <algorithm>
#include <cstring>

#include "label_exports.h"
#include "label_ids.h"
#include "label_module.h"

namespace labels {
namespace {

// The layout fields of the record, rows to text top margin, in the dialog's working copy.
struct LayoutCopy {
  // WM_INITDIALOG fills this by position, so the order here and there must agree. Rows and columns
  // are counts, the others lengths in twips.
  int16_t rows, columns, page_left, page_top, width, height, gap_x, gap_y, text_left, text_top;
};
// Input is collected here and reaches the job only after every check in labelLayoutOk has passed.
LayoutCopy g_work{};

// A nonzero iMeasure gives unit 1 with four decimals, zero gives unit 2 with two. Reading and
// showing must use the same unit.
int unit() { return _ITGETSYSINTL()->iMeasure != 0 ? 1 : 2; }
int decimals() { return unit() == 1 ? 4 : 2; }

void showLength(HWND dialog, int control, int twips) { _SETDLGITEMLOGICAL(dialog, control, twips, decimals(), unit()); }

// Writes to out only on success. On failure the focus goes to the control and the caller must
// stop, leaving the dialog open.
bool readLength(HWND dialog, int control, int16_t& out) {
  int twips = out;
  if (!_GETDLGITEMLOGICAL(state().caption, dialog, control, &twips, 4, unit(), 0, 0, kMaxLength)) {
    SetFocus(GetDlgItem(dialog, control));
    return false;
  }
  out = static_cast<int16_t>(twips);
  return true;
}

// Always returns false, so a check can report, place the focus and fail in one statement. The
// message's owner is separate from the dialog whose control gets the focus.
bool refuse(HWND owner, HWND dialog, UINT message_id, int focus) {
  _PRINTERROR(owner, state().module_instance, state().caption, message_id, MB_ICONEXCLAMATION);
  SetFocus(GetDlgItem(dialog, focus));
  return false;
}

// Reads and checks in steps and stops at the first failure, with the focus on the field to
// correct. The job record is unchanged until the last check is passed.
bool labelLayoutOk(HWND dialog) {
  LayoutCopy& w = g_work;
  for (auto [control, field] : {std::pair{201, &w.rows}, std::pair{202, &w.columns}}) {
    BOOL translated = FALSE;
    const UINT value = GetDlgItemInt(dialog, control, &translated, FALSE);
    // A count above 32767 wouldn't fit the 16-bit field, so it becomes 0 and the next test refuses
    // it, as it would for 40000. Text that can't be read as a number leaves the copy's value.
    if (translated) *field = value > 32767 ? 0 : static_cast<int16_t>(value);
    if (*field < 1) return refuse(dialog, dialog, IDS_ILLEGAL_LAYOUT, control);
  }
  if (!readLength(dialog, 205, w.width) || !readLength(dialog, 206, w.height) || !readLength(dialog, 204, w.page_left) ||
      !readLength(dialog, 203, w.page_top) || !readLength(dialog, 210, w.text_left))
    return false;
  const HWND window = state().window;
  // The text margin may equal the label's width but not exceed it; the height is checked the same
  // way below.
  if (w.width < w.text_left) return refuse(window, dialog, IDS_LEFT_MARGIN, 210);
  if (!readLength(dialog, 209, w.text_top)) return false;
  if (w.height < w.text_top) return refuse(window, dialog, IDS_TOP_MARGIN, 209);
  if (!readLength(dialog, 207, w.gap_x) || !readLength(dialog, 208, w.gap_y)) return false;
  // There is one gap fewer than labels: 3 columns of 4000, gaps of 200 and a left margin of 500
  // give 12000 + 400 + 500 = 12900. The sum is made in 32 bits because large counts would overflow
  // 16.
  const int32_t across = int32_t(w.columns) * w.width + int32_t(w.columns - 1) * w.gap_x + w.page_left;
  const int32_t down = int32_t(w.rows) * w.height + int32_t(w.rows - 1) * w.gap_y + w.page_top;
  if (across > kMaxLength) return refuse(dialog, dialog, IDS_ILLEGAL_LAYOUT, 205);
  if (down > kMaxLength) return refuse(dialog, dialog, IDS_ILLEGAL_LAYOUT, 206);
  // Margins have to fit twice into the largest length, which is a stricter limit than the sums
  // above.
  if (2 * w.page_left > kMaxLength || 2 * w.page_top > kMaxLength) return refuse(dialog, dialog, IDS_ILLEGAL_LAYOUT, 204);
  if (2 * w.text_left > kMaxLength) return refuse(dialog, dialog, IDS_ILLEGAL_LAYOUT, 210);
  if (2 * w.text_top > kMaxLength) return refuse(dialog, dialog, IDS_ILLEGAL_LAYOUT, 209);
  LabelJobRecord& j = state().job;
  j.rows = w.rows;
  j.columns = w.columns;
  j.page_left = w.page_left;
  j.page_top = w.page_top;
  j.width = w.width;
  j.height = w.height;
  j.gap_x = w.gap_x;
  j.gap_y = w.gap_y;
  j.text_left = w.text_left;
  j.text_top = w.text_top;
  j.mode = 0;
  return true;
}

// In envelope mode the record's fields have other meanings: the page margins hold the sender's
// position and the gaps hold the addressee's. Values are read into locals first, so a bad entry
// leaves the job unchanged.
bool envelopeLayoutOk(HWND dialog) {
  LabelJobRecord& j = state().job;
  int16_t width = j.width, height = j.height, from_top = j.page_top, from_left = j.page_left, to_top = j.gap_y,
          to_left = j.gap_x;
  if (!readLength(dialog, 220, width) || !readLength(dialog, 221, height) || !readLength(dialog, 222, from_top) ||
      !readLength(dialog, 223, from_left) || !readLength(dialog, 224, to_top) || !readLength(dialog, 225, to_left))
    return false;
  j.width = width;
  j.height = height;
  j.page_top = from_top;
  j.page_left = from_left;
  j.gap_y = to_top;
  j.gap_x = to_left;
  // An envelope is treated as a sheet with one label and no text margins, so values from a label
  // layout must not remain.
  j.text_left = j.text_top = 0;
  j.rows = j.columns = 1;
  j.mode = 1;
  return true;
}

// The context is switched only while the frame handles the help message; sending rather than
// posting ensures it is finished before the old value returns.
void helpFor(DWORD context) {
  ModuleState& m = state();
  const DWORD saved = m.help_context;
  m.help_context = context;
  SendMessage(m.frame_window, FM_HELP, 1, LPARAM(context));
  m.help_context = saved;
}

// Fills a strip box's list and keeps what it showed.
template <typename Fill>
void refillBox(HWND box, const char* kept, Fill fill) {
  // Drawing is off while the list is rebuilt, and must be turned on again at the end or the box
  // would stay unpainted.
  SendMessage(box, WM_SETREDRAW, 0, 0);
  SendMessage(box, CB_RESETCONTENT, 0, 0);
  fill();
  // Emptying the list clears the box's text too. The old text is selected if the new list has
  // exactly that entry, otherwise written back as plain text.
  const LRESULT at = SendMessage(box, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(kept));
  if (at != CB_ERR) SendMessage(box, CB_SETCURSEL, WPARAM(at), 0);
  else SetWindowText(box, kept);
  SendMessage(box, WM_SETREDRAW, 1, 0);
}

// limit counts characters without the terminator and must not exceed 63, the room in the buffer.
std::string boxText(HWND box, int limit) {
  char text[64] = {};
  GetWindowText(box, text, limit + 1);
  return text;
}

// The text a strip box's notification names. The strip puts an entry chosen from the list
// into the box before it reports the choice, and leaves a text typed and confirmed with
// Enter as it is, while the list may still select an entry from before: the box's text is
// what the user chose. A box left empty falls back on the list's entry.
std::string chosenText(HWND box, WORD notification, int limit) {
  std::string text = boxText(box, limit);
  if (notification == CBN_SELCHANGE && text.empty()) {
    const LRESULT at = SendMessage(box, CB_GETCURSEL, 0, 0);
    // Without a selected entry the length is CB_ERR as well, and the result stays empty. An entry
    // of 64 characters or more is not fetched, since it would overrun the buffer.
    const LRESULT length = at == CB_ERR ? CB_ERR : SendMessage(box, CB_GETLBTEXTLEN, WPARAM(at), 0);
    if (length != CB_ERR && length < 64) {
      char entry[64] = {};
      SendMessage(box, CB_GETLBTEXT, WPARAM(at), reinterpret_cast<LPARAM>(entry));
      text = std::string(entry).substr(0, static_cast<size_t>(limit));
    }
  }
  return text;
}

}  // namespace

// The job's mode picks the dialog. The result is 1 when the layout was accepted and 0 when it was
// cancelled.
int runLabelLayoutDialog(HWND owner) {
  ModuleState& m = state();
  const DWORD saved = m.help_context;
  const bool envelope = m.job.envelope();
  m.help_context = envelope ? HELP_ENVELOPE_LAYOUT : HELP_LABEL_LAYOUT;
  const int result = envelope ? DialogBox(m.module_instance, "ENVLAYOUT", owner, ENVELLAYOUTDLGPROC)
                              : DialogBox(m.module_instance, "LABLAYOUT", owner, LABELLAYOUTDLGPROC);
  m.help_context = saved;
  return result;
}

// Works on a copy of the current line's font, so the record changes only when the user confirms.
// Returns true in that case, which tells the caller to refresh the boxes.
bool chooseLineFont(HWND window) {
  ModuleState& m = state();
  LabelJobRecord& j = m.job;
  const int line = m.current_line;
  LOGFONT font = j.fonts[line];
  const HDC dc = GetDC(window);
  const unsigned pixels = static_cast<unsigned>(GetDeviceCaps(dc, LOGPIXELSY));
  ReleaseDC(window, dc);
  // The height comes from the stored point size, not from the height in the record: 12 points at
  // 96 pixels per inch give 96 * 12 / 72 = 16, stored as -16. Negative means character height
  // without leading.
  font.lfHeight = static_cast<int16_t>(-static_cast<int16_t>(pixels * j.sizes[line] / 72u));
  CHOOSEFONT cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = window;
  cf.hDC = m.printer;
  cf.lpLogFont = &font;
  cf.Flags = 0x1205E;
  cf.lpfnHook = reinterpret_cast<LPCFHOOKPROC>(SELECTFONTDLGPROC);
  cf.lpTemplateName = MAKEINTRESOURCE(8);
  cf.hInstance = m.module_instance;
  // The same limits, 4 to 127, apply in sizeBoxCommand and in the clamp below.
  cf.nSizeMin = 4;
  cf.nSizeMax = 127;
  const DWORD saved = m.help_context;
  m.help_context = HELP_CHARACTER;
  const bool ok = ChooseFont(&cf);
  m.help_context = saved;
  if (!ok || pixels == 0) return false;
  j.fonts[line] = font;
  // Turns the chosen height back into points whatever its sign: -16 at 96 pixels per inch becomes
  // 16 * 72 / 96 = 12.
  const int size = MulDiv(font.lfHeight < 0 ? -font.lfHeight : font.lfHeight, 72, static_cast<int>(pixels));
  j.sizes[line] = static_cast<uint16_t>(std::clamp(size, 4, 127));
  return true;
}

// The list is filled when it drops down, from the printer's faces. A choice or typed text sets the
// face of the current line.
void faceBoxCommand(HWND box, WORD notification) {
  ModuleState& m = state();
  if (!box) return;
  if (notification == CBN_DROPDOWN) {
    const std::string kept = boxText(box, 28);
    refillBox(box, kept.c_str(), [&] { _RETRIEVEFACES(m.printer, box, 1); });
  } else if (notification == CBN_SELCHANGE || notification == CBN_EDITCHANGE) {
    const std::string face = chosenText(box, notification, 28);
    LOGFONT& f = m.job.fonts[m.current_line];
    // The whole name is cleared because jobChanged compares the record byte by byte, and remains
    // of a longer name would show up as a change.
    std::memset(f.lfFaceName, 0, sizeof f.lfFaceName);
    lstrcpyn(f.lfFaceName, face.c_str(), 29);
    BYTE pitch = 0x12, set = 0;
    if (!_PRINTERFACEEXIST(m.printer, f.lfFaceName, &pitch, &set)) {
      // For a face the printer lacks, the defaults are set again, so nothing the failed call may
      // have written gets into the font.
      pitch = 0x12;
      set = 0;
    }
    f.lfPitchAndFamily = pitch;
    f.lfCharSet = set;
  }
}

// Needs the strip as well as the box, because the sizes offered depend on the face shown in the
// strip's other box.
void sizeBoxCommand(HWND box, WORD notification) {
  ModuleState& m = state();
  if (!box || !m.strip) return;
  if (notification == CBN_DROPDOWN) {
    const HWND face_box = HWND(SendMessage(m.strip, WM_COMMAND, CMD_FACE_BOX, MAKELONG(0, STRIP_GETWINDOW)));
    const std::string face = face_box ? boxText(face_box, 28) : std::string();
    const std::string kept = boxText(box, 5);
    refillBox(box, kept.c_str(), [&] { _RETRIEVESIZES(m.printer, box, face.c_str(), 1); });
  } else if (notification == CBN_SELCHANGE || notification == CBN_EDITCHANGE) {
    const std::string typed = chosenText(box, notification, 10);
    const int size = _LATOI(typed.c_str());
    if (size >= 4 && size <= 127) {
      m.job.sizes[m.current_line] = static_cast<uint16_t>(size);
      // The height is 20 units per point, so 12 points are stored as -240.
      m.job.fonts[m.current_line].lfHeight = static_cast<int16_t>(-20 * size);
    } else {
      _PRINTERROR(m.window, m.module_instance, m.title, IDS_SIZE_RANGE, MB_ICONEXCLAMATION);
      // The box is set to the nearest limit, so 3 becomes "4" and 200 becomes "127"; the line's
      // size is left as it was.
      SetWindowText(box, size < 4 ? "4" : "127");
    }
  }
}

}  // namespace labels

using namespace labels;

BOOL LABELLAYOUTDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      CENTERDLG(dialog);
      const LabelJobRecord& j = state().job;
      // Reloaded at each opening, so entries from a cancelled dialog don't carry over.
      g_work = {j.rows, j.columns, j.page_left, j.page_top, j.width, j.height, j.gap_x, j.gap_y, j.text_left, j.text_top};
      showLength(dialog, 205, j.width);
      showLength(dialog, 206, j.height);
      SetDlgItemInt(dialog, 201, UINT(j.rows), FALSE);
      SetDlgItemInt(dialog, 202, UINT(j.columns), FALSE);
      showLength(dialog, 203, j.page_top);
      showLength(dialog, 204, j.page_left);
      showLength(dialog, 209, j.text_top);
      showLength(dialog, 210, j.text_left);
      showLength(dialog, 207, j.gap_x);
      showLength(dialog, 208, j.gap_y);
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
          // After a refusal the dialog stays open with the focus on the field to correct.
          if (labelLayoutOk(dialog)) EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case 211: helpFor(HELP_LABEL_LAYOUT); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

// There is no working copy here: envelopeLayoutOk starts from the record's values and replaces
// them only after reading all six fields.
BOOL ENVELLAYOUTDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      CENTERDLG(dialog);
      const LabelJobRecord& j = state().job;
      showLength(dialog, 220, j.width);
      showLength(dialog, 221, j.height);
      showLength(dialog, 222, j.page_top);
      showLength(dialog, 223, j.page_left);
      // The gaps hold the addressee's position in an envelope job.
      showLength(dialog, 224, j.gap_y);
      showLength(dialog, 225, j.gap_x);
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
          if (envelopeLayoutOk(dialog)) EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case 226: helpFor(HELP_ENVELOPE_LAYOUT); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

// Hook for the font dialog opened by chooseLineFont. FALSE leaves a message to the common dialog.
UINT SELECTFONTDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) {
    CENTERDLG(dialog);
    return TRUE;
  }
  if (msg == WM_COMMAND && wParam == 1038) {
    // Uses the context that chooseLineFont set for as long as the dialog is open.
    SendMessage(state().frame_window, FM_HELP, 1, LPARAM(state().help_context));
    return TRUE;
  }
  return FALSE;
}

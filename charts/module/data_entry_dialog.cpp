// The Chart Data Entry dialog. Its 54 edits are kept in a fixed order for moving with the
// keyboard: row by row the label and the four values, then the four series names. Down
// and Enter move to the next edit of the same column, Up and Shift+Enter to the one
// before; the value columns wrap between the last row and the series names, the label
// column between the last row and the first.
#include "data_entry_dialog.h"

#include "chart_block.h"
#include "chart_module.h"
#include "chart_object.h"
#include "chart_resources.h"

#include <kvutil.h>
#include <module_protocol.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace kvchrt {

namespace {

// Each kind of control has consecutive ids, and the arithmetic below rests on that. The four value
// columns fill 120 to 159 and the names start right behind them at 160, so kNameFirst also ends
// the value range.
constexpr int kRowNumberFirst = 100;
constexpr int kLabelFirst = 110;
constexpr int kValueFirst = 120;  // series s in 120 + 10 s + row
constexpr int kNameFirst = 160;
constexpr int kNextPage = 164;
constexpr int kPrevPage = 165;
constexpr int kEntryOk = 166;
constexpr int kEntryHelp = 180;
constexpr int kMoveUp = 167;
constexpr int kMoveDown = 168;
constexpr int kPageRows = 10;
constexpr int kEdits = 54;
constexpr DWORD kEntryHelpContext = 4020;

// The dialog that runs: its buffer, the first row number of its page, and the edit class
// procedure the subclassed edits call on.
struct EntryState {
  // Borrowed from runDataEntry, which owns the buffer and clears this pointer once the dialog has
  // ended.
  EntryBuffer* buffer = nullptr;
  int page_start = 1;
  // Taken from the first edit found and used for all 54, so they must share one window class
  // procedure.
  WNDPROC edit_proc = nullptr;
} g_entry;

// The edit at place i of the fixed order.
int edit_at(int i) {
  // Places 0 to 49 are the rows, five places to a row; 50 to 53 are the names. Place 7 is row 1,
  // column 2, so id 120 + 10 + 1 = 131.
  if (i >= 50) return kNameFirst + (i - 50);
  const int row = i / 5, column = i % 5;
  return column == 0 ? kLabelFirst + row : kValueFirst + 10 * (column - 1) + row;
}

// The inverse of edit_at: id 131 lies 11 past 120, which gives 5 * 1 + 1 + 1 = 7. An id outside
// the 54 edits gives -1.
int place_of(int id) {
  if (id >= kNameFirst && id < kNameFirst + 4) return 50 + (id - kNameFirst);
  if (id >= kLabelFirst && id < kLabelFirst + kPageRows) return 5 * (id - kLabelFirst);
  if (id >= kValueFirst && id < kValueFirst + 40) return 5 * ((id - kValueFirst) % 10) + 1 + (id - kValueFirst) / 10;
  return -1;
}

bool last_row_value(int id) { return id >= kValueFirst && id < kNameFirst && (id - kValueFirst) % 10 == 9; }

// A plain step is five places. From the last row to the names it is four, since 129 is place 46
// and 160 is place 50; down from a name, 50 + 5 = 55 wraps to place 1, the first row of that
// series. The label column passes over the names with a step of nine: 45 + 9 = 54 wraps to 0.
int moved_to(int id, bool up) {
  const int i = place_of(id);
  if (i < 0) return id;
  int next;
  if (up)
    next = id == kLabelFirst ? i - 9 : id >= kNameFirst ? i - 4 : i - 5;
  else
    next = id == kLabelFirst + 9 ? i + 9 : last_row_value(id) ? i + 4 : i + 5;
  // The added kEdits is for steps above the top: % keeps the sign in C++, so 1 - 5 = -4 must
  // become 50.
  return edit_at(((next % kEdits) + kEdits) % kEdits);
}

// Hooks the edits or gives them back their class procedure. That procedure is stored before the
// first edit is switched over, because MANUALEDITPROC needs it from its first message on.
void subclass_edits(HWND box, bool on) {
  for (int i = 0; i < kEdits; ++i) {
    HWND edit = GetDlgItem(box, edit_at(i));
    if (!edit) continue;
    if (on) {
      const WNDPROC was = WNDPROC(GetWindowLongPtr(edit, GWL_WNDPROC));
      if (!g_entry.edit_proc) g_entry.edit_proc = was;
      SendMessage(edit, EM_LIMITTEXT, kEntryTextLimit, 0);
      SetWindowLongPtr(edit, GWL_WNDPROC, LONG_PTR(&MANUALEDITPROC));
    } else if (g_entry.edit_proc) {
      SetWindowLongPtr(edit, GWL_WNDPROC, LONG_PTR(g_entry.edit_proc));
    }
  }
}

void show_warning(UINT title_id, const char* text) {
  ChartApp& app = chart_app();
  char title[40] = {};
  LoadString(app.module_instance, title_id, title, sizeof title);
  MessageBox(0, text, title, MB_OK | MB_ICONEXCLAMATION);
}

void low_memory(ChartDocument& d) {
  ChartApp& app = chart_app();
  _PRINTERROR(d.window, app.module_instance, app.caption, IDS_LOW_MEMORY, MB_OK | MB_ICONEXCLAMATION);
  InvalidateRect(d.window, nullptr, TRUE);
}

// A chart holding more than the dialog shows: OK would keep only what it shows, so the
// user chooses first. False when the user kept the chart whole.
bool accept_over_limit(ChartDocument& d) {
  bool over;
  {
    LockedBlock lock(d.own.block);
    over = lock && entries_over_limit(lock.bytes());
  }
  if (!over) return true;
  ChartApp& app = chart_app();
  char text[200] = {};
  LoadString(app.module_instance, IDS_ENTRY_LIMIT, text, sizeof text);
  return MessageBox(d.window, text, app.caption, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
}

}  // namespace

// A block that cannot be locked leaves the buffer as it was passed in. The lock is dropped before
// the warning, whose message box waits for the user.
void loadEntryBuffer(HGLOBAL block, EntryBuffer& buffer) {
  int found;
  {
    LockedBlock lock(block);
    if (!lock) return;
    found = load_entry_buffer(lock.bytes(), buffer);
  }
  if (found & kEntryNameCut) {
    char format[120] = {}, text[160];
    LoadString(chart_app().module_instance, IDS_TITLE_LIMIT, format, sizeof format);
    std::snprintf(text, sizeof text, format, kEntryTextLimit);
    show_warning(IDS_WARNING, text);
  }
}

// The old chart is an input of the build, so it is freed only afterwards. On success the handle in
// *block changes, and a copy of the old handle must not be used again.
int buildBlockFromEntries(HGLOBAL* block, const EntryBuffer& buffer) {
  HGLOBAL built = build_block_from_entries(*block, buffer);
  if (!built) return 0;
  if (*block) GlobalFree(*block);  // its face table is the window's and stays
  *block = built;
  return 1;
}

void savePage(HWND box, EntryBuffer& e, int page_start) {
  for (int n = 0; n < kPageRows; ++n) {
    // Page starts count from 1 and buffer rows from 0: start 11 gives rows 10 to 19.
    const int r = page_start - 1 + n;
    if (r < 0 || r >= kEntryRows) continue;
    GetDlgItemText(box, kLabelFirst + n, e.rows[r][0], kEntrySlotSize);
    for (int s = 0; s < kEntrySeries; ++s) GetDlgItemText(box, kValueFirst + 10 * s + n, e.rows[r][1 + s], kEntrySlotSize);
  }
}

void fillPage(HWND box, const EntryBuffer& e, int page_start) {
  for (int n = 0; n < kPageRows; ++n) {
    const int r = page_start - 1 + n;
    SetDlgItemInt(box, kRowNumberFirst + n, static_cast<UINT>(page_start + n), FALSE);
    if (r < 0 || r >= kEntryRows) continue;
    SetDlgItemText(box, kLabelFirst + n, e.rows[r][0]);
    for (int s = 0; s < kEntrySeries; ++s) SetDlgItemText(box, kValueFirst + 10 * s + n, e.rows[r][1 + s]);
  }
}

int runDataEntry(ChartDocument& d) {
  ChartApp& app = chart_app();
  if (d.own.block && !accept_over_limit(d)) return 0;
  std::unique_ptr<EntryBuffer> buffer(new (std::nothrow) EntryBuffer());
  if (!buffer) {
    low_memory(d);
    return 0;
  }
  if (d.own.block) {
    _SETWAITCURSOR(d.window);
    loadEntryBuffer(d.own.block, *buffer);
    _RESTORECURSOR(d.window);
  }
  // Reset before DialogBox, since WM_INITDIALOG already uses it; an empty edit_proc makes
  // subclass_edits take the procedure anew.
  g_entry = EntryState{};
  g_entry.buffer = buffer.get();
  app.help_context = kEntryHelpContext;
  const int answer = DialogBox(app.module_instance, MAKEINTRESOURCE(IDD_DATA_ENTRY), d.window,
                               reinterpret_cast<DLGPROC>(DATAENTRYDLGPROC));
  app.help_context = 4000;
  g_entry.buffer = nullptr;
  if (answer == -1) {
    low_memory(d);
    return 0;
  }
  if (answer != 1) return 0;
  // Typing the data makes the window's own chart no longer a copy of a linked one.
  d.own.update_mode = 0;
  if (!buildBlockFromEntries(&d.own.block, *buffer)) {
    low_memory(d);
    return 0;
  }
  // Gives the new block the window's size. MAKELONG packs 16 bits a side, and 40000 read back as a
  // signed word would be -25536, hence the cap at 32767. A window without an area sends nothing.
  if (d.client_width > 0 && d.client_height > 0)
    chartObjectProc(d.own.block, WM_SIZE, 0, MAKELONG(std::min(d.client_width, 32767), std::min(d.client_height, 32767)));
  set_command_state(d);
  return 1;
}

}  // namespace kvchrt

using namespace kvchrt;

extern "C" BOOL CALLBACK DATAENTRYDLGPROC(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  EntryBuffer* e = g_entry.buffer;
  switch (message) {
    case WM_INITDIALOG:
      g_entry.page_start = 1;
      if (e)
        for (int s = 0; s < kEntrySeries; ++s) SetDlgItemText(box, kNameFirst + s, e->names[s]);
      if (e) fillPage(box, *e, g_entry.page_start);
      subclass_edits(box, true);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // Covers 110 to 163, which is all 54 edits. lParam carries the edit in its low word and the
      // notification code in its high word.
      if (id >= kLabelFirst && id < kNextPage) {
        if (HIWORD(lParam) == EN_SETFOCUS) InvalidateRect(HWND(LOWORD(lParam)), nullptr, TRUE);
        return TRUE;
      }
      switch (id) {
        case kNextPage:
          if (!e || g_entry.page_start + kPageRows > kEntryRows) {
            MessageBeep(0);
            return TRUE;
          }
          // Saved under the old page_start first; after the change the text of this page would
          // land in the rows of the next one.
          savePage(box, *e, g_entry.page_start);
          g_entry.page_start += kPageRows;
          fillPage(box, *e, g_entry.page_start);
          EnableWindow(GetDlgItem(box, kPrevPage), TRUE);
          return TRUE;
        case kPrevPage:
          if (!e || g_entry.page_start == 1) {
            MessageBeep(0);
            return TRUE;
          }
          savePage(box, *e, g_entry.page_start);
          g_entry.page_start -= kPageRows;
          fillPage(box, *e, g_entry.page_start);
          EnableWindow(GetDlgItem(box, kNextPage), TRUE);
          return TRUE;
        case kEntryOk:
          if (e) {
            // The names are not paged and other pages were saved when they were turned, so the
            // names and the page on show are what is left to read.
            for (int s = 0; s < kEntrySeries; ++s) GetDlgItemText(box, kNameFirst + s, e->names[s], kEntrySlotSize);
            savePage(box, *e, g_entry.page_start);
          }
          subclass_edits(box, false);
          EndDialog(box, 1);
          return TRUE;
        case IDCANCEL:
          subclass_edits(box, false);
          EndDialog(box, 0);
          return TRUE;
        // Sent by MANUALEDITPROC with the edit in the low word of lParam. The new edit's text is
        // selected whole, so typing replaces it.
        case kMoveUp:
        case kMoveDown: {
          const int from = GetDlgCtrlID(HWND(LOWORD(lParam)));
          HWND to = GetDlgItem(box, moved_to(from, id == kMoveUp));
          if (!to) return TRUE;
          SetFocus(to);
          SendMessage(to, EM_SETSEL, 0, MAKELONG(0, 32767));
          return TRUE;
        }
        case kEntryHelp:
          SendMessage(chart_app().frame_window, FM_HELP, 1, LPARAM(kEntryHelpContext));
          return TRUE;
        default:
          return TRUE;
      }
    }
    default:
      return FALSE;
  }
}

extern "C" LRESULT CALLBACK MANUALEDITPROC(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  const WNDPROC proc = g_entry.edit_proc;
  if (message == WM_KEYDOWN && (wParam == VK_DOWN || wParam == VK_UP || wParam == VK_RETURN)) {
    // SendMessage returns after the focus has moved; the key then still goes on to the class
    // procedure of the edit that was left.
    const bool up = wParam == VK_UP || (wParam == VK_RETURN && GetKeyState(VK_SHIFT) < 0);
    SendMessage(GetParent(edit), WM_COMMAND, up ? kMoveUp : kMoveDown, MAKELONG(WORD(edit), 0));
  }
  if (message == WM_GETDLGCODE) {
    // Enter moves to the next edit instead of pressing OK.
    const LRESULT code = proc ? CallWindowProc(proc, edit, message, wParam, lParam) : 0;
    const MSG* m = reinterpret_cast<const MSG*>(lParam);
    // The extra codes are given for Enter alone, so Tab and Esc stay with the dialog manager.
    // lParam may be null when no particular message is being asked about.
    if (m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN) return code | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE;
    return code;
  }
  return proc ? CallWindowProc(proc, edit, message, wParam, lParam) : DefWindowProc(edit, message, wParam, lParam);
}

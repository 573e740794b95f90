// The inner window of the address book ("addrWndClass"): the card view's 14 labelled
// field edits, the list view's list box, and the changes between the two views.
#include <kvutil.h>
#include <w16/windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "addr_ids.h"
#include "addr_module.h"
#include "address_book.h"

namespace addrbook {
namespace {

// Runs the address book's inner window, which shows either one record as a card of edit fields or
// the records as lines of a list box. Start-up goes from registerInnerClass, which loads the label
// texts, to WM_CREATE, which measures the font and makes the controls, and on to WM_SIZE, which
// places them. Both views work on the one current record in book(), while WindowState carries the
// view flag, the handles and the focused field from message to message. A change of view does its
// reading first and sets card_view after that has worked, because painting and focus follow the
// flag.
constexpr char kInnerClass[] = "addrWndClass";

// A position in this table is also the index of the edit, of its label_text and of its row, so a
// new order has to be made in kEditRow and kEditField too. drawRecord uses the same positions as
// plain numbers, such as 10 for the work phone.
constexpr UINT kLabelStrings[kTextFields] = {
    IDS_LABEL_LAST_NAME, IDS_LABEL_FIRST, IDS_LABEL_SALUTATION, IDS_LABEL_TITLE, IDS_LABEL_COMPANY,
    IDS_LABEL_ADDRESS,   IDS_LABEL_CITY,  IDS_LABEL_STATE,      IDS_LABEL_ZIP,   IDS_LABEL_COUNTRY,
    IDS_LABEL_WORK_PHONE, IDS_LABEL_HOME_PHONE, IDS_LABEL_FAX, IDS_LABEL_NOTES};

// The card's rows: which edits stand on each, the row of every edit.
constexpr int kEditRow[kTextFields] = {0, 0, 1, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 11};
// Edits 0 and 1 share row 0, and edits 7 and 8 share row 6, so layOut places these apart from the
// full-width fields.
constexpr int kFnameEdit = 1, kStateEdit = 7, kZipEdit = 8, kNoteEdit = 13;

// The edit class's own procedure, which EDITFIELDWNDPROC needs for whatever it does not handle
// itself.
WNDPROC g_edit_procedure = nullptr;

// Measures the units that layOut multiplies by. The fixed font has to be selected before the
// metrics are read, since the edits use it, and label_text must already be loaded for the two
// offsets.
void measureFont(HWND window) {
  WindowState& w = windowState();
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  w.char_width = std::max<int>(1, tm.tmMaxCharWidth);
  w.text_height = std::max<int>(1, tm.tmHeight);
  // One and a half text lines leave room for the edit's border: a height of 16 without leading
  // gives 24.
  w.line_height = (tm.tmHeight + tm.tmExternalLeading) * 3 / 2;
  // Space in characters for a label that stands before an edit on the same row: 3 letters give 7,
  // 10 letters give 12.
  auto offset = [](const char* label) {
    const int n = int(std::strlen(label));
    return n < 5 ? 7 : n + 2;
  };
  w.fname_offset = offset(w.label_text[kFnameEdit]);
  w.zip_offset = offset(w.label_text[kZipEdit]);
}

// Makes the controls without a size and not visible. controls_made is set after the last one
// exists, so when this returns false, layOut, fillCard, takeCardInto and focusFirstField leave the
// partial set alone.
bool createControls(HWND inner) {
  WindowState& w = windowState();
  const HINSTANCE instance = moduleState().frame_instance;
  const HGDIOBJ fixed = GetStockObject(SYSTEM_FIXED_FONT);
  for (int i = 0; i < kTextFields; ++i) {
    // The child id is the field index, which lets ADDRWNDPROC pass the id of a WM_COMMAND straight
    // on to fieldCommand.
    w.edits[i] = CreateWindow("edit", "", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 0, 0, inner,
                              HMENU(uintptr_t(i)), instance, nullptr);
    if (!w.edits[i]) return false;
    SendMessage(w.edits[i], WM_SETFONT, WPARAM(fixed), 0);
    SendMessage(w.edits[i], EM_LIMITTEXT, i == kNoteEdit ? 60 : 45, 0);
    WNDPROC old = WNDPROC(SetWindowLongPtr(w.edits[i], GWL_WNDPROC, LONG_PTR(&EDITFIELDWNDPROC)));
    // The edits all belong to one window class, so the procedure returned for the first serves for
    // the rest.
    if (!g_edit_procedure) g_edit_procedure = old;
    w.labels[i] = CreateWindow("static", w.label_text[i], WS_CHILD, 0, 0, 0, 0, inner,
                               HMENU(uintptr_t(kLabelStrings[i])), instance, nullptr);
    if (!w.labels[i]) return false;
  }
  char title[40] = {};
  LoadString(moduleState().module_instance, IDS_LIST_TITLE, title, sizeof title);
  // Without LBS_SORT the lines keep the order in which they are added, and takeSelectedLine
  // depends on that. LBS_WANTKEYBOARDINPUT is what brings WM_VKEYTOITEM to the parent.
  w.list = CreateWindow("listbox", title,
                        WS_CHILD | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS | LBS_WANTKEYBOARDINPUT,
                        0, 0, 0, 0, inner, HMENU(uintptr_t(IDC_LIST)), instance, nullptr);
  if (!w.list) return false;
  SendMessage(w.list, WM_SETFONT, WPARAM(fixed), 0);
  w.controls_made = true;
  return true;
}

// Labels are sent no WM_SETFONT and so draw in the system font, which is also the font of a fresh
// DC. If the labels get another font, it must be selected here as well.
int labelWidth(HWND inner, const char* text) {
  HDC dc = GetDC(inner);
  SIZE size{};
  GetTextExtentPoint(dc, text, int(std::strlen(text)), &size);
  ReleaseDC(inner, dc);
  return size.cx + 2;
}

void layOut(HWND inner, int client_width, int client_height) {
  WindowState& w = windowState();
  if (!w.controls_made) return;
  // Rows advance by one pixel less than the height of an edit, so that the borders of neighbouring
  // rows fall on one line: height 24, step 23.
  const int c = w.char_width, h = w.line_height, step = w.line_height - 1;
  for (int i = 0; i < kTextFields; ++i) {
    const int row = kEditRow[i];
    int x = 15 * c, width = 46 * c;
    if (i == 0) width = 21 * c;
    // The edit ends where the full-width ones do, at 15 + 46 = 61 characters. Offset 7 gives a
    // start of 42 and a width of 19; offset 12 gives 47 and 14, just behind a 10-letter label that
    // starts at 37. The width stays positive only while the offset is below 26.
    if (i == kFnameEdit) x = (15 + w.fname_offset + 20) * c, width = (26 - w.fname_offset) * c;
    if (i == kStateEdit) width = 20 * c;
    // The same sum for the ZIP field: offset 7 gives a start of 41 and a width of 20, again ending
    // at 61.
    if (i == kZipEdit) x = (15 + w.zip_offset + 19) * c, width = (27 - w.zip_offset) * c;
    MoveWindow(w.edits[i], x, w.text_height + 1 + row * step, width, h, FALSE);
    int label_x = c;
    if (i == kFnameEdit) label_x = 37 * c;
    if (i == kZipEdit) label_x = 36 * c;
    MoveWindow(w.labels[i], label_x, w.text_height + 3 + row * step, labelWidth(inner, w.label_text[i]),
               w.text_height, FALSE);
  }
  // The two line heights above the list hold the title that paintListTitle draws. In a very low
  // window the height stops at 0 instead of going negative.
  MoveWindow(w.list, 5, 2 * h, 60 * c, std::max(0, client_height - 2 * h - 7), FALSE);
  (void)client_width;
}

void showCardControls(bool show) {
  WindowState& w = windowState();
  // Showing is held back while w.creating is set; hiding is not.
  if (show && w.creating) return;
  for (int i = 0; i < kTextFields; ++i) {
    ShowWindow(w.edits[i], show ? SW_SHOW : SW_HIDE);
    ShowWindow(w.labels[i], show ? SW_SHOW : SW_HIDE);
  }
}

void paintListTitle(HWND inner) {
  WindowState& w = windowState();
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint run in either view, even when nothing is drawn: without them the
  // update region stays invalid and WM_PAINT keeps coming.
  HDC dc = BeginPaint(inner, &ps);
  if (!w.creating && !w.card_view) {
    char title[40] = {};
    LoadString(moduleState().module_instance, IDS_LIST_TITLE, title, sizeof title);
    RECT list{};
    GetWindowRect(w.list, &list);
    // GetWindowRect answers in screen coordinates, so just the difference is of use here.
    const int list_width = list.right - list.left;
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
    SIZE size{};
    GetTextExtentPoint(dc, title, int(std::strlen(title)), &size);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_APPWORKSPACE));
    // The 5 is the list's left edge from layOut. A list 480 wide and a title 100 wide give 5 + 190
    // = 195.
    TextOut(dc, 5 + (list_width - size.cx) / 2, w.line_height, title, int(std::strlen(title)));
    SelectObject(dc, old);
  }
  EndPaint(inner, &ps);
  if (w.creating) return;
  if (w.card_view) {
    if (w.focus_window) InvalidateRect(w.focus_window, nullptr, TRUE);
  } else {
    InvalidateRect(w.list, nullptr, TRUE);
  }
}

void fieldCommand(HWND inner, int field, WORD code) {
  WindowState& w = windowState();
  (void)inner;
  if (code == EN_SETFOCUS) {
    // This also catches a click into a field, so that moveField steps on from there and
    // WM_SETFOCUS can return to it.
    w.focus_field = field;
    w.focus_window = w.edits[field];
  } else if (code == EN_CHANGE && !w.filling) {
    // SetWindowText sends EN_CHANGE too; the w.filling test keeps fillCard's own writes from
    // counting as the user's edits.
    w.edited = true;
    setStrip(kBitCancel, 0);
    EnableMenuItem(moduleState().menu, CMD_CANCEL_EDITS, MF_BYCOMMAND | MF_ENABLED);
  }
}

void moveField(int delta) {
  WindowState& w = windowState();
  // Adding kTextFields keeps the dividend from going negative. From field 0, -1 gives 13 % 14 =
  // 13; from field 13, +1 gives 28 % 14 = 0.
  w.focus_field = (w.focus_field + delta + kTextFields) % kTextFields;
  SetFocus(w.edits[w.focus_field]);
  SendMessage(w.edits[w.focus_field], EM_SETSEL, 0, MAKELPARAM(0, 32767));
}

}  // namespace

// Has to succeed before the inner window is created, because WM_CREATE measures and shows the
// texts loaded here. One missing string is enough to fail.
bool registerInnerClass() {
  WindowState& w = windowState();
  const ModuleState& m = moduleState();
  for (int i = 0; i < kTextFields; ++i)
    if (LoadString(m.module_instance, kLabelStrings[i], w.label_text[i], sizeof w.label_text[i]) <= 0) return false;
  if (LoadString(m.module_instance, IDS_CITY_STATE, w.city_state, sizeof w.city_state) <= 0) return false;
  WNDCLASS wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ADDRWNDPROC;
  wc.hInstance = m.frame_instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  // Windows accepts a system colour index plus one in place of a brush handle.
  wc.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = kInnerClass;
  if (!RegisterClass(&wc)) return false;
  // The first WM_SETFOCUS with an open book clears this after applying the states once.
  w.first_focus = true;
  return true;
}

// WM_CREATE returns 0 even if a control could not be made, so window creation itself does not
// report the failure; this does.
bool controlsComplete() { return windowState().controls_made; }

// Copies the record into the edits, with kEditField turning an edit's position into the number of
// the record's field.
void fillCard(const ADDRRECORD& record) {
  WindowState& w = windowState();
  if (!w.controls_made) return;
  w.filling = true;
  for (int i = 0; i < kTextFields; ++i) SetWindowText(w.edits[i], fieldText(record, kEditField[i]));
  w.filling = false;
}

// The reverse of fillCard. Without a complete set of controls the record stays as it was passed
// in.
void takeCardInto(ADDRRECORD& record) {
  WindowState& w = windowState();
  if (!w.controls_made) return;
  for (int i = 0; i < kTextFields; ++i) {
    const int field = kEditField[i];
    const size_t width = kRecordFields[size_t(field)].width;
    // The size includes the terminator, so each field needs width + 1 bytes of storage, and text
    // longer than width is cut.
    GetWindowText(w.edits[i], fieldText(record, field), int(width + 1));
  }
}

void focusFirstField() {
  WindowState& w = windowState();
  if (!w.controls_made) return;
  // Both are set here directly, so they do not depend on an EN_SETFOCUS coming back from the edit.
  w.focus_field = 0;
  w.focus_window = w.edits[0];
  SetFocus(w.edits[0]);
  SendMessage(w.edits[0], EM_SETSEL, 0, MAKELPARAM(0, 32767));
}

// Writes up to 57 bytes with the terminator, so the caller's buffer must hold at least that many;
// fillList passes 64.
void listLine(const ADDRRECORD& record, char* line) {
  char text[100];
  std::snprintf(text, sizeof text, "%s, %s", record.lname, record.fname);
  // Cutting the name to 54 characters leaves at least one blank before a mark in column 55.
  text[54] = '\0';
  std::strcpy(line, text);
  if (record.mark == kSelectedMark) {
    size_t n = std::strlen(line);
    while (n < 55) line[n++] = ' ';
    // "Doe, Jane" has 9 characters: columns 9 to 54 become blanks and the mark goes to 55. In the
    // fixed font the marks then stand in one column.
    line[55] = kSelectedMark;
    line[56] = '\0';
  }
}

// Learns whether there is a record on either side by moving there. Current number, key and index
// position belong together and are put back after each direction; otherwise the second test would
// start from the neighbour.
void probeNeighbours() {
  Book& b = book();
  const DWORD current = b.current;
  const Key key = b.key;
  WORD next = moveNext();
  // A move that leaves the current number unchanged counts as no neighbour, just like one that
  // fails.
  if (next != DB_OK || b.current == current) {
    setStrip(0, kBitNext | kBitLast);
  } else {
    movePrevious();
    setStrip(kBitNext | kBitLast, 0);
  }
  b.current = current;
  b.key = key;
  positionAtCurrent();
  WORD previous = movePrevious();
  if (previous != DB_OK || b.current == current) {
    setStrip(0, kBitFirst | kBitPrevious);
  } else {
    moveNext();
    setStrip(kBitFirst | kBitPrevious, 0);
  }
  b.current = current;
  b.key = key;
  positionAtCurrent();
}

WORD takeSelectedLine() {
  WindowState& w = windowState();
  const LRESULT line = SendMessage(w.list, LB_GETCURSEL, 0, 0);
  // With no line selected, the current record stays and the result is still success.
  if (line < 0) return DB_OK;
  if (WORD rc = findActiveByPosition(DWORD(line) + 1)) return rc;
  return readCurrent();
}

// Rebuilds the list by walking the book from its first record, then goes back to the record that
// was current. Redrawing is off meanwhile, and the loop leaves by break so that it is turned on
// again after a failure too.
WORD fillList() {
  WindowState& w = windowState();
  Book& b = book();
  if (bookEmpty()) {
    setStrip(0, kBitList);
    EnableMenuItem(moduleState().menu, CMD_VIEW_LIST, MF_BYCOMMAND | MF_GRAYED);
  }
  const DWORD wanted = b.current;
  const Key wanted_key = b.key;
  SendMessage(w.list, WM_SETREDRAW, FALSE, 0);
  SendMessage(w.list, LB_RESETCONTENT, 0, 0);
  w.list_lines = 0;
  LRESULT selected = -1;
  WORD rc = moveFirst();
  ADDRRECORD record;
  char line[64];
  const DWORD lines = std::min(b.active, kListLimit);
  for (DWORD n = 0; rc == DB_OK && n < lines; ++n) {
    rc = readRecord(b.current, record);
    if (rc != DB_OK) break;
    listLine(record, line);
    // A list box that takes no more lines ends the filling without an error; list_lines then tells
    // how far it got.
    if (SendMessage(w.list, LB_ADDSTRING, 0, LPARAM(line)) < 0) break;
    ++w.list_lines;
    if (b.current == wanted) selected = LRESULT(n);
    // The last line needs no further move. If the book ends sooner than b.active promises, setting
    // n ends the loop and the result is success.
    if (n + 1 < lines) {
      rc = moveNext();
      if (endOfBook(rc)) rc = DB_OK, n = lines;
    }
  }
  // The current record stays the one it was.
  b.current = wanted;
  b.key = wanted_key;
  positionAtCurrent();
  // When the current record is not among the lines, selected is still -1 and the first line is
  // chosen.
  SendMessage(w.list, LB_SETCURSEL, WPARAM(selected >= 0 ? selected : 0), 0);
  SendMessage(w.list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(w.list, nullptr, TRUE);
  return rc;
}

// Makes the selected line's record current and shows its card. If reading it fails, the list is
// still on screen and card_view still false.
WORD enterCardView() {
  WindowState& w = windowState();
  Book& b = book();
  if (w.card_view) return DB_OK;
  SetFocus(w.inner);
  if (!bookEmpty()) setStrip(kBitList, 0);
  setStrip(0, kBitRecords | kBitCancel | kBitSelect | (bookEmpty() ? kBitList : 0));
  // While b.blank is set the selected line is not read, so it cannot replace the current record.
  if (!b.blank) {
    if (WORD rc = takeSelectedLine()) return rc;
  }
  ShowWindow(w.list, SW_HIDE);
  w.card_view = true;
  InvalidateRect(w.inner, nullptr, TRUE);
  refreshStates();
  probeNeighbours();
  showCardControls(true);
  focusFirstField();
  return DB_OK;
}

WORD enterListView() {
  WindowState& w = windowState();
  if (!w.card_view) return DB_OK;
  if (bookEmpty()) {
    MessageBeep(0);
    return DB_OK;
  }
  SetFocus(w.inner);
  showCardControls(false);
  setStrip(kBitRecords | kBitSelect, kBitList | kBitCancel | kBitMoves);
  // The list is filled while card_view is still true, so after a failure it is enough to show the
  // card's controls again.
  if (WORD rc = fillList()) {
    showCardControls(true);
    refreshStates();
    return rc;
  }
  // Set ahead of the repaint, since paintListTitle draws the title only when this is false.
  w.card_view = false;
  InvalidateRect(w.inner, nullptr, TRUE);
  ShowWindow(w.list, SW_SHOW);
  HMENU menu = moduleState().menu;
  // These commands have no edit to act on once the card is hidden.
  for (UINT item : {CMD_UNDO, CMD_CUT, CMD_COPY, CMD_PASTE}) EnableMenuItem(menu, item, MF_BYCOMMAND | MF_GRAYED);
  refreshStates();
  SetFocus(w.list);
  if (SendMessage(w.list, LB_GETCURSEL, 0, 0) < 0) SendMessage(w.list, LB_SETCURSEL, 0, 0);
  if (w.list_lines < book().active) {
    char text[200];
    char format[160] = {};
    LoadString(moduleState().module_instance, IDS_LIST_LIMITED, format, sizeof format);
    // The format string must take two unsigned long values: the lines shown, then the active
    // records.
    wsprintf(text, format, (unsigned long)w.list_lines, (unsigned long)book().active);
    MessageBox(w.child, text, moduleState().title, MB_OK | MB_ICONINFORMATION);
  }
  return DB_OK;
}

}  // namespace addrbook

using namespace addrbook;

// Turns the keys that leave a field into messages to the parent: WM_USER for the next field,
// WM_USER + 1 for the one before. Other keys reach the saved edit procedure.
LRESULT EDITFIELDWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN) {
    HWND parent = GetParent(window);
    switch (wParam) {
      case VK_TAB:
        // A negative GetKeyState means that Shift is down.
        SendMessage(parent, GetKeyState(VK_SHIFT) < 0 ? WM_USER + 1 : WM_USER, 0, 0);
        return 0;
      case VK_RETURN:
      case VK_DOWN:
        SendMessage(parent, WM_USER, 0, 0);
        return 0;
      case VK_UP:
        SendMessage(parent, WM_USER + 1, 0, 0);
        return 0;
      default:
        break;
    }
  }
  // The key press also yields a WM_CHAR, at which a single-line edit would beep.
  if (message == WM_CHAR && (wParam == '\t' || wParam == '\r')) return 0;
  return CallWindowProc(g_edit_procedure, window, message, wParam, lParam);
}

LRESULT ADDRWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowState& w = windowState();
  switch (message) {
    case WM_CREATE:
      w.inner = window;
      ShowWindow(window, SW_HIDE);
      measureFont(window);
      // Returning 0 lets creation go on; controlsComplete tells the outcome.
      if (!createControls(window)) return 0;
      fillCard(book().record);
      return 0;
    case WM_SIZE:
      layOut(window, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_SETFOCUS:
      if (w.book_open) {
        if (w.first_focus) {
          // The view is already in place: its states are applied again, not the view.
          w.first_focus = false;
          refreshStates();
          if (w.card_view) probeNeighbours();
        }
        // The inner window passes the focus on: to the last used edit if it is visible, otherwise
        // in list view to the list.
        if (w.focus_window && IsWindowVisible(w.focus_window)) SetFocus(w.focus_window);
        else if (!w.card_view) SetFocus(w.list);
      }
      return 0;
    case WM_KILLFOCUS:
      // Losing the focus writes the book out. That includes handing the focus to one of the
      // window's own controls.
      if (w.book_open && isOpen() && flushBook() != DB_OK) showFailure(IDS_UPDATE_FAILED);
      return 0;
    case WM_PAINT:
      paintListTitle(window);
      return 0;
    case WM_CTLCOLOR:
      if (HIWORD(lParam) == CTLCOLOR_STATIC) {
        HDC dc = HDC(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_APPWORKSPACE));
        // One brush serves all the labels and is kept until WM_DESTROY, as Windows does not free a
        // brush returned from here.
        if (!w.static_brush) w.static_brush = CreateSolidBrush(GetSysColor(COLOR_APPWORKSPACE));
        return LRESULT(w.static_brush);
      }
      break;
    case WM_VKEYTOITEM:
      if (!w.card_view && wParam == VK_RETURN) {
        // Posted, not sent, so that the list box is done with the key before the command hides it.
        // The -2 tells it to do nothing more, while -1 below asks for its usual action.
        PostMessage(window, WM_COMMAND, CMD_VIEW_RECORD, 0);
        return -2;
      }
      return -1;
    case WM_USER:
      moveField(1);
      return 0;
    case WM_USER + 1:
      moveField(-1);
      return 0;
    case WM_COMMAND: {
      const WORD id = WORD(wParam);
      const HWND control = HWND(LOWORD(lParam));
      const WORD code = HIWORD(lParam);
      // The control handle tells a field's notification from a menu command, which has none and
      // goes on to runCommand.
      if (control && id < kTextFields) {
        fieldCommand(window, id, code);
        return 0;
      }
      if (control && id == IDC_LIST) {
        if (code == LBN_DBLCLK) {
          _SETWAITCURSOR(window);
          if (enterCardView() != DB_OK) showFailure(IDS_ACCESS_FAILED);
          _RESTORECURSOR(window);
        }
        return 0;
      }
      runCommand(window, id);
      return 0;
    }
    case WM_DESTROY:
      if (w.static_brush) DeleteObject(w.static_brush);
      w.static_brush = 0;
      // From here on, fillCard and takeCardInto no longer touch the edits, which are destroyed
      // with their parent.
      w.controls_made = false;
      w.inner = 0;
      return 0;
    default:
      break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

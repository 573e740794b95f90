/*
 * Shows the selected records as text lines in an owner-drawn list box and runs the dialog that
 * picks its columns. createListBox comes first and puts the box and its character width into the
 * shared ListView; showListView then selects and sorts record numbers, builds the lines and hands
 * the box pointers to them, from which drawListItem paints. Items 0 and 1 are the heading, so the
 * record at list position p is item p + 2. The dialog edits its own copy of the column order and
 * writes it back on OK or View.
 */
#include "list_view.h"

#include <kvutil.h>
#include <module_protocol.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "find_record.h"
#include "form_order.h"
#include "list_lines.h"
#include "list_view_file.h"
#include "module_boxes.h"
#include "module_ids.h"
#include "module_state.h"
#include "record_access.h"
#include "record_selection.h"
#include "selection_dialog.h"
#include "window_procs.h"

namespace kvdbmn {

namespace {

constexpr UINT kStringNoneSelected = 305;
constexpr UINT kStringOrderHeading = 359;
constexpr UINT kStringListCriteriaTitle = 361;
constexpr UINT kStringNoMemory = 585;
constexpr UINT kStringTooManyRecords = 1110;
constexpr UINT kStringLineTooWide = 1111;
constexpr DWORD kHelpListOrder = 5040;
constexpr DWORD kHelpListCriteria = 5033;
// Offsets into the list criteria block: the sort fields start at byte 206 and the directions at
// byte 209, behind the selection itself.
constexpr size_t kSortFieldsAt = 206;
constexpr size_t kDirectionsAt = 209;
// The length of " rec# | ", which starts the header line.
constexpr size_t kNumberColumn = 8;

enum : int {
  kIdFields = 100,
  kIdPreview = 101,
  kIdAdd = 102,
  kIdRemoveLast = 103,
  kIdRemoveAll = 104,
  kIdCriteria = 105,
  kIdView = 107,
  kIdHelp = 777,
};

ListOrderDialog& orderDialog() { return moduleState().listOrderDialog; }

// Counts the entries before the first negative one, which ends the order: {3, 0, -1} gives 2. The
// bound stops the count at the array's end if no entry is negative.
int columnCount(const int16_t* order) {
  int n = 0;
  while (n < kListOrderEntries && order[n] >= 0) ++n;
  return n;
}

// Turns a position in the form order into the field's definition. The result is null when no field
// stands there, and callers must test for it.
const DBFIELDDEF* definitionAt(int position) {
  const FIELDOBJ* f = formField(position);
  return f ? fieldDef(f->fieldNumber) : nullptr;
}

// A column is as wide as its field, or as its name when that is longer.
size_t columnWidth(const DBFIELDDEF* d) { return std::max<size_t>(d->width, fieldName(d).size()); }

// The 3 is the " | " after a column; the last column ends in " |", hence the 1 taken off. Columns
// 10 and 5 wide give 8 + 13 + 8 - 1 = 28 characters.
size_t lineLength(const int16_t* order) {
  size_t length = kNumberColumn;
  for (int i = 0; i < kListOrderEntries && order[i] >= 0; ++i)
    if (const DBFIELDDEF* d = definitionAt(order[i])) length += columnWidth(d) + 3;
  return length - 1;
}

// The font is selected just for measuring, and the old one goes back before the DC is released.
// The floor of 1 keeps a failed measurement from making the widths computed with it zero.
int fixedCharWidth(HWND window) {
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return std::max<int>(1, tm.tmAveCharWidth);
}

int fixedLineHeight(HWND window) {
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return std::max<int>(1, tm.tmHeight);
}

void sendHelp() {
  ModuleState& m = moduleState();
  if (m.frame_window) SendMessage(m.frame_window, FM_HELP, 1, LPARAM(m.help_context));
}

std::string previewText(const int16_t* order) {
  std::string text = moduleText(kStringOrderHeading);
  for (int i = 0; i < kListOrderEntries && order[i] >= 0; ++i)
    if (const DBFIELDDEF* d = definitionAt(order[i])) text += fieldName(d) + " ";
  return text;
}

void showPreview(HWND dialog) { SetDlgItemText(dialog, kIdPreview, previewText(orderDialog().order).c_str()); }

// Appends the field selected in the field list to the working copy.
void addSelectedField(HWND dialog) {
  const int n = columnCount(orderDialog().order);
  const auto at = SendDlgItemMessage(dialog, kIdFields, LB_GETCURSEL, 0, 0);
  // LB_GETCURSEL answers a negative number when nothing is selected; then, as with a full order,
  // the working copy stays as it is.
  if (n >= kMaxListColumns || at < 0) return;
  char name[32] = {};
  SendDlgItemMessage(dialog, kIdFields, LB_GETTEXT, WPARAM(at), LPARAM(name));
  // The list box leaves out fields of type 'M', so its index is no position in the form order and
  // the field is found again by name. With types C, M, C the box's second item is position 2.
  for (size_t i = 0; i < formOrder().size(); ++i) {
    const DBFIELDDEF* d = definitionAt(int(i));
    if (!d || d->type == 'M' || !sameName(fieldName(d), name)) continue;
    // The column is added to a trial copy first, so a line that would be too wide leaves the
    // working copy untouched.
    int16_t trial[kListOrderEntries];
    std::memcpy(trial, orderDialog().order, sizeof trial);
    trial[n] = int16_t(i);
    // The new end mark is needed because Remove All writes -1 into entry 0 alone: the older
    // entries behind it would otherwise become columns again.
    trial[n + 1] = -1;
    if (!listLineFits(trial, fixedCharWidth(dialog))) {
      // Past the 16-bit extent the list could not scroll to the line's end.
      char text[300];
      std::snprintf(text, sizeof text, moduleText(kStringLineTooWide).c_str(), name);
      MessageBox(dialog, text, moduleState().caption, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    std::memcpy(orderDialog().order, trial, sizeof trial);
    showPreview(dialog);
    return;
  }
}

// The dialog works on a copy of the criteria, so the stored ones change only when it answers 1.
void runListCriteria(HWND dialog) {
  HelpContext help(kHelpListCriteria);
  uint8_t copy[kListCriteriaBytes];
  std::memcpy(copy, listViewCriteria(), sizeof copy);
  if (runSelectionDialog(dialog, copy, copy + kSortFieldsAt, copy + kDirectionsAt,
                         moduleText(kStringListCriteriaTitle).c_str()) == 1)
    std::memcpy(listViewCriteria(), copy, sizeof copy);
}

void acceptOrder() {
  std::memcpy(listOrder(), orderDialog().order, sizeof orderDialog().order);
  // No column chosen: the default columns again.
  if (orderDialog().order[0] < 0) resetListOrder();
}

}  // namespace

ListView& listView() { return moduleState().list; }

// With characters 8 pixels wide, 4095 of them make 32760 and fit, while 4096 make 32768 and do
// not.
bool listLineFits(const int16_t* order, int charWidth) {
  return lineLength(order) * size_t(std::max(1, charWidth)) <= size_t(kMaxListExtent);
}

HWND createListBox(HWND parent, HINSTANCE instance) {
  RECT r{};
  GetClientRect(parent, &r);
  // Without LBS_HASSTRINGS the box stores the pointer it is given instead of copying the text.
  // WS_VISIBLE is left out as well: showListView shows the box once it is filled.
  const DWORD style = WS_CHILD | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT |
                      LBS_NOTIFY | LBS_WANTKEYBOARDINPUT;
  HWND box = CreateWindow("listbox", "LIST BOX", style, 0, 0, r.right, r.bottom, parent, HMENU(kListBoxId), instance,
                          nullptr);
  if (!box) return 0;
  SendMessage(box, WM_SETFONT, WPARAM(GetStockObject(SYSTEM_FIXED_FONT)), 0);
  SendMessage(box, LB_SETITEMHEIGHT, 0, MAKELPARAM(fixedLineHeight(box), 0));
  listView().listBox = box;
  listView().charWidth = fixedCharWidth(box);
  return box;
}

bool showListView(HWND box, DBCONTEXT* c) {
  HCURSOR previous = SetCursor(LoadCursor(0, IDC_WAIT));
  SendMessage(box, WM_SETREDRAW, FALSE, 0);
  // The old items go before the lines they point at are cleared.
  SendMessage(box, LB_RESETCONTENT, 0, 0);
  listView().lines.clear();
  listView().records.clear();
  listView().position = -1;
  // The common way out for a refusal: it frees the record list, drops the lines, puts the cursor
  // back and tells the user why. The answer is false, for the caller to return directly.
  auto fail = [&](UINT message) {
    freeRecordList();
    listView().lines.clear();
    listView().records.clear();
    SetCursor(previous);
    if (message == kStringNoMemory) {
      moduleStringBox(kStringNoMemory, MB_OK | MB_ICONEXCLAMATION);
    } else {
      char text[300];
      std::snprintf(text, sizeof text, moduleText(message).c_str(), (unsigned long)kMaxListedRecords);
      moduleBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    return false;
  };

  // List columns are positions in the form order, so the form order has to exist before the list
  // order is built.
  if (formOrder().empty()) buildFormOrder(c);
  buildListOrder();
  // Building the lines moves the current record, so its number is kept to select its line and to
  // go back to it afterwards.
  const uint32_t remembered = c->currentRecord;
  uint32_t count = 0;
  if (!allocRecordList(c)) return fail(kStringNoMemory);
  std::span<uint32_t> list = moduleRecordList();
  const SelectionRange range =
      readSelectionRange(std::span<const uint8_t, kSelectionBlockBytes>(listViewCriteria(), kSelectionBlockBytes));
  const int answer = selectRecords(c, list, range, kActiveRecords, &count);
  if (answer == kStatusNoMemory) return fail(kStringNoMemory);
  // The list box's items end at 32,767: a longer list is refused as a whole rather than cut.
  if (count > kMaxListedRecords) return fail(kStringTooManyRecords);
  if (count > 0) {
    sortRecordList(c, list, listViewCriteria() + kSortFieldsAt, listViewCriteria()[kDirectionsAt], count);
  } else {
    // An empty selection is no failure: the user is told, under the normal cursor, and the list
    // then shows just its two heading lines.
    SetCursor(previous);
    moduleError(kStringNoneSelected);
    SetCursor(LoadCursor(0, IDC_WAIT));
  }

  const std::string header = listHeaderLine();
  int selected = -1;
  try {
    listView().lines.reserve(size_t(count) + 2);
    listView().records.assign(list.begin(), list.begin() + count);
    listView().lines.push_back(header);
    listView().lines.push_back(listSeparatorLine(header));
    for (uint32_t p = 0; p < count; ++p) {
      uint8_t removed = 0;
      const uint32_t n = listView().records[p];
      // A record that cannot be read gets a line of blanks; otherwise the buffer's earlier
      // contents would appear under its number.
      if (gotoRecord(c, n, &removed) != 0) std::memset(recordBuffer(c), ' ', c->recordLength);
      listView().lines.push_back(listRecordLine(c));
      if (n == remembered && selected < 0) selected = int(p) + 2;
    }
  } catch (const std::bad_alloc&) {
    return fail(kStringNoMemory);
  }
  // The span list must not be used from here on; ListView::records holds its own copy of the
  // numbers.
  freeRecordList();
  // Pointers are handed out after the last line is added. A vector that grew later could move its
  // strings and leave the items pointing at freed memory.
  for (const std::string& line : listView().lines)
    if (SendMessage(box, LB_ADDSTRING, 0, LPARAM(line.c_str())) < 0) return fail(kStringNoMemory);

  uint8_t removed = 0;
  if (remembered) gotoRecord(c, remembered, &removed);
  SendMessage(box, LB_SETHORIZONTALEXTENT, WPARAM(std::min<size_t>(header.size() * size_t(listView().charWidth), kMaxListExtent)), 0);
  SendMessage(box, WM_SETREDRAW, TRUE, 0);
  // With no line for the remembered record this is -1, which leaves the box without a selection.
  SendMessage(box, LB_SETCURSEL, WPARAM(selected), 0);
  listView().position = selected >= 0 ? selected - 2 : -1;
  ShowWindow(box, SW_SHOW);
  InvalidateRect(box, nullptr, TRUE);
  SetFocus(box);
  SetCursor(previous);
  return true;
}

// The heading items and an empty selection (0, 1 and -1) give positions -2, -1 and -3, so they
// return before the current record is moved.
void selectListItem() {
  if (!listView().listBox) return;
  const int selection = int(SendMessage(listView().listBox, LB_GETCURSEL, 0, 0));
  listView().position = selection - 2;
  if (listView().position < 0 || size_t(listView().position) >= listView().records.size()) return;
  uint8_t removed = 0;
  gotoRecord(&dbContext(), listView().records[size_t(listView().position)], &removed);
}

// Item 1 is the separator, which selectListItem takes for no record.
int listItemOfRecord(uint32_t record) {
  auto at = std::find(listView().records.begin(), listView().records.end(), record);
  return at == listView().records.end() ? 1 : int(at - listView().records.begin()) + 2;
}

void destroyListView() {
  // The box goes before its lines, since its items point at them. IsWindow covers a box that was
  // already destroyed, for example together with its parent.
  if (listView().listBox && IsWindow(listView().listBox)) DestroyWindow(listView().listBox);
  listView().listBox = 0;
  listView().lines.clear();
  listView().lines.shrink_to_fit();
  listView().records.clear();
  listView().records.shrink_to_fit();
  listView().position = -1;
}

void drawListItem(const DRAWITEMSTRUCT* item) {
  // A change of focus alone draws nothing, and an itemID of -1 means the list has no items.
  if (item->itemAction == ODA_FOCUS || item->itemID == UINT(-1)) return;
  HDC dc = item->hDC;
  const bool selected = item->itemState & ODS_SELECTED;
  RECT r = item->rcItem;
  HBRUSH back = CreateSolidBrush(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  FillRect(dc, &r, back);
  DeleteObject(back);
  // The item data is the pointer passed with LB_ADDSTRING, into ListView::lines.
  const char* text = reinterpret_cast<const char*>(item->itemData);
  if (!text) return;
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  const COLORREF oldText = SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  TextOut(dc, r.left, r.top, text, int(std::strlen(text)));
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldText);
  SelectObject(dc, old);
}

BOOL DEFINELISTORDERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      CENTERDLG(dialog);
      if (formOrder().empty()) buildFormOrder(&dbContext());
      buildListOrder();
      for (size_t i = 0; i < formOrder().size(); ++i)
        if (const DBFIELDDEF* d = definitionAt(int(i)); d && d->type != 'M')
          SendDlgItemMessage(dialog, kIdFields, LB_ADDSTRING, 0, LPARAM(fieldName(d).c_str()));
      SendDlgItemMessage(dialog, kIdFields, LB_SETCURSEL, 0, 0);
      std::memcpy(orderDialog().order, listOrder(), sizeof orderDialog().order);
      showPreview(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case kIdFields:
          // In a 16-bit WM_COMMAND wParam is the control's number alone, and the notification is
          // in the high word of lParam.
          if (HIWORD(lParam) == LBN_DBLCLK) addSelectedField(dialog);
          return TRUE;
        case kIdAdd: addSelectedField(dialog); return TRUE;
        case kIdRemoveLast: {
          const int n = columnCount(orderDialog().order);
          if (n > 0) orderDialog().order[n - 1] = -1;
          showPreview(dialog);
          return TRUE;
        }
        case kIdRemoveAll:
          orderDialog().order[0] = -1;
          showPreview(dialog);
          return TRUE;
        case kIdCriteria: runListCriteria(dialog); return TRUE;
        case IDOK:
        case kIdView:
          acceptOrder();
          // View does what OK does and also opens the list, unless it was showing when the dialog
          // started. Posting lets this procedure finish and end the dialog before the command is
          // handled.
          if (wParam == kIdView && !orderDialog().listShown)
            PostMessage(moduleState().database_window, WM_COMMAND, CMD_LIST_VIEW, 0);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case kIdHelp: sendHelp(); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

int runListOrderDialog(HWND owner) {
  ModuleState& m = moduleState();
  orderDialog().listShown = m.list_view;
  HelpContext help(kHelpListOrder);
  return DialogBox(m.module_instance, "LISTORDER", owner, DEFINELISTORDERDLGPROC) == 1 ? 1 : 0;
}

}  // namespace kvdbmn

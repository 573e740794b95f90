// Find and Find Next: the search dialog, and the walk through the records in name order
// that tests each one for the search text.
#include <kvutil.h>
#include <w16/windows.h>

#include <array>
#include <cstring>

#include "addr_ids.h"
#include "addr_module.h"
#include "address_book.h"

namespace addrbook {
namespace {

// Finds the next record that contains a text in one of its fields. findCommand takes the text from
// the dialog, or for Find Next from the last search, saves pending edits and calls searchBook,
// which positions the index and walks on until recordMatches accepts a record. The text and the
// case setting stay in WindowState between searches. A match becomes the current record and is
// shown in the view that is open; otherwise the starting record is put back.
constexpr int kSearchKept = 37;

// Upper-case forms of every character, to pass over start positions that cannot match
// before the library's comparison is asked.
const std::array<BYTE, 256>& upperTable() {
  // Built on the first call and kept. It is indexed by BYTE, so characters above 127 do not turn
  // into negative indexes.
  static const std::array<BYTE, 256> table = [] {
    std::array<BYTE, 256> t{};
    for (int c = 0; c < 256; ++c) t[size_t(c)] = BYTE(_UTTOUPPER(c));
    return t;
  }();
  return table;
}

// Steps through the active records from the index's position (after a rewind: from the
// first), reading each into a scratch record, until one matches. DB_OK with the match
// current; DB_EOF when none; another status on failure.
WORD walkForMatch(const char* text, bool case_sensitive) {
  Book& b = book();
  Key key{};
  Image image;
  ADDRRECORD scratch;
  for (;;) {
    DWORD number = 0;
    WORD rc = _DBNKEY(b.index, key.data(), &number, b.index_slots);
    // All three statuses mean that the index has no further key, which for a search is an ordinary
    // end.
    if (rc == DB_EOF || rc == DB_BOF || rc == DB_NOTFOUND) return DB_EOF;
    if (rc != DB_OK) return rc;
    BYTE deleted = 0;
    // Reported as kReadFailed so that findCommand can tell a record that cannot be read from a
    // fault in the index.
    if (_DBGETR(b.table, number, image.data(), &deleted, b.table_slots) != DB_OK) return kReadFailed;
    if (deleted) continue;
    imageToRecord(image.data(), scratch);
    if (!recordMatches(scratch, text, case_sensitive)) continue;
    // Number and key change only on a match; the records passed over move just the index's
    // position.
    b.current = number;
    b.key = imageKey(image.data());
    return DB_OK;
  }
}

// Tests by moving to the first record, then puts number, key and index position back as they were.
bool firstRecordIsCurrent() {
  Book& b = book();
  const DWORD current = b.current;
  const Key key = b.key;
  const bool first = moveFirst() == DB_OK && b.current == current;
  b.current = current;
  b.key = key;
  positionAtCurrent();
  return first;
}

// Expects the caller to have put the starting number and key back already; it then moves the index
// there and reloads that record.
void noMatch(UINT format_id) {
  Book& b = book();
  positionAtCurrent();
  if (readCurrent() != DB_OK) showFailure(IDS_ACCESS_FAILED);
  char format[80] = {}, text[160];
  LoadString(moduleState().module_instance, format_id, format, sizeof format);
  // Fits in text: at most 79 characters of format and 37 of search text.
  wsprintf(text, format, windowState().search);
  showWarning(text);
  (void)b;
}

// After a search: the card view probes the neighbours; the list view selects the current
// record's line, or shows the card when the list does not reach it.
void showFound() {
  WindowState& w = windowState();
  if (w.card_view) {
    probeNeighbours();
    return;
  }
  _SETWAITCURSOR(w.inner);
  DWORD position = 0;
  if (positionOfCurrent(position) != DB_OK) {
    showFailure(IDS_ACCESS_FAILED);
  } else if (position <= w.list_lines) {
    SendMessage(w.list, LB_SETCURSEL, WPARAM(position - 1), 0);
  } else {
    const DWORD current = book().current;
    ShowWindow(w.list, SW_HIDE);
    // Switches to the card without enterCardView, which would read the selected line and so
    // replace the match with another record.
    w.card_view = true;
    InvalidateRect(w.inner, nullptr, TRUE);
    book().current = current;
    for (HWND control : w.edits) ShowWindow(control, SW_SHOW);
    for (HWND control : w.labels) ShowWindow(control, SW_SHOW);
    refreshStates();
    probeNeighbours();
    focusFirstField();
  }
  _RESTORECURSOR(w.inner);
}

}  // namespace

WORD searchBook(const char* text, bool case_sensitive, bool from_first) {
  Book& b = book();
  // Find starts at the front, Find Next from the current record, whose index position must be set
  // again because other moves may have shifted it.
  WORD rc = from_first ? _DBREWIND(b.index, b.index_slots) : positionAtCurrent();
  if (rc == DB_OK) rc = walkForMatch(text, case_sensitive);
  return rc;
}

// Looks for the text at each start within each field; a text that runs across two fields is not
// found. An empty text matches nothing.
bool recordMatches(const ADDRRECORD& record, const char* text, bool case_sensitive) {
  const size_t length = std::strlen(text);
  if (length == 0) return false;
  const auto& upper = upperTable();
  const BYTE first = case_sensitive ? BYTE(text[0]) : upper[BYTE(text[0])];
  for (int i = 0; i < kTextFields; ++i) {
    const char* field = fieldText(record, i);
    const size_t field_length = std::strlen(field);
    for (size_t start = 0; start + length <= field_length; ++start) {
      const BYTE c = BYTE(field[start]);
      // Compares first characters before calling the library. For "son" in "Johnson" the starts 0
      // to 4 are tried, and just start 4 reaches the full comparison.
      if ((case_sensitive ? c : upper[c]) != first) continue;
      const int differs = case_sensitive ? _LSTRNCMP(field + start, text, int(length))
                                         : _LSTRNICMP(field + start, text, int(length));
      if (differs == 0) return true;
    }
  }
  return false;
}

void findCommand(bool next) {
  WindowState& w = windowState();
  Book& b = book();
  const ModuleState& m = moduleState();
  if (next) {
    if (!w.search[0]) return;
    // In list view the user may have moved to another line, so Find Next starts from the selected
    // one.
    if (!w.card_view && takeSelectedLine() != DB_OK) return showFailure(IDS_ACCESS_FAILED);
  } else {
    char template_name[20] = {};
    LoadString(m.module_instance, IDS_SEARCH_TEMPLATE, template_name, sizeof template_name);
    if (DialogBox(m.module_instance, template_name, w.child, DLGPROC(ADDRSEARCHDLGPROC)) != 1) return;
  }
  if (saveEdits() != DB_OK) return showFailure(IDS_UPDATE_FAILED);
  // Taken after saveEdits, so that they name the record as it was saved.
  const DWORD start = b.current;
  const Key start_key = b.key;
  WORD rc = searchBook(w.search, w.case_sensitive, !next);
  if (rc == DB_EOF) {
    b.current = start;
    b.key = start_key;
    noMatch(next ? IDS_NO_MORE_OCCURRENCES : IDS_NO_OCCURRENCES);
    return;
  }
  if (rc != DB_OK) {
    b.current = start;
    b.key = start_key;
    positionAtCurrent();
    return showFailure(rc == kReadFailed ? IDS_ACCESS_FAILED : IDS_SEARCH_FAILED);
  }
  if (readCurrent() != DB_OK) return showFailure(IDS_ACCESS_FAILED);
  if (w.card_view) {
    // A match of Find Next lies behind its starting record, so only a fresh Find has to test for
    // the first one.
    if (!next && firstRecordIsCurrent()) setStrip(0, kBitFirst | kBitPrevious);
    else setStrip(kBitFirst | kBitPrevious, 0);
  }
  showFound();
}

}  // namespace addrbook

using namespace addrbook;

BOOL ADDRSEARCHDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowState& w = windowState();
  switch (message) {
    case WM_INITDIALOG:
      CENTERDLG(dialog);
      // The same limit as in the IDOK case, so the user cannot type more than is kept.
      SendDlgItemMessage(dialog, IDC_SEARCH_TEXT, EM_LIMITTEXT, kSearchKept, 0);
      SetDlgItemText(dialog, IDC_SEARCH_TEXT, w.search);
      CheckDlgButton(dialog, IDC_SEARCH_CASE, w.case_sensitive ? 1 : 0);
      // OK is off while there is no text, here and after each change of the field.
      EnableWindow(GetDlgItem(dialog, IDOK), w.search[0] != '\0');
      return TRUE;
    case WM_COMMAND:
      switch (WORD(wParam)) {
        case IDC_SEARCH_CASE:
          w.case_sensitive = !w.case_sensitive;
          // The box is set from the flag after the flip, so the two stay in step.
          CheckDlgButton(dialog, IDC_SEARCH_CASE, w.case_sensitive ? 1 : 0);
          return TRUE;
        case IDC_SEARCH_TEXT:
          if (HIWORD(lParam) == EN_CHANGE)
            EnableWindow(GetDlgItem(dialog, IDOK),
                         GetWindowTextLength(GetDlgItem(dialog, IDC_SEARCH_TEXT)) > 0);
          return TRUE;
        case IDOK: {
          char text[sizeof w.search] = {};
          // The count includes the terminator, so w.search must have at least 38 bytes; text has
          // the same size, which makes the copy fit.
          GetDlgItemText(dialog, IDC_SEARCH_TEXT, text, kSearchKept + 1);
          // Leaves the dialog open when there is nothing to search for.
          if (!text[0]) return TRUE;
          std::strcpy(w.search, text);
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

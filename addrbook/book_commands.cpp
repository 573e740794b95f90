// The commands of the address book's menu, strip and accelerators.
#include <kvutil.h>
#include <w16/windows.h>

#include <cstring>

#include "addr_ids.h"
#include "addr_module.h"
#include "address_book.h"

namespace addrbook {
namespace {

// Accelerator and strip commands to the menu's.
WORD menuCommand(WORD command) {
  // Codes not listed pass through unchanged, so the menu's own commands need no entry and
  // runCommand handles one set of codes.
  switch (command) {
    case ACC_ADD_NEW: case STRIP_NEW: return CMD_ADD_NEW;
    case ACC_FIND: return CMD_FIND;
    case ACC_FIND_NEXT: return CMD_FIND_NEXT;
    case ACC_DELETE: return CMD_DELETE;
    case ACC_UNDELETE: return CMD_UNDELETE;
    case ACC_FIRST: case STRIP_FIRST: return CMD_FIRST;
    case ACC_LAST: case STRIP_LAST: return CMD_LAST;
    case ACC_PREVIOUS: case STRIP_PREVIOUS: return CMD_PREVIOUS;
    case ACC_NEXT: case STRIP_NEXT: return CMD_NEXT;
    case ACC_PRINT: return CMD_PRINT;
    case STRIP_RECORDS: return CMD_VIEW_RECORD;
    case STRIP_LIST: return CMD_VIEW_LIST;
    case STRIP_CANCEL: return CMD_CANCEL_EDITS;
    case STRIP_SELECT: return CMD_SELECT;
    default: return command;
  }
}

// Shows the failure of a step: a record that could not be read, or any other failure.
bool failed(WORD rc, UINT message) {
  // True means that the step failed and the user has been told, so callers can simply return. A
  // record that could not be read overrides the message the caller chose. Some callers ignore the
  // result and want only the message.
  if (rc == DB_OK) return false;
  showFailure(rc == kReadFailed ? IDS_ACCESS_FAILED : message);
  return true;
}

// The list is filled again because a deleted or restored record shifts the lines after it; the
// card only needs to learn whether it still has neighbours.
void afterChange() {
  WindowState& w = windowState();
  if (w.card_view) {
    probeNeighbours();
  } else if (failed(fillList(), IDS_ACCESS_FAILED)) {
    return;
  }
  refreshStates();
}

// Ends in card view with an empty record ready for typing. From the card, pending edits are saved
// first, and a failure there stops the command before the fields are cleared.
void addNew() {
  WindowState& w = windowState();
  Book& b = book();
  if (!w.card_view) {
    if (failed(enterCardView(), IDS_ACCESS_FAILED)) return;
  } else if (failed(saveEdits(), IDS_CREATE_FAILED)) {
    return;
  }
  Image image;
  recordToImage(b.record, image);
  // If the current record is already an empty one, it is reused, so that choosing the command
  // repeatedly does not append a row of blank records.
  if (!b.blank && !imageBlank(image.data())) {
    clearRecord(b.record);
    showRecord(b.record);
    // The fields are cleared first and then read back, so the appended image is made from what the
    // card really holds.
    ADDRRECORD fresh = b.record;
    takeCard(fresh);
    recordToImage(fresh, image);
    if (failed(writeRecord(image, true), IDS_CREATE_FAILED)) return;
    // Only after the successful write do the fields match a stored record.
    editsRead();
  }
  refreshStates();
  probeNeighbours();
  focusFirstField();
}

// In the list the selected line becomes the current record only after the user has confirmed,
// because deleteCurrent works on the current record. When the last record goes, the command ends
// in card view, as an empty book has no list to show.
void deleteRecord() {
  WindowState& w = windowState();
  const ModuleState& m = moduleState();
  char question[80] = {}, caption[40] = {};
  LoadString(m.module_instance, IDS_DELETE_QUESTION, question, sizeof question);
  LoadString(m.module_instance, IDS_DELETE_CAPTION, caption, sizeof caption);
  if (MessageBox(w.child, question, caption, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  if (!w.card_view && failed(takeSelectedLine(), IDS_ACCESS_FAILED)) return;
  if (failed(deleteCurrent(), IDS_DELETE_FAILED)) return;
  if (!bookEmpty()) {
    afterChange();
    if (w.card_view) focusFirstField();
    return;
  }
  if (w.card_view) {
    refreshStates();
  } else if (failed(enterCardView(), IDS_ACCESS_FAILED)) {
    return;
  }
  focusFirstField();
}

void undelete() {
  WindowState& w = windowState();
  if (!book().can_undelete) return;
  if (failed(undeleteRecord(), IDS_RESTORE_FAILED)) return;
  afterChange();
  if (w.card_view) focusFirstField();
}

// Moves one record on and then tries a second step to learn whether Next should stay enabled. With
// A, B and C and A current, it reaches B, then C, and steps back to B. From B it reaches C, the
// second step fails, Next and Last are disabled and C stays current.
void next() {
  if (!windowState().card_view) return;
  if (failed(saveEdits(), IDS_UPDATE_FAILED)) return;
  setStrip(kBitFirst | kBitPrevious, 0);
  WORD rc = moveNext();
  // A read failure has to be caught before the general test below, which takes every other status
  // for the end of the book.
  if (rc == kReadFailed) return (void)failed(rc, IDS_ACCESS_FAILED);
  if (rc != DB_OK) {
    setStrip(0, kBitNext | kBitLast);
    focusFirstField();
    return;
  }
  rc = moveNext();
  if (rc == kReadFailed) return (void)failed(rc, IDS_ACCESS_FAILED);
  if (rc != DB_OK) {
    setStrip(0, kBitNext | kBitLast);
  } else if (failed(movePrevious(), IDS_ACCESS_FAILED)) {
    return;
  }
  // The probing moves are over, so this loads the record where they ended.
  if (failed(readCurrent(), IDS_ACCESS_FAILED)) return;
  focusFirstField();
}

// The mirror of next(): one step back, a second to see whether anything lies before it, and a step
// forward again if something did.
void previous() {
  if (!windowState().card_view) return;
  if (failed(saveEdits(), IDS_UPDATE_FAILED)) return;
  probeNeighbours();
  setStrip(kBitNext | kBitLast, 0);
  WORD rc = movePrevious();
  if (rc == kReadFailed) return (void)failed(rc, IDS_ACCESS_FAILED);
  if (rc != DB_OK) {
    setStrip(0, kBitFirst | kBitPrevious);
    focusFirstField();
    return;
  }
  rc = movePrevious();
  if (rc == kReadFailed) return (void)failed(rc, IDS_ACCESS_FAILED);
  if (rc != DB_OK) {
    setStrip(0, kBitFirst | kBitPrevious);
  } else if (failed(moveNext(), IDS_ACCESS_FAILED)) {
    return;
  }
  if (failed(readCurrent(), IDS_ACCESS_FAILED)) return;
  focusFirstField();
}

// No probing is needed here, since nothing precedes the first record. Edits are saved before the
// move, while their record is still the current one.
void first() {
  if (!windowState().card_view) return;
  if (failed(saveEdits(), IDS_UPDATE_FAILED)) return;
  if (failed(moveFirst(), IDS_ACCESS_FAILED)) return;
  setStrip(kBitNext | kBitLast, kBitFirst | kBitPrevious);
  if (failed(readCurrent(), IDS_ACCESS_FAILED)) return;
  focusFirstField();
}

void last() {
  if (!windowState().card_view) return;
  if (failed(saveEdits(), IDS_UPDATE_FAILED)) return;
  setStrip(kBitFirst | kBitPrevious, kBitNext | kBitLast);
  if (failed(moveLast(), IDS_ACCESS_FAILED)) return;
  if (failed(readCurrent(), IDS_ACCESS_FAILED)) return;
  focusFirstField();
}

// Leaves the card for the list. An untouched new card is deleted, a filled one is saved, and a
// failure of either keeps the card on screen.
void viewList() {
  WindowState& w = windowState();
  Book& b = book();
  if (bookEmpty()) {
    enterListView();  // beeps
    return;
  }
  if (b.blank) {
    // The blank flag only says that the record was appended empty; the user may have typed since,
    // so the fields are taken before the image is judged.
    takeCard(b.record);
    Image image;
    recordToImage(b.record, image);
    if (imageBlank(image.data())) {
      // A card added and left blank is dropped; it is not something to undelete.
      const ADDRRECORD copy = b.undelete_copy;
      const bool could_undelete = b.can_undelete;
      if (failed(deleteCurrent(), IDS_DELETE_FAILED)) return;
      // Puts back what was saved before deleteCurrent, so that a record the user really deleted
      // earlier can still be restored.
      b.undelete_copy = copy;
      b.can_undelete = could_undelete;
      b.blank = false;
    } else if (failed(saveEdits(), IDS_UPDATE_FAILED)) {
      return;
    }
  } else if (failed(saveEdits(), IDS_UPDATE_FAILED)) {
    return;
  }
  _SETWAITCURSOR(w.inner);
  failed(enterListView(), IDS_ACCESS_FAILED);
  _RESTORECURSOR(w.inner);
}

// Switches the selection mark of the list's highlighted record and rewrites that one line, without
// filling the whole list again.
void selectRecord() {
  WindowState& w = windowState();
  Book& b = book();
  if (w.card_view) return;
  const LRESULT line = SendMessage(w.list, LB_GETCURSEL, 0, 0);
  // The list box answers a negative value when no line is selected.
  if (line < 0) return;
  if (failed(findActiveByPosition(DWORD(line) + 1), IDS_RECORD_UPDATE_FAILED)) return;
  if (failed(readCurrent(), IDS_RECORD_UPDATE_FAILED)) return;
  // The record's own mark decides; a name may end in "+" too.
  ADDRRECORD record = b.record;
  takeCard(record);
  record.mark = record.mark == kSelectedMark ? ' ' : kSelectedMark;
  Image image;
  recordToImage(record, image);
  if (failed(writeRecord(image, false), IDS_RECORD_UPDATE_FAILED)) return;
  refreshStates();
  char text[64];
  listLine(b.record, text);
  // Drawing is held back while the line is removed and inserted again, so the list does not
  // flicker.
  SendMessage(w.list, WM_SETREDRAW, FALSE, 0);
  SendMessage(w.list, LB_DELETESTRING, WPARAM(line), 0);
  // Inserting at a given index keeps the line in its place; removing it dropped the selection,
  // which is set again next.
  SendMessage(w.list, LB_INSERTSTRING, WPARAM(line), LPARAM(text));
  SendMessage(w.list, LB_SETCURSEL, WPARAM(line), 0);
  SendMessage(w.list, WM_SETREDRAW, TRUE, 0);
  // Nothing was painted while redrawing was off, so the list is told to repaint.
  InvalidateRect(w.list, nullptr, TRUE);
}

// Answers 0 in list view, which makes the editing commands do nothing there.
HWND focusedEdit() {
  WindowState& w = windowState();
  return w.card_view ? w.focus_window : 0;
}

// The clipboard's text goes in with its control characters (tabs, line breaks) as blanks:
// a field holds one line, and a single-line edit would stop at the first line break.
void pasteCleaned() {
  HWND edit = focusedEdit();
  if (!edit || !IsClipboardFormatAvailable(CF_TEXT)) return;
  char text[80] = {};
  if (OpenClipboard(windowState().inner)) {
    if (HGLOBAL block = GetClipboardData(CF_TEXT)) {
      if (const char* data = static_cast<const char*>(GlobalLock(block))) {
        const size_t size = GlobalSize(block);
        size_t n = 0;
        // Three limits end the copy: the size of the clipboard block, which need not hold a NUL,
        // the 79 characters that fit the buffer, and the NUL itself. A carriage return with its
        // line feed becomes two blanks.
        while (n < size && n < sizeof text - 1 && data[n]) {
          text[n] = BYTE(data[n]) >= 1 && BYTE(data[n]) <= 31 ? ' ' : data[n];
          ++n;
        }
        GlobalUnlock(block);
      }
    }
    CloseClipboard();
  }
  SendMessage(edit, EM_REPLACESEL, 0, LPARAM(text));
  EnableMenuItem(moduleState().menu, CMD_PASTE, MF_BYCOMMAND | MF_ENABLED);
  EnableMenuItem(moduleState().menu, CMD_UNDO, MF_BYCOMMAND | MF_ENABLED);
}

// Serves both cut and copy, which differ only in the message sent to the edit.
void clipboardCommand(UINT message) {
  HWND edit = focusedEdit();
  if (!edit) return;
  const LRESULT selection = SendMessage(edit, EM_GETSEL, 0, 0);
  // EM_GETSEL packs the start of the selection in the low word and its end in the high word; when
  // they are equal nothing is selected, and the command is dropped.
  if (LOWORD(selection) == HIWORD(selection)) return;
  SendMessage(edit, message, 0, 0);
  EnableMenuItem(moduleState().menu, CMD_PASTE, MF_BYCOMMAND | MF_ENABLED);
  EnableMenuItem(moduleState().menu, CMD_UNDO, MF_BYCOMMAND | MF_ENABLED);
}

}  // namespace

// Menu, strip and accelerator commands all arrive here. While no book is open everything is
// ignored except the printer orientation, which does not touch the records.
void runCommand(HWND inner, WORD command) {
  WindowState& w = windowState();
  if (!w.book_open && command != CMD_FRAME_PRINTER_ORIENTATION) return;
  switch (menuCommand(command)) {
    case CMD_FIND: findCommand(false); break;
    case CMD_FIND_NEXT: findCommand(true); break;
    case CMD_ADD_NEW: addNew(); break;
    case CMD_CANCEL_EDITS:
      // Reading the stored record again replaces what was typed in the fields, and that is the
      // whole of cancelling.
      if (!failed(readCurrent(), IDS_ACCESS_FAILED)) focusFirstField();
      break;
    case CMD_DELETE: deleteRecord(); break;
    case CMD_UNDELETE: undelete(); break;
    case CMD_NEXT: next(); break;
    case CMD_PREVIOUS: previous(); break;
    case CMD_FIRST: first(); break;
    case CMD_LAST: last(); break;
    case CMD_VIEW_RECORD:
      _SETWAITCURSOR(inner);
      failed(enterCardView(), IDS_ACCESS_FAILED);
      _RESTORECURSOR(inner);
      break;
    case CMD_VIEW_LIST: viewList(); break;
    case CMD_PRINT: printCommand(); break;
    case CMD_UNDO:
      // The edit is asked first whether it has anything to undo, so the menu items are left alone
      // when it has not.
      if (HWND edit = focusedEdit(); edit && SendMessage(edit, EM_CANUNDO, 0, 0)) {
        SendMessage(edit, EM_UNDO, 0, 0);
        EnableMenuItem(moduleState().menu, CMD_PASTE, MF_BYCOMMAND | MF_ENABLED);
        EnableMenuItem(moduleState().menu, CMD_UNDO, MF_BYCOMMAND | MF_ENABLED);
      }
      break;
    case CMD_CUT: clipboardCommand(WM_CUT); break;
    case CMD_COPY: clipboardCommand(WM_COPY); break;
    case CMD_PASTE: pasteCleaned(); break;
    case CMD_SELECT: selectRecord(); break;
    case CMD_FRAME_PRINTER_ORIENTATION: _GETPRINTERSETUP(inner); break;
    default: break;
  }
}

}  // namespace addrbook

// The address book's MDI child, the hand-over of its menu, accelerators, strip and
// palette to the frame, and the enabling of strip and menu items.
#include <kvutil.h>
#include <module_protocol.h>
#include <w16/windows.h>

#include <iterator>

#include "addr_ids.h"
#include "addr_module.h"
#include "address_book.h"

namespace addrbook {
namespace {

constexpr int kStripHeight = 14;

char g_strip_text[9][10];

// The nine entries that are not gaps use g_strip_text 0 to 8 in the order of kStripStrings, so a
// new button needs a place in both arrays and a higher count in the loops that run to 9.
StripItem g_strip_items[] = {
    {0, STRIP_PICTURE, STRIP_RECORDS, {5013, 5014, 5015}, 1, 24, 12, g_strip_text[0]},
    {0, STRIP_PICTURE, STRIP_LIST, {5016, 5017, 5018}, 1, 24, 12, g_strip_text[1]},
    {0, STRIP_GAP, 0, {0, 0, 0}, 1, 8, 12, nullptr},
    {0, STRIP_PUSH, STRIP_NEW, {0, 0, 0}, 1, 24, 12, g_strip_text[2]},
    {0, STRIP_PUSH, STRIP_CANCEL, {0, 0, 0}, 1, 24, 12, g_strip_text[3]},
    {0, STRIP_GAP, 0, {0, 0, 0}, 1, 8, 12, nullptr},
    {0, STRIP_PICTURE, STRIP_FIRST, {5001, 5002, 5003}, 1, 24, 12, g_strip_text[4]},
    {0, STRIP_PICTURE, STRIP_PREVIOUS, {5010, 5011, 5012}, 1, 24, 12, g_strip_text[5]},
    {0, STRIP_PICTURE, STRIP_NEXT, {5007, 5008, 5009}, 1, 24, 12, g_strip_text[6]},
    {0, STRIP_PICTURE, STRIP_LAST, {5004, 5005, 5006}, 1, 24, 12, g_strip_text[7]},
    {0, STRIP_GAP, 0, {0, 0, 0}, 1, 8, 12, nullptr},
    {0, STRIP_PUSH, STRIP_SELECT, {0, 0, 0}, 1, 24, 12, g_strip_text[8]},
};

StripCreateRecord g_strip_record = {WORD(std::size(g_strip_items)), g_strip_items, 0};

constexpr UINT kStripStrings[9] = {IDS_STRIP_RECORDS, IDS_STRIP_LIST,     IDS_STRIP_NEW,
                                   IDS_STRIP_CANCEL,  IDS_STRIP_FIRST,    IDS_STRIP_PREVIOUS,
                                   IDS_STRIP_NEXT,    IDS_STRIP_LAST,     IDS_STRIP_SELECT};

// A string that fails to load ends the attempt before the window exists, so w.strip stays null and
// the next handOver that is not minimised tries again. The strip is a child of the frame window,
// not of the book's window.
void makeStrip() {
  ModuleState& m = moduleState();
  WindowState& w = windowState();
  for (int i = 0; i < 9; ++i) {
    if (LoadString(m.module_instance, kStripStrings[i], g_strip_text[i], sizeof g_strip_text[i]) <= 0) {
      MessageBox(w.child, "", m.title, MB_OK);
      return;
    }
  }
  w.strip = CreateWindow("buttonStrip", "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m.frame_window, 0,
                         m.frame_instance, &g_strip_record);
}

void enableCommand(UINT command, bool enabled) {
  EnableMenuItem(moduleState().menu, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

bool hasSelection(HWND control) {
  // EM_GETSEL packs the start in the low word and the end in the high word: a bare caret at 5
  // gives 5 and 5, no selection; 2 and 6 is one.
  const LRESULT selection = SendMessage(control, EM_GETSEL, 0, 0);
  return LOWORD(selection) != HIWORD(selection);
}

// The card's placeholder fields hold something the user typed.
bool placeholderTyped() {
  ADDRRECORD typed;
  clearRecord(typed);
  takeCardInto(typed);
  Image image;
  recordToImage(typed, image);
  return !imageBlank(image.data());
}

// Runs as a popup opens, so its items are worked out from the state at that moment. position is
// the popup's place in the menu, so the cases depend on the menu's order.
void initMenuPopup(HMENU popup, int position) {
  WindowState& w = windowState();
  const ModuleState& m = moduleState();
  const Book& b = book();
  switch (position) {
    case 0:
      enableCommand(CMD_PRINT, _PRINTERSELECTED() && (!bookEmpty() || placeholderTyped()));
      break;
    case 1: {
      const bool card = w.card_view;
      const HWND focus = w.focus_window;
      enableCommand(CMD_CUT, card && focus && hasSelection(focus));
      enableCommand(CMD_COPY, card && focus && hasSelection(focus));
      enableCommand(CMD_PASTE, card && IsClipboardFormatAvailable(CF_TEXT));
      enableCommand(CMD_UNDO, card && focus && SendMessage(focus, EM_CANUNDO, 0, 0));
      enableCommand(CMD_CANCEL_EDITS, card && w.edited);
      break;
    }
    case 2:
      enableCommand(CMD_VIEW_LIST, w.card_view && !bookEmpty());
      enableCommand(CMD_VIEW_RECORD, !w.card_view);
      break;
    case 3:
      enableCommand(CMD_SELECT, !w.card_view);
      enableCommand(CMD_FIND, true);
      enableCommand(CMD_FIND_NEXT, w.search[0] != '\0');
      enableCommand(CMD_UNDELETE, b.can_undelete);
      break;
    case 4: {
      const bool visible = m.palette && _ISQBPALETTEVISIBLE(m.palette);
      EnableMenuItem(popup, CMD_FRAME_PALETTE, MF_BYCOMMAND | (visible ? MF_ENABLED : MF_GRAYED));
      CheckMenuItem(popup, CMD_FRAME_PALETTE, MF_BYCOMMAND | (visible ? MF_CHECKED : MF_UNCHECKED));
      break;
    }
    default:
      break;
  }
}

// Opening the icon: the book is opened the first time.
bool queryOpen() {
  WindowState& w = windowState();
  if (w.book_open) {
    handOver(false);
    return true;
  }
  // A refusal leaves the window an icon and w.book_open false, so the next attempt to restore it
  // tries the open again.
  if (openForWindow() != DB_OK) {
    showFailure(IDS_OPEN_FAILED);
    return false;
  }
  handOver(false);
  return true;
}

}  // namespace

void showFailure(UINT string_id) {
  const ModuleState& m = moduleState();
  _PRINTERROR(windowState().child, m.module_instance, m.caption, string_id, MB_ICONEXCLAMATION);
}

void showWarning(const char* text) {
  MessageBox(windowState().child, text, moduleState().title, MB_OK | MB_ICONEXCLAMATION);
}

void setStrip(WORD enable_mask, WORD disable_mask) {
  // The menu's moves go with the strip's.
  constexpr UINT kMoveCommands[4] = {CMD_FIRST, CMD_PREVIOUS, CMD_NEXT, CMD_LAST};
  for (int i = 0; i < 4; ++i) {
    // The four move bits must follow each other from kBitFirst in the order of kMoveCommands: i =
    // 2 gives the bit for CMD_NEXT.
    const WORD bit = WORD(kBitFirst << i);
    if (enable_mask & bit) enableCommand(kMoveCommands[i], true);
    if (disable_mask & bit) enableCommand(kMoveCommands[i], false);
  }
  const HWND strip = windowState().strip;
  if (!strip) return;
  // Bit i belongs to control STRIP_RECORDS + i. The disabling pass comes second, so a bit in both
  // masks ends disabled.
  for (int i = 0; i < 9; ++i)
    if (enable_mask & (1 << i)) SendMessage(strip, WM_COMMAND, STRIP_RECORDS + i, MAKELPARAM(1, STRIP_ENABLE));
  for (int i = 0; i < 9; ++i)
    if (disable_mask & (1 << i)) SendMessage(strip, WM_COMMAND, STRIP_RECORDS + i, MAKELPARAM(0, STRIP_ENABLE));
}

void refreshStates() {
  const WindowState& w = windowState();
  if (w.card_view && bookEmpty()) {
    setStrip(kBitMoves, kBitRecords | kBitList | kBitCancel | kBitSelect);
  } else if (w.card_view) {
    setStrip(kBitList | kBitMoves, kBitRecords | kBitCancel | kBitSelect);
  } else {
    setStrip(kBitRecords | kBitSelect, kBitList | kBitCancel | kBitMoves);
  }
  // Each branch above switches Cancel off, so it is switched on again last when the card has
  // unsaved edits.
  if (w.card_view && w.edited) setStrip(kBitCancel, 0);
}

void editsRead() {
  WindowState& w = windowState();
  w.edited = false;
  setStrip(0, kBitCancel);
  enableCommand(CMD_CANCEL_EDITS, false);
}

// Minimised, the frame gets zeros in place of the menu, accelerators, strip and palette; otherwise
// it gets the module's own. Until m.started is set nothing is sent.
void handOver(bool minimised) {
  ModuleState& m = moduleState();
  WindowState& w = windowState();
  if (!m.started) return;
  PostMessage(m.frame_window, FM_SETMENU, 0, minimised ? 0 : LPARAM(m.menu));
  PostMessage(m.frame_window, FM_SETACCEL, minimised ? 0 : WPARAM(m.accelerators), 0);
  // The strip is made on first need and has to exist before its handle is sent; refreshStates
  // comes last because it sets the strip's buttons.
  if (!minimised && !w.strip) makeStrip();
  SendMessage(m.frame_window, FM_SETCONTROLSTRIP, minimised ? 0 : WPARAM(w.strip),
              MAKELONG(kStripHeight, m.module_index));
  SendMessage(m.frame_window, FM_SETSTATUSSTRIP, 0, 0);
  SendMessage(m.frame_window, FM_SETPALETTE, minimised ? 0 : WPARAM(m.palette), 0);
  if (!minimised) refreshStates();
}

// Until these hooks are bound, showRecord and takeCard do nothing and readCurrent skips its edits
// call, so the book's functions also run without a card.
void bindCardHooks() {
  Book& b = book();
  b.card.show = [](const ADDRRECORD& record) { fillCard(record); };
  b.card.take = [](ADDRRECORD& record) { takeCardInto(record); };
  b.card.edits_read = [] { editsRead(); };
  b.card.states_changed = [] { refreshStates(); };
}

WORD openForWindow() {
  WindowState& w = windowState();
  bool created = false;
  WORD rc = openBookForWindow(created);
  if (rc != DB_OK && !isOpen()) return rc;
  // A pack that failed leaves the unpacked book open (its deleted records marked and
  // skipped): it is used as it is, and its close reports the failure again.
  // Entering a view does nothing when the window is in it already: start from the other.
  if (created || bookEmpty()) {
    w.card_view = false;
    enterCardView();
  } else {
    w.card_view = true;
    // The list view can fail or leave the window in the card view; in both cases card_view is
    // cleared so that enterCardView does its work.
    if (enterListView() != DB_OK || w.card_view) {
      w.card_view = false;
      enterCardView();
    }
  }
  w.book_open = true;
  if (w.card_view) {
    probeNeighbours();
    fillCard(book().record);
    // Comes after the card is filled, so the window starts with no edits flagged.
    editsRead();
  }
  return DB_OK;
}

}  // namespace addrbook

using namespace addrbook;

// Cases that return have dealt with the message completely; those that break go on to
// DefMDIChildProc, which MDI needs for sizing and activation.
LRESULT ADDRBOOKWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowState& w = windowState();
  ModuleState& m = moduleState();
  switch (message) {
    case WM_CREATE:
      w.child = window;
      clearRecord(book().record);
      w.search[0] = '\0';
      // The returned handle is not kept here; the cases below test w.inner before they use it.
      CreateWindow("addrWndClass", "", WS_CHILD, 0, 0, 0, 0, window, 0, m.frame_instance, nullptr);
      return 0;
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED) {
        handOver(true);
      } else if (w.inner) {
        MoveWindow(w.inner, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      }
      break;
    case WM_SETFOCUS:
      if (w.inner) SetFocus(w.inner);
      return 0;
    case WM_COMMAND:
      if (w.inner) return SendMessage(w.inner, WM_COMMAND, wParam, lParam);
      return 0;
    case WM_CLOSE:
      // Closing only turns the window into an icon: the book stays open, and the WM_SIZE that
      // follows takes the menu and strip back from the frame.
      ShowWindow(window, SW_MINIMIZE);
      return 0;
    case WM_QUERYOPEN:
      return queryOpen() ? 1 : 0;
    case WM_INITMENUPOPUP:
      // A nonzero high word marks the window's system menu, whose position would otherwise be
      // taken for one of the book's popups.
      if (!HIWORD(lParam)) initMenuPopup(HMENU(wParam), int(LOWORD(lParam)));
      return 0;
    case WM_MDIACTIVATE:
      // wParam is nonzero when the window is being activated. An icon can be the active child, and
      // then the frame gets zeros rather than the menu.
      if (wParam && m.started) {
        SendMessage(m.frame_window, FM_CHILDACTIVATED, m.module_index, LPARAM(window));
        handOver(IsIconic(window) != 0);
      }
      break;
    case AM_PALETTEREFRESH:
    case AM_FRAMESIZED:
      if (m.palette) SendMessage(m.palette, message, wParam, lParam);
      return 0;
    case WM_DESTROY:
      w.child = 0;
      m.mdi_child = 0;
      break;
    default:
      break;
  }
  return DefMDIChildProc(window, message, wParam, lParam);
}

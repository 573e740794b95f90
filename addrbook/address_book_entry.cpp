// The address book module's entry point for the frame, its start-up and its window's
// creation.
#include <allocate_error_reports.h>
#include <create_qb_palette.h>
#include <kvutil.h>
#include <module_protocol.h>
#include <w16/windows.h>

#include <cstring>

#include "addr_ids.h"
#include "addr_module.h"
#include "address_book.h"

namespace addrbook {
namespace {

// The buttons of the module's palette; the palette sorts the table in place.
QuickButtonEntry g_palette_table[] = {
    {15000, QB_SHOWN, CMD_CUT},
    {15001, QB_SHOWN, CMD_COPY},
    {15002, QB_SHOWN, CMD_PASTE},
    {15062, 0, CMD_FIND},
    {15063, 0, CMD_FIND_NEXT},
    {15005, 0, CMD_PRINT},
    {15006, 0, CMD_FRAME_PRINTER_SETUP},
    {15011, 0, CMD_FRAME_PRINTER_ORIENTATION},
    {15077, 0, CMD_FRAME_FAX},
    {0, 0, 0},
};

// An empty or missing string yields zero characters and so counts as a failure, which initModule
// passes on to the frame.
bool loadText(UINT id, char* buffer, int size) {
  return LoadString(moduleState().module_instance, id, buffer, size) > 0;
}

// The class is named by m.caption, so the caption must be loaded before this runs, and
// createWindow asks for the window by the same name. The block comes zeroed from LPTR, which
// leaves the members not set below (extra bytes, menu name) at zero.
bool registerChildClass() {
  ModuleState& m = moduleState();
  HLOCAL block = LocalAlloc(LPTR, sizeof(WNDCLASS));
  if (!block) {
    reportLocalAllocateError(ERR_CLASS_BLOCK);
    return false;
  }
  auto* wc = static_cast<WNDCLASS*>(LocalLock(block));
  wc->style = CS_HREDRAW | CS_VREDRAW;
  wc->lpfnWndProc = ADDRBOOKWNDPROC;
  wc->hInstance = m.frame_instance;
  wc->hIcon = _ULOADICON(PIC_ADDRESS_ICON);
  wc->hCursor = LoadCursor(0, IDC_ARROW);
  // Windows takes a system colour as a brush when one is added to its index; the added one keeps
  // colour index 0 distinct from no brush.
  wc->hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
  wc->lpszClassName = m.caption;
  bool ok = true;
  if (!wc->hCursor || !wc->hIcon) {
    reportWindowsAllocateError(ERR_CLASS_RESOURCES);
    ok = false;
  } else if (!RegisterClass(wc)) {
    reportWindowsAllocateError(ERR_CLASS_REGISTRATION);
    ok = false;
  }
  // Failures above only clear ok, so that this release is reached on every path once the block
  // exists.
  LocalUnlock(block);
  LocalFree(block);
  return ok;
}

// Runs every step even after one has failed and answers 1 only if all succeeded. A null init
// answers 0 before any state is touched. It has to come before the first AM_CREATEWINDOW, because
// the window classes, the titles and the book's folder are set up here.
LPARAM initModule(HINSTANCE frame_instance, ModuleInit* init) {
  if (!init) return 0;
  ModuleState& m = moduleState();
  m.started = 1;
  m.frame_window = init->frame_window;
  m.module_index = init->module_index;
  m.frame_instance = frame_instance;
  m.printer_ic = init->printer_ic;
  m.help_context = HELP_ADDRESS;
  std::memcpy(m.data_directory, init->data_directory, sizeof m.data_directory);
  // The copy takes the whole array, so the last byte is forced to NUL in case the source filled
  // it.
  m.data_directory[sizeof m.data_directory - 1] = '\0';
  // Fixed now, so that a later change of directory never moves the book.
  book().folder = bookFolder(m.data_directory);
  bindCardHooks();

  bool ok = loadText(IDS_MODULE_CAPTION, m.caption, sizeof m.caption);
  // loadText stands left of && so that the title is loaded even when the caption failed; the steps
  // below follow the same pattern.
  ok = loadText(IDS_MODULE_TITLE, m.title, sizeof m.title) && ok;

  m.palette = createQBPalette(m.module_instance, m.title, g_palette_table);

  m.menu = LoadMenu(m.module_instance, MAKEINTRESOURCE(IDM_ADDRESS));
  m.accelerators = LoadAccelerators(m.module_instance, MAKEINTRESOURCE(IDA_ADDRESS));
  bool popups = false;
  // The frame's Window and Help popups go on the end of the menu, where removeModuleMenu later
  // expects them. Without a menu, popups stays false and the start fails.
  if (m.menu) {
    popups = AppendMenu(m.menu, MF_POPUP, UINT(uintptr_t(init->window_popup)), init->window_text) != 0;
    popups = AppendMenu(m.menu, MF_POPUP, UINT(uintptr_t(init->help_popup)), init->help_text) != 0 && popups;
  }
  ok = ok && popups && m.accelerators;

  ok = registerChildClass() && ok;
  ok = registerInnerClass() && ok;

  std::memset(init->title, 0, sizeof init->title);
  lstrcpyn(init->title, m.title, sizeof init->title);

  DBFIELDDEF* fields = fieldDefinitions();
  for (int i = 0; i < kFieldCount; ++i) {
    char name[11] = {};
    // Eleven bytes hold a name of ten characters and its NUL. A string that fails to load leaves
    // the built-in name in place and the loop goes on to the next field, but the start as a whole
    // is reported as failed.
    if (!loadText(UINT(IDS_FIELD_NAME_FIRST + i), name, sizeof name)) {
      ok = false;
      continue;
    }
    std::memcpy(fields[i].name, name, sizeof name);
  }
  return ok ? 1 : 0;
}

// DestroyMenu also destroys the popups still attached, and the last two came from the frame, so
// they are detached first. With six items, positions 5 and then 4 are removed; going from the end
// keeps the second position valid.
void removeModuleMenu() {
  ModuleState& m = moduleState();
  if (!m.menu) return;
  const int count = GetMenuItemCount(m.menu);
  if (count > 0) RemoveMenu(m.menu, UINT(count - 1), MF_BYPOSITION);
  if (count > 1) RemoveMenu(m.menu, UINT(count - 2), MF_BYPOSITION);
  DestroyMenu(m.menu);
  m.menu = 0;
}

// Only a warning: the caller goes on to open the book whatever this finds.
void warnOfLowDisk() {
  if (enoughDiskSpace()) return;
  char text[512] = {};
  loadText(IDS_LOW_DISK, text, sizeof text);
  showWarning(text);
}

int showCommand(WORD show) { return show == 1 ? SW_MINIMIZE : show == 2 ? SW_MAXIMIZE : SW_RESTORE; }

// Answers the module's one window, making it if needed, or 0 on failure. In show, 1 means
// minimised, 2 maximised and anything else normal. A new window goes through creation, the check
// of its controls, the opening of the book and the showing of the inner window, and a failure on
// the way destroys the child again.
HWND createWindow(HINSTANCE owner, HWND mdi_client, WORD show) {
  ModuleState& m = moduleState();
  WindowState& w = windowState();
  // The frame asks again when the book's marker file is dropped or named: the one window
  // answers, shown as asked; the book is never opened twice.
  if (m.mdi_child && IsWindow(m.mdi_child)) {
    SendMessage(mdi_client, WM_MDIACTIVATE, WPARAM(m.mdi_child), 0);
    if (show == 1) ShowWindow(m.mdi_child, SW_MINIMIZE);
    else if (show == 2) SendMessage(mdi_client, WM_MDIMAXIMIZE, WPARAM(m.mdi_child), 0);
    else if (IsIconic(m.mdi_child)) SendMessage(mdi_client, WM_MDIRESTORE, WPARAM(m.mdi_child), 0);
    (void)showCommand;
    return m.mdi_child;
  }
  // Set for the time in which WM_MDICREATE runs the window procedures, and cleared on each way out
  // below.
  w.creating = true;
  MDICREATESTRUCT mdi{};
  mdi.szClass = m.caption;
  mdi.szTitle = m.title;
  mdi.hOwner = owner;
  mdi.x = mdi.y = mdi.cx = int16_t(CW_USEDEFAULT);
  mdi.cy = 310;
  mdi.style = show == 1 ? WS_MINIMIZE : show == 2 ? WS_MAXIMIZE : 0;
  HWND child = HWND(SendMessage(mdi_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi)));
  if (!child) {
    w.creating = false;
    return 0;
  }
  // The child can exist although some of its controls could not be made; such a window is
  // destroyed before its handle is recorded.
  if (!controlsComplete()) {
    SendMessage(mdi_client, WM_MDIDESTROY, WPARAM(child), 0);
    w.creating = false;
    return 0;
  }
  m.mdi_child = child;
  w.creating = false;
  // A window that starts minimised does not open the book here, so it neither warns of low disk
  // space nor reports a failed opening.
  if (show != 1) {
    warnOfLowDisk();
    if (openForWindow() != DB_OK) {
      showFailure(IDS_OPEN_FAILED);
      SendMessage(mdi_client, WM_MDIDESTROY, WPARAM(child), 0);
      // With the handle cleared, the next request from the frame makes a new window instead of
      // activating this one.
      m.mdi_child = 0;
      return 0;
    }
    handOver(false);
  }
  ShowWindow(w.inner, SW_SHOW);
  return child;
}

LPARAM helpContext(WPARAM kind) {
  if (kind == HELPKIND_KEYBOARD) return HELP_ADDRESS_KEYBOARD;
  if (kind == HELPKIND_COMMANDS) return HELP_ADDRESS_COMMANDS;
  return HELP_ADDRESS;
}

// Edits are saved before the book closes, since saving needs the open table. A failed save is
// reported and the closing still follows. book_open alone is not enough to go on, because
// fileInUse leaves it set while the book is suspended, so isOpen() is asked too.
void queryClose() {
  WindowState& w = windowState();
  if (!w.book_open || !isOpen()) return;
  if (saveEdits() != DB_OK) showFailure(IDS_UPDATE_FAILED);
  if (closeBook() != DB_OK) showFailure(IDS_CLOSE_FAILED);
  w.book_open = false;
}

// A closing of zero passes the path to suspendFor; any other value resumes the book, but only if
// it is suspended. When resuming fails, book_open is cleared, and runCommand then ignores the
// commands that need a book.
void fileInUse(WPARAM closing, LPCSTR path) {
  WindowState& w = windowState();
  if (!w.book_open) return;
  if (closing == 0) {
    if (suspendFor(path) != DB_OK) showFailure(IDS_CLOSE_FAILED);
  } else if (book().suspended) {
    if (resumeBook() != DB_OK) {
      w.book_open = false;
      showFailure(IDS_OPEN_FAILED);
    }
  }
}

}  // namespace

// Built on the first call, which lets LIBMAIN store the instance before anything else has run.
ModuleState& moduleState() {
  static ModuleState m;
  return m;
}

WindowState& windowState() {
  static WindowState w;
  return w;
}

}  // namespace addrbook

using namespace addrbook;

LPCSTR moduleErrorCaption() { return moduleState().caption; }

// Keeps just the library's own instance, needed for its strings and menu; what belongs to the
// frame arrives later with AM_INIT.
extern "C" int LIBMAIN(HINSTANCE instance, WORD /*data_segment*/, WORD /*heap_size*/,
                       LPSTR /*command_line*/) {
  moduleState().module_instance = instance;
  return 1;
}

extern "C" int WEP(int /*parameter*/) { return 1; }

// The frame drives the module through this one procedure: AM_INIT first, then AM_CREATEWINDOW, and
// AM_TERMINATE to take the menu apart. The meaning of wParam and lParam changes with each message,
// and unknown messages answer 0.
LPARAM _SENDAPP(HINSTANCE instance, UINT message, WPARAM wParam, LPARAM lParam) {
  ModuleState& m = moduleState();
  switch (message) {
    case AM_CREATEWINDOW:
      m.started = WORD(wParam);
      // lParam packs the MDI client window in its low word and the show state in its high word;
      // the new window goes back as a 16-bit handle.
      return LPARAM(WORD(uintptr_t(createWindow(instance, HWND(LOWORD(lParam)), HIWORD(lParam)))));
    case AM_INIT:
      return initModule(instance, reinterpret_cast<ModuleInit*>(lParam));
    case AM_TERMINATE:
      removeModuleMenu();
      return 0;
    case AM_QUERYCLOSE:
      queryClose();
      // The answer is 1 even when saving or closing failed; queryClose has shown the failure by
      // then.
      return 1;
    case AM_PRINTERCHANGE:
      m.printer_ic = HDC(wParam);
      return 0;
    case AM_SAVEWINDOWS:
      if (lParam && m.mdi_child)
        reinterpret_cast<EnumWindowsCallbackProc>(lParam)(WORD(wParam), m.mdi_child, 0);
      return 0;
    case AM_STARTED:
      m.started = WORD(wParam);
      return 0;
    case AM_ACTIVECHANGED:
      if (windowState().book_open && isOpen() && flushBook() != DB_OK) showFailure(IDS_UPDATE_FAILED);
      return 0;
    case AM_STRIPRELEASED:
      windowState().strip = 0;
      return 0;
    case AM_HELPCONTEXT:
      return helpContext(wParam);
    case FM_FILEINUSE:
      fileInUse(wParam, reinterpret_cast<LPCSTR>(lParam));
      return 0;
    case AM_PALETTEREFRESH:
    case AM_FRAMESIZED:
      if (m.palette) SendMessage(m.palette, message, wParam, lParam);
      return 0;
    default:
      return 0;
  }
}

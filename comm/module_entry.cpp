// The communications module's entry point for the frame, its start-up and its window's
// creation.
#include <allocate_error_reports.h>
#include <create_qb_palette.h>
#include <kvutil.h>
#include <module_protocol.h>
#include <w16/windows.h>

#include <cstdio>
#include <cstring>

#include "term_ids.h"
#include "term_module.h"

namespace kvterm {
namespace {

// The palette's buttons; the palette sorts the table in place.
QuickButtonEntry g_palette_table[] = {
    {15001, QB_SHOWN, CMD_COPY},
    {15002, QB_SHOWN, CMD_PASTE},
    {15004, QB_SHOWN, CMD_CAPTURE},
    {15064, QB_SHOWN, CMD_MODEM_SETTINGS},
    {15065, 0, CMD_TERMINAL_SETTINGS},
    {15066, 0, CMD_DOWNLOAD_DIRECTORY},
    {15067, 0, CMD_PAUSE_CAPTURE},
    {15068, 0, CMD_CAPTURE},
    {15069, QB_SHOWN, CMD_CLEAR_DISPLAY},
    {0, 0, 0},
};

// A missing or empty string counts as failure here, while moduleString turns it into an empty
// text.
bool loadText(UINT id, char* buffer, int size) {
  return LoadString(moduleState().module_instance, id, buffer, size) > 0;
}

// Takes over the frame's data and sets up the palette, menu, window classes and status bar.
// Returns 0 if init is null, a required string is missing or the classes cannot be registered;
// what was created before that point stays in ModuleState.
LPARAM initModule(HINSTANCE frame_instance, ModuleInit* init) {
  if (!init) return 0;
  ModuleState& m = moduleState();
  m.started = 1;
  m.frame_window = init->frame_window;
  m.module_index = init->module_index;
  m.frame_instance = frame_instance;

  // Loaded first because the palette and the title handed back to the frame both use it.
  if (!loadText(IDS_MODULE_TITLE, m.title, sizeof m.title)) return 0;
  if (!loadText(IDS_CLASS_NAME, m.class_name, sizeof m.class_name)) return 0;

  m.palette = createQBPalette(m.module_instance, m.title, g_palette_table);

  m.menu = LoadMenu(m.module_instance, MAKEINTRESOURCE(IDM_TERMINAL));
  if (m.menu) {
    // The frame's two popups must be the last items, as removeModuleMenu finds them by position.
    AppendMenu(m.menu, MF_POPUP, UINT(uintptr_t(init->window_popup)), init->window_text);
    AppendMenu(m.menu, MF_POPUP, UINT(uintptr_t(init->help_popup)), init->help_text);
  }

  if (!registerClasses()) return 0;

  m.status = CreateWindow("WTermStatus", "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m.frame_window, 0,
                          m.frame_instance, nullptr);
  m.status_height = statusHeight();

  std::memset(init->title, 0, sizeof init->title);
  lstrcpyn(init->title, m.title, sizeof init->title);
  // Copies the full size of the destination, so the frame's array must be at least that large; the
  // last byte is then forced to NUL.
  std::memcpy(m.data_directory, init->data_directory, sizeof m.data_directory);
  m.data_directory[sizeof m.data_directory - 1] = '\0';
  std::memcpy(m.program_directory, init->program_directory, sizeof m.program_directory);
  m.program_directory[sizeof m.program_directory - 1] = '\0';
  return 1;
}

// DestroyMenu also destroys attached popups, and the last two belong to the frame, so they are
// detached first. Going from the end keeps the positions valid: with 7 items, 6 is removed and
// then 5. Clearing the handle makes a second call do nothing.
void removeModuleMenu() {
  ModuleState& m = moduleState();
  if (!m.menu) return;
  const int count = GetMenuItemCount(m.menu);
  if (count > 0) RemoveMenu(m.menu, UINT(count - 1), MF_BYPOSITION);
  if (count > 1) RemoveMenu(m.menu, UINT(count - 2), MF_BYPOSITION);
  DestroyMenu(m.menu);
  m.menu = 0;
}

// In show, 1 means minimized and 2 maximized. Any other value opens a window normally, or restores
// the existing one if it is an icon.
HWND createWindow(HINSTANCE owner, HWND mdi_client, WORD show) {
  ModuleState& m = moduleState();
  // One terminal window: a second start shows the one there is.
  if (m.terminal && IsWindow(m.terminal)) {
    SendMessage(mdi_client, WM_MDIACTIVATE, WPARAM(m.terminal), 0);
    if (show == 1) ShowWindow(m.terminal, SW_MINIMIZE);
    else if (show == 2) SendMessage(mdi_client, WM_MDIMAXIMIZE, WPARAM(m.terminal), 0);
    else if (IsIconic(m.terminal)) SendMessage(mdi_client, WM_MDIRESTORE, WPARAM(m.terminal), 0);
    return m.terminal;
  }
  MDICREATESTRUCT mdi{};
  mdi.szClass = m.class_name;
  mdi.szTitle = m.title;
  mdi.hOwner = owner;
  mdi.x = mdi.y = mdi.cx = mdi.cy = int16_t(CW_USEDEFAULT);
  mdi.style = show == 1 ? WS_MINIMIZE : show == 2 ? WS_MAXIMIZE : 0;
  return HWND(SendMessage(mdi_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi)));
}

// Returns 0 to refuse closing while a transfer runs, otherwise 1. A transfer that is already
// ending, with a negative state, does not hold up the close.
LPARAM queryClose() {
  ModuleState& m = moduleState();
  TermState& t = termState();
  if (t.transfer_state > 0) {
    showModuleMessage(m.terminal, IDS_CANCEL_TRANSFER_FIRST, MB_OK | MB_ICONSTOP);
    return 0;
  }
  // Set before the disconnect below, because disconnect and connectCommand skip updating the menu,
  // strip and status bar once the module is closing.
  m.closing = true;
  saveDownloadPath(t.settings, m.title);
  // The connect command is a toggle, so it is sent only while connected; otherwise it would open
  // the port.
  if (t.connected && m.terminal) SendMessage(m.terminal, WM_COMMAND, CMD_CONNECT, 0);
  // A capture started while disconnected is saved as a disconnect saves one.
  saveCapture(true);
  return 1;
}

}  // namespace

// The one shared instance, created on first use; all code that calls this sees and changes the
// same state.
ModuleState& moduleState() {
  static ModuleState m;
  return m;
}

TermState& termState() {
  static TermState t;
  return t;
}

TerminalScreen& screenMemory() {
  static TerminalScreen s;
  return s;
}

// Returns the caller's buffer, so the text lives only as long as that buffer, which needs room for
// at least the NUL.
const char* moduleString(UINT id, char* buffer, int size) {
  if (LoadString(moduleState().module_instance, id, buffer, size) <= 0) buffer[0] = '\0';
  return buffer;
}

void showModuleMessage(HWND owner, UINT id, UINT flags) {
  char text[256];
  MessageBox(owner, moduleString(id, text, sizeof text), "", flags);
}

}  // namespace kvterm

using namespace kvterm;

LPCSTR moduleErrorCaption() { return moduleState().title; }

// Keeps the module's own instance, from which strings and menus are loaded; the instance passed to
// _SENDAPP is stored separately as the frame's.
extern "C" int LIBMAIN(HINSTANCE instance, WORD /*data_segment*/, WORD /*heap_size*/,
                       LPSTR /*command_line*/) {
  moduleState().module_instance = instance;
  return 1;
}

extern "C" int WEP(int /*parameter*/) { return 1; }

// Dispatches the frame's messages; the meaning of wParam and lParam depends on the message, and
// unknown ones return 0.
LPARAM _SENDAPP(HINSTANCE instance, UINT message, WPARAM wParam, LPARAM lParam) {
  ModuleState& m = moduleState();
  switch (message) {
    case AM_CREATEWINDOW:
      m.started = WORD(wParam);
      // The low word of lParam is the MDI client window and the high word the show mode; the
      // window handle goes back as a 16-bit value.
      return LPARAM(WORD(uintptr_t(createWindow(instance, HWND(LOWORD(lParam)), HIWORD(lParam)))));
    case AM_INIT:
      return initModule(instance, reinterpret_cast<ModuleInit*>(lParam));
    case AM_TERMINATE:
      removeModuleMenu();
      return 0;
    case AM_QUERYCLOSE:
      return queryClose();
    case AM_SAVEWINDOWS:
      // lParam is a callback from the frame, called once for the terminal window if there is one.
      if (lParam && m.terminal)
        reinterpret_cast<EnumWindowsCallbackProc>(lParam)(WORD(wParam), m.terminal, 0);
      return 0;
    case AM_STARTED:
      m.started = WORD(wParam);
      return 0;
    case AM_STRIPRELEASED:
      m.strip = 0;
      return 0;
    case AM_HELPCONTEXT:
      return wParam == HELPKIND_KEYBOARD ? HELP_TERMINAL_KEYBOARD
             : wParam == HELPKIND_COMMANDS ? HELP_TERMINAL_COMMANDS
                                           : HELP_TERMINAL;
    case AM_PALETTEREFRESH:
    case AM_FRAMESIZED:
      if (m.palette) SendMessage(m.palette, message, wParam, lParam);
      return 0;
    default:
      return 0;
  }
}

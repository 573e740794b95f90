// The label maker's entry point for the frame, its start-up and its one document window.
#include <allocate_error_reports.h>
#include <create_qb_palette.h>
#include <kvutil.h>
#include <module_protocol.h>
#include <w16/windows.h>

#include <cstring>

#include "label_exports.h"
#include "label_ids.h"
#include "label_module.h"

namespace labels {
namespace {

// The palette's buttons; the palette sorts the table in place.
QuickButtonEntry g_palette_table[] = {
    {15000, QB_SHOWN, CMD_CUT},        {15001, QB_SHOWN, CMD_COPY},   {15002, QB_SHOWN, CMD_PASTE},
    {15004, QB_SHOWN, CMD_SAVE},       {15005, QB_SHOWN, CMD_PRINT},  {15008, 0, CMD_NEW},
    {15007, 0, CMD_OPEN},              {15010, 0, CMD_DELETE},        {15048, 0, CMD_CHARACTER},
    {15006, 0, CMD_FRAME_PRINTER_SETUP}, {15011, 0, CMD_FRAME_ORIENTATION}, {0, 0, 0},
};

// The caption serves as the class name, so it must be loaded first; createWindow asks for the
// window by the same text. A missing icon or cursor fails the start before anything is registered.
bool registerClasses() {
  ModuleState& m = state();
  WNDCLASS wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = LABELWNDPROC;
  wc.hInstance = m.frame_instance;
  wc.hIcon = _ULOADICON(PIC_LABEL_ICON);
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  wc.lpszClassName = m.caption;
  if (!wc.hIcon || !wc.hCursor || !RegisterClass(&wc)) return false;
  WNDCLASS status{};
  status.style = CS_HREDRAW | CS_VREDRAW;
  status.lpfnWndProc = WSTATUSPROC;
  status.hInstance = m.frame_instance;
  status.hCursor = LoadCursor(0, IDC_ARROW);
  status.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  status.lpszClassName = "LBSTATUSWND";
  return RegisterClass(&status) != 0;
}

// The order matters: the strings come before the palette and the classes that use them, the
// classes before the status window, and the names, directories and printer before chooseFirstJob.
// A failed step does not end the function; it shows in the final 0.
LPARAM initModule(HINSTANCE frame_instance, ModuleInit* init) {
  if (!init) return 0;
  ModuleState& m = state();
  m.started = 1;
  m.frame_window = init->frame_window;
  m.module_index = init->module_index;
  m.frame_instance = frame_instance;
  m.printer = init->printer_ic;
  lstrcpyn(m.data_directory, init->data_directory, sizeof m.data_directory);
  lstrcpyn(m.program_directory, init->program_directory, sizeof m.program_directory);
  m.help_context = HELP_MODULE;
  bool ok = LoadString(m.module_instance, IDS_CAPTION, m.caption, sizeof m.caption) > 0;
  // The call stands before ok, so the title is loaded even when the caption was not.
  ok = LoadString(m.module_instance, IDS_TITLE, m.title, sizeof m.title) > 0 && ok;
  m.palette = createQBPalette(m.module_instance, m.title, g_palette_table);
  m.menu = LoadMenu(m.module_instance, MAKEINTRESOURCE(IDM_LABEL));
  m.accelerators = LoadAccelerators(m.module_instance, MAKEINTRESOURCE(IDA_LABEL));
  // These two popups belong to the frame and are only attached here; removeModuleMenu takes them
  // off again.
  bool steps = m.menu && AppendMenu(m.menu, MF_POPUP, UINT(uintptr_t(init->window_popup)), init->window_text) &&
               AppendMenu(m.menu, MF_POPUP, UINT(uintptr_t(init->help_popup)), init->help_text);
  steps = steps && registerClasses();
  steps = steps && LoadString(m.module_instance, IDS_LABEL, m.label_name, sizeof m.label_name) > 0 &&
          LoadString(m.module_instance, IDS_ENVELOPE, m.envelope_name, sizeof m.envelope_name) > 0;
  if (steps) chooseFirstJob();
  m.status = CreateWindow("LBSTATUSWND", m.title, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m.frame_window, 0,
                          m.frame_instance, nullptr);
  // Dialog units are eighths of the base height, so this is 10 of them: a base height of 16 pixels
  // gives 20.
  m.status_height = HIWORD(GetDialogBaseUnits()) * 10 / 8;
  std::memset(init->title, 0, sizeof init->title);
  lstrcpyn(init->title, m.title, sizeof init->title);
  return steps && ok && m.accelerators && m.status ? 1 : 0;
}

HWND createWindow(HWND mdi_client, WORD show) {
  ModuleState& m = state();
  // The module keeps one job and one window: a second request answers that window.
  if (m.window && IsWindow(m.window)) {
    SendMessage(mdi_client, WM_MDIACTIVATE, WPARAM(m.window), 0);
    // A show value of 1 asks for an icon, so an iconic window then stays one.
    if (IsIconic(m.window) && show != 1) SendMessage(mdi_client, WM_MDIRESTORE, WPARAM(m.window), 0);
    return m.window;
  }
  MDICREATESTRUCT mdi{};
  mdi.szClass = m.caption;
  mdi.szTitle = m.title;
  mdi.hOwner = m.frame_instance;
  mdi.x = mdi.y = mdi.cx = mdi.cy = int16_t(CW_USEDEFAULT);
  mdi.style = show == 1 ? WS_MINIMIZE : show == 2 ? WS_MAXIMIZE : 0;
  // The window gets its creation messages before this assignment, so its procedure cannot rely on
  // m.window yet.
  m.window = HWND(SendMessage(mdi_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi)));
  return m.window;
}

// DestroyMenu also destroys attached popups, so the frame's two, which initModule appended last,
// are removed first. Going from the end keeps the second position valid.
void removeModuleMenu() {
  ModuleState& m = state();
  if (!m.menu) return;
  const int count = GetMenuItemCount(m.menu);
  if (count > 0) RemoveMenu(m.menu, UINT(count - 1), MF_BYPOSITION);
  if (count > 1) RemoveMenu(m.menu, UINT(count - 2), MF_BYPOSITION);
  DestroyMenu(m.menu);
  m.menu = 0;
}

LPARAM helpContext(WPARAM kind) {
  switch (kind) {
    case HELPKIND_KEYBOARD: return HELP_KEYBOARD;
    case HELPKIND_COMMANDS: return HELP_COMMANDS;
    // These kinds get the context of the moment, which HelpContext changes while a dialog is up.
    case HELPKIND_MODULE: case HELPKIND_F1: case HELPKIND_DIALOG: return LPARAM(state().help_context);
    default: return HELP_MODULE;
  }
}

}  // namespace

// Built at the first call, so it is ready whichever function asks first.
ModuleState& state() {
  static ModuleState m;
  return m;
}

// A missing string gives an empty text, and one beyond 255 characters is cut.
std::string text(UINT id) {
  char buffer[256] = {};
  LoadString(state().module_instance, id, buffer, sizeof buffer);
  return buffer;
}

int message(HWND owner, UINT id, UINT flags, const char* caption) {
  return MessageBox(owner, text(id).c_str(), caption ? caption : state().caption, flags);
}

}  // namespace labels

using namespace labels;

LPCSTR moduleErrorCaption() { return state().caption; }

extern "C" int LIBMAIN(HINSTANCE instance, WORD, WORD, LPSTR) {
  // The string, menu and dialog resources are loaded through this instance, so it has to be set
  // before AM_INIT arrives.
  state().module_instance = instance;
  return 1;
}

extern "C" int WEP(int) { return 1; }

// The frame's one way into the module; what wParam and lParam hold depends on the message, and
// unknown messages get 0.
LPARAM _SENDAPP(HINSTANCE instance, UINT msg, WPARAM wParam, LPARAM lParam) {
  ModuleState& m = state();
  switch (msg) {
    case AM_CREATEWINDOW:
      m.started = WORD(wParam);
      return LPARAM(WORD(uintptr_t(createWindow(HWND(LOWORD(lParam)), HIWORD(lParam)))));
    case AM_INIT: return initModule(instance, reinterpret_cast<ModuleInit*>(lParam));
    case AM_TERMINATE: removeModuleMenu(); return 0;
    // Only -1 from querySaveJob is answered with 0; its other results let the close go on.
    case AM_QUERYCLOSE: return querySaveJob(m.frame_window) == -1 ? 0 : 1;
    case AM_PRINTERCHANGE:
      m.printer = HDC(wParam);
      if (m.window) InvalidateRect(m.window, nullptr, TRUE);
      return 0;
    case AM_SAVEWINDOWS:
      // Here lParam is the frame's callback, called once for the module's single window and not at
      // all without one.
      if (lParam && m.window) reinterpret_cast<EnumWindowsCallbackProc>(lParam)(WORD(wParam), m.window, 0);
      return 0;
    case AM_STARTED: m.started = WORD(wParam); return 0;
    case AM_STRIPRELEASED: m.strip = 0; return 0;
    case AM_HELPCONTEXT: return helpContext(wParam);
    case AM_PALETTEREFRESH:
    case AM_FRAMESIZED:
      if (m.palette) SendMessage(m.palette, msg, wParam, lParam);
      return 0;
    default: return 0;
  }
}

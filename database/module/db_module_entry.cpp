// The database module's entry point for the frame, and its start-up.
#include <create_qb_palette.h>
#include <kvdbmn.h>
#include <kvutil.h>
#include <module_protocol.h>

#include <cstring>
#include <string>

#include "date_display.h"
#include "db_lifecycle.h"
#include "db_document_header.h"
#include "module_ids.h"
#include "database_window.h"
#include "module_state.h"
#include "report_print.h"
#include "window_procs.h"

namespace kvdbmn {

namespace {

// The single instance of the module's state. Other sources reach it through moduleState(), and
// resetModuleState assigns over it instead of replacing it, so references taken earlier stay
// valid.
ModuleState state;

// The buttons of the module's palette, in stored order. The palette sorts this table in
// place, so it is not constant.
QuickButtonEntry paletteButtons[] = {
    {15001, QB_SHOWN, CMD_COPY},
    {15000, QB_SHOWN, CMD_CUT},
    {15010, 0, CMD_DELETE},
    {15008, 0, CMD_NEW},
    {15007, 0, CMD_OPEN},
    {15002, QB_SHOWN, CMD_PASTE},
    {15005, QB_SHOWN, CMD_PRINT},
    {15006, 0, CMD_FRAME_PRINTER_SETUP},
    {15073, QB_SHOWN, CMD_DEFINE_LIST_VIEW},
    {15079, 0, CMD_PURGE},
    {15071, 0, CMD_COPY_RECORD},
    {15072, 0, CMD_PASTE_RECORD},
    {15070, 0, CMD_BACKUP},
    {15062, QB_SHOWN, CMD_FIND_RECORD},
    {15063, 0, CMD_FIND_NEXT},
    {15014, 0, CMD_GO_TO_RECORD},
    {15074, 0, CMD_GRIDS_RULERS},
    {15011, 0, CMD_FRAME_PRINTER_ORIENTATION},
    {0, 0, 0},
};

struct ClassEntry {
  const char* name;  // null: the module caption
  WNDPROC procedure;
  UINT style;
  int background;  // a stock brush, or a system colour index + 1 when negative
};

// The extra one keeps colour index 0 apart from stock brush 0. COLOR_INACTIVECAPTION is 3, so it
// is stored as -4, and classBrush turns that back into 4, the index + 1 form that RegisterClass
// expects.
constexpr int systemColour(int index) { return -(index + 1); }

// The database window's class must stay first, because registerClasses handles entry 0 separately.
// The later entries need a name, since that loop compares it with strcmp.
constexpr ClassEntry kClasses[] = {
    {nullptr, DBWNDPROC, CS_HREDRAW | CS_VREDRAW, WHITE_BRUSH},
    {"Wstatus", WSTATUSPROC, CS_HREDRAW | CS_VREDRAW, LTGRAY_BRUSH},
    {"dbdefwin", DEFALTERWNDPROC, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, WHITE_BRUSH},
    {"dbreportwin", REPORTWNDPROC, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, WHITE_BRUSH},
    {"dbboguswin", BOGUSWNDPROC, CS_HREDRAW | CS_VREDRAW, systemColour(COLOR_INACTIVECAPTION)},
    {"update", UPDATEWINPROC, CS_HREDRAW | CS_VREDRAW, WHITE_BRUSH},
    {"dbviewwin", VIEWWNDPROC, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, WHITE_BRUSH},
};

HBRUSH classBrush(int background) {
  if (background < 0) return HBRUSH(-background);  // colour index + 1
  return HBRUSH(GetStockObject(background));
}

bool registerOne(const ClassEntry& entry, HINSTANCE frame_instance, HICON icon, HCURSOR cursor) {
  WNDCLASS wc{};
  wc.style = entry.style;
  wc.lpfnWndProc = entry.procedure;
  wc.hInstance = frame_instance;
  wc.hIcon = icon;
  wc.hCursor = cursor;
  wc.hbrBackground = classBrush(entry.background);
  // The caption doubles as the database window's class name, so it must be loaded before this
  // runs. createDatabaseWindow passes the same buffer as szClass.
  wc.lpszClassName = entry.name ? entry.name : state.caption;
  return RegisterClass(&wc) != 0;
}

// Registers the module's window classes. A failure of the database window's class is
// reported and the others are still tried; after that the first failure ends the run.
bool registerClasses(HINSTANCE frame_instance) {
  HCURSOR arrow = LoadCursor(0, IDC_ARROW);
  bool ok = true;
  HICON icon = _ULOADICON(PIC_DATABASE_ICON);
  if (!arrow || !icon) {
    _WINDOWSALLOCATEERROR(state.caption, ERR_CLASS_RESOURCES);
    ok = false;
  } else if (!registerOne(kClasses[0], frame_instance, icon, arrow)) {
    _WINDOWSALLOCATEERROR(state.caption, ERR_CLASS_REGISTRATION);
    ok = false;
  }
  // Starts at 1 because entry 0 was tried above. These classes get no icon.
  for (size_t i = 1; i < std::size(kClasses); ++i) {
    if (std::strcmp(kClasses[i].name, "dbdefwin") == 0) state.handle_bitmap = 0;
    if (!registerOne(kClasses[i], frame_instance, 0, arrow)) return false;
  }
  // Still false when the database window's class failed, even if the others registered, so
  // initModule then reports failure.
  return ok;
}

// The reference to an array of 80 keeps sizeof equal to the real buffer size. An empty string
// resource counts as a failure, because LoadString returns the length copied.
bool loadModuleString(UINT id, char (&buffer)[80]) {
  return LoadString(state.module_instance, id, buffer, sizeof buffer) > 0;
}

std::string copyrightNotice() {
  char notice[64] = {};
  _GETCOPYRIGHTNOTICE(notice);
  // Ends the text at 63 characters at most, even if the call filled the whole buffer.
  notice[sizeof notice - 1] = '\0';
  return notice;
}

// The database logic's view of the user's date and number settings, and of the notice
// that document headers carry.
void bindUtilitySettings() {
  const IntlSettings* intl = _ITGETSYSINTL();
  // Without settings, the values already in intlDate stay. An order outside 0 to 2 falls back to
  // 0, and an empty separator or decimal string leaves the present character alone.
  if (intl) {
    const int16_t order = intl->iDate;
    intlDate().order = order >= 0 && order <= 2 ? order : 0;
    if (intl->sDate[0]) intlDate().separator = intl->sDate[0];
    if (intl->sDecimal[0]) intlDate().decimal = intl->sDecimal[0];
  }
  setNoticeSource(copyrightNotice);
}

// Returns 1 on success and 0 on failure. LIBMAIN must have stored the module instance first, since
// the strings, palette and menu are loaded from it.
LPARAM initModule(HINSTANCE frame_instance, ModuleInit* init) {
  if (!init) return 0;
  state.help_context = HELP_MODULE;
  state.started = 1;
  state.frame_window = init->frame_window;
  state.module_index = init->module_index;
  state.frame_instance = frame_instance;
  state.dialog_base_units = GetDialogBaseUnits();
  state.printer_ic = init->printer_ic;
  bindUtilitySettings();

  // One string fills two buffers: caption serves as class name and message title, title as the
  // window and palette title. Both are needed by the steps below, so a failed load ends the
  // start-up here.
  if (!loadModuleString(IDS_MODULE_CAPTION, state.caption) ||
      !loadModuleString(IDS_MODULE_CAPTION, state.title))
    return 0;

  state.palette = createQBPalette(state.module_instance, state.title, paletteButtons);

  state.menu = LoadMenu(state.module_instance, MAKEINTRESOURCE(IDM_DATABASE));
  if (state.menu) {
    // The frame's two popups must be the last items, Window then Help, because removeModuleMenu
    // detaches the last two by position.
    AppendMenu(state.menu, MF_POPUP, UINT(init->window_popup), init->window_text);
    AppendMenu(state.menu, MF_POPUP, UINT(init->help_popup), init->help_text);
  }

  if (!registerClasses(frame_instance)) return 0;

  // Has to follow registerClasses, which registers "Wstatus". The window starts with no size.
  state.status_window = CreateWindow("Wstatus", "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                        state.frame_window, 0, frame_instance, nullptr);
  state.strip_bits[0] = state.strip_bits[1] = 0;
  // The high word is the height in pixels of 8 vertical dialog units, so this is 10 units: a base
  // height of 16 gives 20 pixels.
  state.status_height = HIWORD(state.dialog_base_units) * 10 / 8;

  // strncpy adds no terminator when the caption fills the space, so the last byte is set by hand.
  std::strncpy(init->title, state.caption, sizeof init->title - 1);
  init->title[sizeof init->title - 1] = '\0';
  std::memcpy(state.data_directory, init->data_directory, sizeof state.data_directory);
  state.data_directory[sizeof state.data_directory - 1] = '\0';
  return 1;
}

// Takes the frame's Help and Window popups off the menu bar (they stay the frame's) and
// destroys the rest.
void removeModuleMenu() {
  // The handle is cleared at the end, so a second call does nothing.
  if (!state.menu) return;
  int count = GetMenuItemCount(state.menu);
  // The last item goes first, so the position counted for the one before it still holds: with 8
  // items, 7 and then 6 are removed. RemoveMenu detaches a popup without destroying it, whereas
  // DestroyMenu would destroy any popup still attached.
  if (count > 0) RemoveMenu(state.menu, UINT(count - 1), MF_BYPOSITION);
  if (count > 1) RemoveMenu(state.menu, UINT(count - 2), MF_BYPOSITION);
  DestroyMenu(state.menu);
  state.menu = 0;
}

HWND createDatabaseWindow(HINSTANCE owner, HWND mdi_client, WORD show) {
  MDICREATESTRUCT mdi{};
  mdi.szClass = state.caption;
  mdi.szTitle = state.title;
  mdi.hOwner = owner;
  mdi.x = mdi.y = mdi.cx = mdi.cy = int16_t(CW_USEDEFAULT);
  // Show is 1 for minimized and 2 for maximized; any other value leaves the default state.
  mdi.style = show == 1 ? WS_MINIMIZE : show == 2 ? WS_MAXIMIZE : 0;
  // A failed creation stores null here, and the caller gets the same null back.
  state.database_window =
      HWND(SendMessage(mdi_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi)));
  return state.database_window;
}

LPARAM helpContext(WPARAM kind) {
  switch (kind) {
    case HELPKIND_KEYBOARD: return HELP_KEYBOARD;
    case HELPKIND_COMMANDS: return HELP_COMMANDS;
    case HELPKIND_F1:
    // F1 and dialog help use the context currently held in the state, which initModule sets to
    // HELP_MODULE.
    case HELPKIND_DIALOG: return LPARAM(state.help_context);
    default: return HELP_MODULE;
  }
}

}  // namespace

ModuleState& moduleState() { return state; }

// Puts everything but the window class record back to its defaults, including the module instance
// and the window, menu and palette handles. Handles are simply dropped, so whatever they refer to
// must be released beforehand.
void resetModuleState() {
  const ModuleClasses kept = state.classes;
  state = ModuleState{};
  state.classes = kept;
}

// SendMessage returns after the close command has been handled, so the second test sees its
// outcome. A database still open, or a cancelled definition, refuses the close, and the bitmap is
// then kept.
bool queryCloseDatabase() {
  if (databaseOpen() || state.define_mode)
    SendMessage(state.database_window, WM_COMMAND, CMD_CLOSE_DATABASE, 0);
  if (databaseOpen() || (state.define_mode && state.define_cancelled)) return false;
  deleteHandleBitmap();
  return true;
}

extern "C" int LIBMAIN(HINSTANCE instance, WORD /*data_segment*/, WORD /*heap_size*/,
                       LPSTR /*command_line*/) {
  state.module_instance = instance;
  return 1;
}

extern "C" int WEP(int /*parameter*/) { return 1; }

}  // namespace kvdbmn

// The frame's requests arrive here as messages, and the meaning of wParam, lParam and the result
// depends on the message. Unknown messages answer 0.
LPARAM _SENDAPP(HINSTANCE instance, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace kvdbmn;
  switch (message) {
    case AM_CREATEWINDOW:
      state.started = WORD(wParam);
      // The low word of lParam is the MDI client window and the high word the show state.
      return LPARAM(WORD(createDatabaseWindow(instance, HWND(LOWORD(lParam)), HIWORD(lParam))));
    case AM_INIT:
      return initModule(instance, reinterpret_cast<ModuleInit*>(lParam));
    case AM_TERMINATE:
      removeModuleMenu();
      return 0;
    case AM_QUERYCLOSE:
      return queryCloseDatabase() ? 1 : 0;
    case AM_PRINTERCHANGE:
      state.printer_ic = HDC(wParam);
      resetPrinterFont(state.printer_ic);
      return 0;
    case AM_SAVEWINDOWS:
      if (lParam)
        reinterpret_cast<EnumWindowsCallbackProc>(lParam)(WORD(wParam), state.database_window, 0);
      return 0;
    case AM_STARTED:
      state.started = WORD(wParam);
      return 0;
    case AM_STRIPRELEASED:
      state.control_strip = 0;
      return 0;
    case AM_HELPCONTEXT:
      return helpContext(wParam);
    case FM_FILEINUSE: {
      const char* path = reinterpret_cast<const char*>(lParam);
      // A wParam of 0 asks the module to let go of the file and answers whether it did; any other
      // value resumes the database. A null path is passed on as an empty one.
      if (wParam == 0) return suspendDatabase(path ? path : "", false) ? 1 : 0;
      resumeDatabase(false);
      return 0;
    }
    case AM_OPENFILE: {
      const char* path = reinterpret_cast<const char*>(lParam);
      if (!path || !*path) return 0;
      openDatabaseFile(path);
      // Means that the path was handed on, not that the file opened: openDatabaseFile returns
      // nothing.
      return 1;
    }
    case AM_PALETTEREFRESH:
    case AM_FRAMESIZED:
      // The palette gets the message unchanged, if one was created.
      if (state.palette) SendMessage(state.palette, message, wParam, lParam);
      return 0;
    default:
      return 0;
  }
}


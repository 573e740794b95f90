#include "frame_start.h"

#include <module_protocol.h>
#include <w16/kernel_file.h>
#include <w16/shellapi.h>

#include <cstring>

#include "frame_ids.h"
#include "frame_services.h"
#include "frame_state.h"
#include "module_calls.h"
#include "util_bindings.h"

namespace frame {
namespace {

constexpr size_t kPathMax = 79;  // char[80]
constexpr const char* kSuiteLibraries[] = {"KVWP",  "KVTERM", "KVRTY",  "KVRVK", "KVRTF",
                                           "KVPCX", "KVDBW",  "KVDBMN", "KVADDR", "KVLABL",
                                           "KVSS",  "KVCHRT", "KVUTIL"};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string token(const char*& p) {
  const char* start = p;
  while (*p && !is_space(*p)) ++p;
  return std::string(start, p - start);
}

void no_memory() {
  FrameState& f = state();
  message_box(f.frame_window, IDS_NO_MEMORY, nullptr, MB_OK | MB_ICONEXCLAMATION);
}

// The modules join file names to the data directory as given, so it must exist before the
// first of them saves: each folder of the path that is missing is made (a folder that is
// already there answers an error that is of no interest here).
void make_data_directory(const std::string& path) {
  for (size_t i = path.find('\\'); i != std::string::npos; i = path.find('\\', i + 1))
    if (i > 0 && path[i - 1] != ':') DosMkDir(path.substr(0, i).c_str());
  if (!path.empty() && path.back() != '\\' && path.back() != ':') DosMkDir(path.c_str());
}

// The "\Exec\" rule: a program kept in a folder named Exec and started from there runs with
// the parent folder as current directory.
void leave_exec_folder(const std::string& program_directory) {
  std::string exec = load_string(IDS_EXEC_DIR);
  if (exec.empty() || program_directory.size() < exec.size()) return;
  if (lstrcmpi(program_directory.c_str() + program_directory.size() - exec.size(), exec.c_str()) != 0)
    return;
  char dir[65] = {};
  UINT drive = DosGetDrive();
  if (DosGetCurDir(0, dir) != 0) return;
  std::string current = std::string(1, char('A' + drive)) + ":\\" + dir;
  if (current.back() != '\\') current += '\\';
  if (lstrcmpi(current.c_str(), program_directory.c_str()) != 0) return;
  std::string parent = current.substr(0, current.size() - 1);  // without the last "\"
  parent.resize(parent.size() - 5);                               // without "\Exec"
  if (parent.size() == 2) parent += '\\';
  DosChDir(parent.c_str());
}

bool load_frame_strings() {
  FrameState& f = state();
  struct Item {
    UINT id;
    std::string* out;
  } items[] = {{IDS_CLASS_NAME, &f.class_name},       {IDS_TITLE, &f.title},
               {IDS_SECTION_APPS, &f.section_apps},   {IDS_SECTION_WINDOWS, &f.section_windows},
               {IDS_SECTION_INFO, &f.section_info},   {IDS_KEY_MAXMAIN, &f.key_maxmain},
               {IDS_KEY_MODULE, &f.key_module}};
  bool ok = true;
  for (Item& item : items) {
    *item.out = load_string(item.id);
    if (item.out->empty()) ok = false;
  }
  return ok;
}

HINSTANCE load_library(const char* name) {
  std::string path = state().program_directory + name + ".dll";
  return LoadLibrary(path.c_str());
}

}  // namespace

CommandLine parse_command_line(const char* text) {
  CommandLine out;
  const char* p = text ? text : "";
  std::string first = token(p);
  if (lstrcmpi(first.c_str(), "-Embedding") == 0 || lstrcmpi(first.c_str(), "/Embedding") == 0) {
    out.embedding = true;
    while (is_space(*p)) ++p;
    first = token(p);
  }
  if (first.size() <= kPathMax) out.document_path = first;
  return out;
}

void purge_suite_libraries() {
  for (const char* name : kSuiteLibraries) {
    HMODULE m = GetModuleHandle(name);
    if (!m) continue;
    for (int n = GetModuleUsage(m); n > 0; --n) FreeLibrary(m);
  }
}

bool start_frame(HINSTANCE instance, const char* command_line, const char* program_directory) {
  FrameState& f = state();
  // (A frame already running in this process keeps its own state: the second start only
  // hands its command line over.)
  if (!f.frame_window) f.instance = instance;

  // 1. Mode check.
  DWORD flags = GetWinFlags();
  if (!(flags & (WF_STANDARD | WF_ENHANCED))) {
    message_box(0, IDS_MODE_ERROR, nullptr, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // 2. Command line.
  CommandLine cl = parse_command_line(command_line);

  // 3. A running frame takes the command line over (the message carries it as a string
  // to the other process; the running frame registered it when it started).
  w16_register_string_message(FM_ACTIVATE);
  // An object handler in a container's process asks the frame for a server module.
  w16_register_number_message(FM_SERVERSTATE);
  std::string class_name = load_string(IDS_CLASS_NAME);
  if (class_name.empty()) class_name = f.class_name;
  if (HWND running = FindWindow(class_name.c_str(), nullptr)) {
    BringWindowToTop(running);
    SendMessage(running, FM_ACTIVATE, 0, reinterpret_cast<LPARAM>(command_line ? command_line : ""));
    return false;
  }

  f.document_path = cl.document_path;
  f.embedding = cl.embedding;

  // 4. Version words.
  DWORD version = GetVersion();
  f.windows_version = LOWORD(version);
  f.dos_version = version ? HIWORD(version) : 0x3000;

  // 5. Directories and libraries.
  bool ok = true;
  DWORD units = GetDialogBaseUnits();
  f.control_strip_height = (HIWORD(units) * 14) >> 3;
  f.status_strip_height = (HIWORD(units) * 10) >> 3;
  f.border_width = GetSystemMetrics(SM_CXBORDER);
  f.border_height = GetSystemMetrics(SM_CYBORDER);
  f.frame_accel = LoadAccelerators(instance, MAKEINTRESOURCE(IDA_FRAME));
  if (!load_frame_strings()) ok = false;

  char file[144];
  int n = GetModuleFileName(instance, file, sizeof file);
  std::string path = program_directory ? program_directory : std::string(file, n > 0 ? n : 0);
  size_t slash = path.rfind('\\');
  f.program_directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  if (f.program_directory.empty() || f.program_directory.size() > kPathMax) ok = false;
  if (ok) leave_exec_folder(f.program_directory);

  std::string settings = load_string(IDS_SETTINGS_FILE);
  OFSTRUCT of;
  if (OpenFile((f.program_directory + settings).c_str(), &of, OF_EXIST) == HFILE_ERROR) {
    message_box(0, IDS_READ_ERROR, f.class_name.c_str(), MB_OK | MB_ICONSTOP, settings.c_str());
    return false;
  }
  purge_suite_libraries();
  if (ok) {
    f.dbw = load_library("KVDBW");
    if (f.dbw < 32) ok = false, f.dbw = 0;
  }
  if (ok) {
    f.util = load_library("KVUTIL");
    if (f.util < 32) ok = false, f.util = 0;
  }
  f.window_popup = LoadMenu(instance, MAKEINTRESOURCE(IDM_WINDOW_POPUP));
  f.help_popup = LoadMenu(instance, MAKEINTRESOURCE(IDM_HELP_POPUP));
  f.frame_menu = LoadMenu(instance, MAKEINTRESOURCE(IDM_FRAME_MENU));
  if (!f.window_popup || !f.help_popup || !f.frame_menu) ok = false;
  f.active_module = -1;
  if (!ok) return false;
  util::bind_library(f.util);

  // 6. Frame class.
  WNDCLASS existing;
  if (!GetClassInfo(instance, f.class_name.c_str(), &existing) && !register_frame_class(instance))
    return false;

  // 7 to 9. KVUTIL, printer information context, data directory.
  util::init_util_library(instance, f.program_directory.c_str(), f.windows_version, f.dos_version);
  f.printer_ic = util::get_printer_ic();
  char data[81];
  util::get_profile_string(f.section_info.c_str(), load_string(IDS_KEY_PATH).c_str(), "", data, sizeof data);
  f.data_directory = data;
  make_data_directory(f.data_directory);

  // 10 to 14. Module table, frame window, stub classes, launch items.
  if (!read_module_table(f.modules)) return no_memory(), false;
  f.frame_window = CreateWindow(f.class_name.c_str(), f.title.c_str(),
                                WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, instance, nullptr);
  if (!f.frame_window) return no_memory(), false;
  DragAcceptFiles(f.frame_window, TRUE);
  util::set_app_window(f.frame_window);
  if (!register_stub_classes()) return no_memory(), false;
  if (!add_launch_items()) return no_memory(), false;

  // 15 to 17. Show the frame, its menu and the title window.
  UINT maximise = util::get_profile_int(f.section_info.c_str(), f.key_maxmain.c_str(), 1);
  if (!(f.embedding && f.document_path.empty()))
    ShowWindow(f.frame_window, maximise ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  SendMessage(f.frame_window, FM_SETMENU, 0, 0);
  show_title_window();

  // 18, 19. Restore the saved setup.
  f.starting = true;
  util::set_wait_cursor(f.frame_window);
  if (!restore_window_setup(f.document_path, f.embedding)) {
    no_memory();
    f.starting = false;
    util::restore_cursor(f.frame_window);
    return false;
  }
  util::restore_cursor(f.frame_window);
  f.starting = false;
  remove_title_window();
  ShowWindow(f.mdi_client, SW_SHOW);
  return true;
}

// The active window when it is a dialog of the dialog class; modal dialogs run loops of
// their own, so a dialog seen here is modeless.
HWND active_modeless_dialog(HWND frame_window) {
  HWND active = GetActiveWindow();
  if (!active || active == frame_window) return 0;
  char name[16] = "";
  GetClassName(active, name, sizeof name);
  return strcmp(name, "#32770") == 0 ? active : 0;
}

int main_loop() {
  FrameState& f = state();
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) {
    // A modeless dialog that is active (the QuickButton configuration, a module's find
    // dialog) takes its keys first: Tab, Return, Escape and mnemonics work there.
    if (HWND dialog = active_modeless_dialog(f.frame_window); dialog && IsDialogMessage(dialog, &msg))
      continue;
    if (f.mdi_client && TranslateMDISysAccel(f.mdi_client, &msg)) continue;
    HACCEL table = f.current_accel ? f.current_accel : f.frame_accel;
    if (f.frame_window && table && TranslateAccelerator(f.frame_window, table, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return msg.wParam;
}

int shut_down(int exit_code) {
  FrameState& f = state();
  terminate_modules();
  util::destroy_util_library(f.printer_ic);
  if (f.printer_ic) DeleteDC(f.printer_ic);
  f.printer_ic = 0;
  util::bind_library(0);
  purge_suite_libraries();
  f.util = f.dbw = 0;
  return exit_code;
}

}  // namespace frame

// Help: the frame's help file, the help kinds asked of the active module, the F1 key in
// dialogs and menus (CHECKHELPKEY), and the Vandrel help.
#include <module_protocol.h>
#include <w16/windows.h>

#include "frame_ids.h"
#include "frame_services.h"
#include "frame_state.h"
#include "help_viewer.h"
#include "module_calls.h"

namespace frame {
namespace {

constexpr char kVandrelFile[] = "vandrel.hlp";
constexpr char kHelpSection[] = "Windows Help";
constexpr char kPositionKey[] = "M_WindowPosition";
HHOOK g_hook = 0;

// The active module's help context of kind `kind`, or 0 when no module window is active.
DWORD module_context(int kind, LPARAM data) {
  FrameState& f = state();
  if (f.active_module == -1) return 0;
  ModuleEntry* m = f.modules.at(f.active_module);
  if (!m || !m->has_window) return 0;
  // Only the low word is kept, so a context is at most 65535.
  return LOWORD(call_module(f.active_module, 0, AM_HELPCONTEXT, kind, data));
}

}  // namespace

// Watches messages inside dialogs and menus, whose own loops bypass the frame's main loop. It
// swallows nothing: each call is passed on to the next hook.
LRESULT CHECKHELPKEY(int code, WPARAM wParam, LPARAM lParam) {
  FrameState& f = state();
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  if (msg && (code == MSGF_DIALOGBOX || code == MSGF_MENU)) {
    if (code == MSGF_MENU && msg->message == WM_MENUSELECT) {
      // The high word of a 16-bit WM_MENUSELECT holds the menu handle, remembered here because the
      // F1 key message does not carry it.
      f.last_menu = static_cast<HMENU>(HIWORD(msg->lParam));
    } else if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
      LPARAM data = code == MSGF_DIALOGBOX ? HELPKIND_DIALOG : MAKELPARAM(HELPKIND_MENU, f.last_menu);
      // Posted, so the hook returns before the help command is handled.
      PostMessage(f.frame_window, WM_COMMAND, CMD_HELP_HOOK, data);
    }
  }
  return CallNextHookEx(g_hook, code, wParam, lParam);
}

void make_help_file_name() {
  FrameState& f = state();
  f.help_file = f.program_directory + f.class_name + ".hlp";
}

bool install_help_hook() {
  FrameState& f = state();
  if (f.hook_installed) return true;
  g_hook = SetWindowsHook(WH_MSGFILTER, CHECKHELPKEY);
  f.hook_installed = true;
  return true;
}

// Kind 0 opens the index, 7 the help on help, and 8 the Vandrel file with the active module's own
// context. Other kinds go to the module unchanged; with no module window active the context is 0.
void help_request(int kind, LPARAM data) {
  FrameState& f = state();
  UINT command = HELP_CONTEXT;
  DWORD context = 0;
  if (kind == 0) command = HELP_INDEX;
  else if (kind == 7) command = HELP_HELPONHELP;
  else context = module_context(kind == 8 ? HELPKIND_MODULE : kind, data);
  const char* file = kind == 8 ? kVandrelFile : f.help_file.c_str();
  if (!show_help(f.frame_window, file, command, context)) {
    message_box(f.frame_window, IDS_NO_HELP, nullptr, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  f.help_used = true;
  if (kind == 8) {
    f.vandrel_used = true;
    char position[81];
    // end_help() writes this value back after closing the viewer, so the entry ends as it was read
    // here.
    GetProfileString(kHelpSection, kPositionKey, "[123,123,256,256,0]", position, sizeof position);
    f.vandrel_position = position;
  }
}

void help_message(WPARAM command, LPARAM data) {
  FrameState& f = state();
  // A data value of -1 asks the active module for its F1 context.
  if (data == -1) data = module_context(HELPKIND_F1, 0);
  if (show_help(f.frame_window, f.help_file.c_str(), command, static_cast<DWORD>(data)))
    f.help_used = true;
  else
    message_box(f.frame_window, IDS_NO_HELP, nullptr, MB_OK | MB_ICONEXCLAMATION);
}

void end_help() {
  FrameState& f = state();
  if (f.help_used) show_help(f.frame_window, f.help_file.c_str(), HELP_QUIT, 0);
  if (f.hook_installed) UnhookWindowsHook(WH_MSGFILTER, CHECKHELPKEY);
  f.hook_installed = false;
  g_hook = 0;
  if (f.vandrel_used) {
    show_help(f.frame_window, kVandrelFile, HELP_QUIT, 0);
    std::string title = load_string(IDS_VANDREL);
    // Sent, not posted, so the window has handled the close before the saved position is written
    // below.
    if (HWND w = FindWindow(nullptr, title.c_str())) SendMessage(w, WM_CLOSE, 0, 0);
    WriteProfileString(kHelpSection, kPositionKey, f.vandrel_position.c_str());
  }
}

}  // namespace frame

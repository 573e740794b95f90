// The launch items of the frame's system menu and the tutorial, started with WinExec.
#include <w16/windows.h>
#if __has_include(<w16/winexec.h>)
#include <w16/winexec.h>
#endif

#include "frame_ids.h"
#include "frame_services.h"
#include "frame_state.h"
#include "util_bindings.h"

namespace frame {
namespace {

struct LaunchItem {
  UINT command;
  const char* text;
};
// The order here is the order in the system menu. What an item starts depends on its id, not on
// its place.
constexpr LaunchItem kItems[] = {
    {CMD_LAUNCH_CONTROL, "Control &Panel"}, {CMD_LAUNCH_CLIPBOARD, "Clip&board"},
    {CMD_LAUNCH_PRINTMAN, "P&rint Manager"}, {CMD_LAUNCH_FAX, "&Fax"},
    {CMD_TUTORIAL, "&Quorvel"},              {CMD_LAUNCH_MACRO, "&Macro Recorder"},
};

}  // namespace

// Needs the frame window and its menus to exist. It stops at the first failure and leaves the
// items already added in place. FALSE asks for the window's own copy of the system menu, which may
// be changed.
bool add_launch_items() {
  FrameState& f = state();
  HMENU sys = GetSystemMenu(f.frame_window, FALSE);
  if (!sys || !AppendMenu(sys, MF_SEPARATOR, 0, nullptr)) return false;
  for (const LaunchItem& item : kItems)
    if (!AppendMenu(sys, MF_STRING, item.command, item.text)) return false;
  std::string window_text = load_string(IDS_WINDOW_POPUP);
  std::string help_text = load_string(IDS_HELP_POPUP);
  return AppendMenu(f.frame_menu, MF_POPUP, f.window_popup, window_text.c_str()) &&
         AppendMenu(f.frame_menu, MF_POPUP, f.help_popup, help_text.c_str());
}

// n must be a single digit, since it replaces one character of the key: 2 gives "app2".
void launch_item(int n) {
  FrameState& f = state();
  char key[8] = "app0";
  key[3] = static_cast<char>('0' + n);
  char command[80];
  int length = util::get_profile_string("macro", key, "", command, sizeof command);
  // WinExec reports errors as values below 32. An empty entry is never run and gives the same
  // message with an empty argument.
  if (length <= 0 || WinExec(command, SW_SHOWNORMAL) < 32)
    message_box(f.frame_window, IDS_LAUNCH_ERROR, nullptr, MB_OK | MB_ICONEXCLAMATION,
                length > 0 ? command : "");
}

// Reads the same entry that on_create() checks to enable or grey the tutorial command.
void run_tutorial() {
  FrameState& f = state();
  char command[80];
  int length = util::get_profile_string("Tutorial", "Name", "", command, sizeof command);
  if (length <= 0 || WinExec(command, SW_SHOWNORMAL) < 32)
    message_box(f.frame_window, IDS_TUTORIAL_ERROR, nullptr, MB_OK | MB_ICONEXCLAMATION,
                length > 0 ? command : "");
}

}  // namespace frame

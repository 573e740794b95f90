// The frame's own commands and the relay of module commands to the active child.
#include <module_protocol.h>
#include <w16/windows.h>

#include "frame_ids.h"
#include "frame_services.h"
#include "frame_state.h"
#include "util_bindings.h"

namespace frame {
namespace {

// Indexed by a command's distance from CMD_CHILD_RESTORE or CMD_FRAME_RESTORE, so both id ranges
// must be consecutive and in this order: CMD_CHILD_RESTORE + 3 picks SC_MINIMIZE. A sixth id in
// either range would read past the end.
constexpr UINT kChildSysCommands[] = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE};

}  // namespace

// True means the command was claimed, not that something happened: a module or child command with
// no active child still returns true. Only a command outside both the ranges and the switch
// returns false.
bool frame_command(HWND hwnd, WPARAM command, LPARAM lParam) {
  FrameState& f = state();
  if (command >= MODULE_COMMAND_FIRST && command <= MODULE_COMMAND_LAST) {
    // The strip is told before the child and gets the command number in the high word of lParam,
    // with wParam 0; the child gets the command and lParam unchanged.
    if (f.control_strip) SendMessage(f.control_strip, WM_COMMAND, 0, MAKELPARAM(0, command));
    if (f.active_child) SendMessage(f.active_child, WM_COMMAND, command, lParam);
    return true;
  }
  if (command >= CMD_CHILD_RESTORE && command <= CMD_CHILD_MAXIMIZE) {
    if (f.active_child)
      PostMessage(f.active_child, WM_SYSCOMMAND, kChildSysCommands[command - CMD_CHILD_RESTORE], 0);
    return true;
  }
  if (command >= CMD_FRAME_RESTORE && command <= CMD_FRAME_MAXIMIZE) {
    // Goes straight to the default frame procedure, with the MDI client it needs, instead of
    // through the window procedure of hwnd.
    DefFrameProc(hwnd, f.mdi_client, WM_SYSCOMMAND, kChildSysCommands[command - CMD_FRAME_RESTORE], 0);
    return true;
  }
  switch (command) {
    // Posted, so this handler returns before the window starts to close.
    case CMD_EXIT: PostMessage(hwnd, WM_CLOSE, 0, 0); return true;
    case CMD_PRINTER_MODE: util::printer_mode(hwnd); return true;
    case CMD_TILE: SendMessage(f.mdi_client, WM_MDITILE, 0, 0); return true;
    case CMD_CASCADE: SendMessage(f.mdi_client, WM_MDICASCADE, 0, 0); return true;
    case CMD_ARRANGE: SendMessage(f.mdi_client, WM_MDIICONARRANGE, 0, 0); return true;
    case CMD_CLOSE_CHILD:
      if (f.active_child) PostMessage(f.active_child, WM_CLOSE, 0, 0);
      return true;
    case CMD_SAVE_SETUP: save_window_setup(); return true;
    case CMD_PALETTE: util::toggle_palette(); return true;
    case CMD_ABOUT: run_about_box(); return true;
    case CMD_HELP_INDEX: help_request(0, 0); return true;
    case CMD_HELP_MODULE: help_request(HELPKIND_MODULE, 0); return true;
    case CMD_HELP_COMMANDS: help_request(HELPKIND_COMMANDS, 0); return true;
    case CMD_HELP_KEYBOARD: help_request(HELPKIND_KEYBOARD, 0); return true;
    case CMD_HELP_ON_HELP: help_request(7, 0); return true;
    // lParam packs two values: the low word is the help kind and the high word its data.
    // 0x00120003 asks for kind 3 with data 0x12.
    case CMD_HELP_HOOK: help_request(LOWORD(lParam), MAKELPARAM(HIWORD(lParam), 0)); return true;
    case CMD_HELP_F1: help_request(HELPKIND_F1, 0); return true;
    case CMD_VANDREL: help_request(8, 0); return true;
    case CMD_FAX: launch_item(4); return true;
    case CMD_PRINTER_SETUP: util::get_printer_setup(hwnd); return true;
    case CMD_TUTORIAL: run_tutorial(); return true;
    default: return false;
  }
}

}  // namespace frame

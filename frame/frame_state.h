// The frame's global state: one copy, made at start-up and read by every part of the frame.
#pragma once

#include <w16/windows.h>

#include <string>
#include <vector>

#include "module_table.h"

namespace frame {

struct FrameState {
  HINSTANCE instance = 0;
  std::string program_directory;  // ends in "\"
  std::string data_directory;
  std::string document_path;
  bool embedding = false;
  bool starting = false;          // start-up restore in progress
  WORD windows_version = 0;
  WORD dos_version = 0;
  HDC printer_ic = 0;
  HINSTANCE util = 0;
  HINSTANCE dbw = 0;
  int control_strip_height = 0;
  int status_strip_height = 0;
  int border_width = 1;
  int border_height = 1;
  HACCEL frame_accel = 0;
  HMENU frame_menu = 0;      // 3002
  HMENU window_popup = 0;    // 3001
  HMENU help_popup = 0;      // 3000

  // Strings loaded at start-up.
  std::string class_name = "KAVELDOR";
  std::string title;
  std::string section_apps = "Installed Applications";
  std::string section_windows = "Windows";
  std::string section_info = "Info";
  std::string key_maxmain = "maxMain";
  std::string key_module = "module";

  ModuleTable modules;

  // Frame window.
  HWND frame_window = 0;
  HWND mdi_client = 0;
  HWND default_control_strip = 0;
  HWND default_status_strip = 0;
  HWND control_strip = 0;
  int control_strip_owner = -1;
  HWND status_strip = 0;
  HACCEL current_accel = 0;
  HWND active_child = 0;
  int active_module = -1;
  HMENU present_menu = 0;

  // Window setup.
  int start_entry_module = 0;   // module of the start entry at the last restore
  int save_entry_counter = 0;   // entries written by the running Save Setup
  POINT save_origin{};

  // Help.
  std::string help_file;
  bool help_used = false;
  bool vandrel_used = false;
  std::string vandrel_position;
  HMENU last_menu = 0;
  bool hook_installed = false;

  // OLE server state.
  unsigned server_bits = 0;     // bit 0 spreadsheet, bit 1 chart
  bool sheet_document_open = false;
  bool chart_document_open = false;
  bool server_close_requested = false;
  bool user_closed = false;

  HWND title_window = 0;

  bool windows30() const { return windows_version < 0x030A; }
};

FrameState& state();
// Back to the state before start-up (tests start the frame more than once per process).
void reset_state();

// The frame's own string `id`, or empty.
std::string load_string(UINT id);
// A message box with the frame's text `id`, formatted with one %s argument when given.
int message_box(HWND owner, UINT id, const char* caption, UINT type, const char* argument = nullptr);

}  // namespace frame

// Documents that reach the running frame: files dropped on it and a second start's command
// line.
#include <module_protocol.h>
#include <w16/shellapi.h>
#include <w16/windows.h>

#include <cstring>

#include "frame_services.h"
#include "frame_start.h"
#include "frame_state.h"
#include "master_dat.h"
#include "module_calls.h"

namespace frame {
namespace {

constexpr size_t kDocumentPathMax = 132;

}  // namespace

bool open_document(const std::string& path) {
  FrameState& f = state();
  if (path.empty()) return false;
  int module = document_module(path);
  if (module < 0) return false;
  HWND child = ensure_module_window(module, 0, 0);
  if (!child) return false;
  call_module(module, f.instance, AM_OPENFILE, 0, reinterpret_cast<LPARAM>(path.c_str()));
  broadcast(AM_STARTED, 1, 0);
  SendMessage(f.mdi_client, WM_MDIACTIVATE, child, 0);
  SendMessage(child, WM_MDIACTIVATE, 1, 0);
  SetFocus(child);
  SendMessage(f.mdi_client, WM_MDIICONARRANGE, 0, 0);
  return true;
}

void drop_files(HANDLE drop) {
  char name[kDocumentPathMax + 1];
  UINT length = DragQueryFile(drop, 0, nullptr, 0);
  // A name that does not fit is ignored like a drop that no module claims.
  if (length > 0 && length <= kDocumentPathMax && DragQueryFile(drop, 0, name, sizeof name) == length)
    open_document(std::string(name, length));
  DragFinish(drop);
}

void activate_from_second_start(const char* command_line) {
  FrameState& f = state();
  // A container started the program for an object: the running frame serves it with
  // both servers loaded, and stays as the user sees it (hidden when it serves only).
  if (command_line && parse_command_line(command_line).embedding) {
    for (int i : {MODULE_CHART, MODULE_SHEET})
      if (f.modules.valid(i) && !f.modules.entries[i].loaded) load_module(i);
    return;
  }
  ShowWindow(f.frame_window, IsZoomed(f.frame_window) ? SW_SHOWMAXIMIZED : SW_RESTORE);
  SendMessage(f.mdi_client, WM_MDIICONARRANGE, 0, 0);
  size_t length = command_line ? strnlen(command_line, kDocumentPathMax + 1) : 0;
  if (length > 0) {
    if (length <= kDocumentPathMax) open_document(std::string(command_line, length));
    return;
  }
  if (f.active_module != -1) return;
  WORD start = f.modules.start;
  int module = start_number(start);
  if (desktop_mode(start)) module = f.start_entry_module;
  if (f.modules.valid(module)) ensure_module_window(module, 1, 0);
}

}  // namespace frame

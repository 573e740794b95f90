// The loader of module libraries.
#include <module_protocol.h>

#include <cstring>
#include <memory>

#include "frame_ids.h"
#include "frame_state.h"
#include "module_calls.h"

namespace frame {
namespace {

// Cuts the text to size - 1 bytes and ends it with a NUL: "KAVELDOR" into 5 bytes gives "KAVE".
// `size` must be at least 1, since size - 1 would wrap at 0.
void copy_text(char* out, size_t size, const std::string& text) {
  size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

// The block lent to AM_INIT; freed on every way out of the loader.
struct InitBlock {
  HGLOBAL handle = 0;
  ModuleInit* block = nullptr;
  InitBlock() {
    handle = GlobalAlloc(GMEM_MOVEABLE, sizeof(ModuleInit));
    // `block` stays null when either the allocation or the lock fails, so testing it alone covers
    // both.
    if (handle) block = static_cast<ModuleInit*>(GlobalLock(handle));
  }
  ~InitBlock() {
    if (handle) {
      GlobalUnlock(handle);
      GlobalFree(handle);
    }
  }
};

}  // namespace

// The library handle and entry point are kept in the module's entry, so a new attempt after a
// failed one skips the steps that already succeeded. The block is filled afresh each time.
bool load_module(int i) {
  FrameState& f = state();
  ModuleEntry* m = f.modules.at(i);
  if (!m) return false;
  InitBlock init;
  if (!init.block) return false;
  ModuleInit& b = *init.block;
  // GMEM_MOVEABLE alone does not clear the memory; without this, fields not set below would reach
  // the module with stray contents.
  std::memset(&b, 0, sizeof b);
  b.frame_window = f.frame_window;
  b.window_popup = f.window_popup;
  b.help_popup = f.help_popup;
  std::string window_text = load_string(IDS_WINDOW_POPUP);
  std::string help_text = load_string(IDS_HELP_POPUP);
  bool texts = !window_text.empty() && !help_text.empty();
  if (texts) {
    copy_text(b.window_text, sizeof b.window_text, window_text);
    copy_text(b.help_text, sizeof b.help_text, help_text);
  }
  b.printer_ic = f.printer_ic;
  b.mdi_client = f.mdi_client;
  copy_text(b.program_directory, sizeof b.program_directory, f.program_directory);
  copy_text(b.data_directory, sizeof b.data_directory, f.data_directory);
  b.windows_version = f.windows_version;
  b.dos_version = f.dos_version;

  std::string path = f.program_directory + m->key;
  // With its NUL the path takes at most 80 bytes: 79 characters pass, 80 fail.
  if (path.size() >= 80) return false;

  if (!m->library) {
    // The library is loaded from the path's drive; the current drive comes back after.
    int drive = DosGetDrive();
    // Drives count from 0 for A:, so a path without a drive letter means C:. Setting bit 0x20
    // folds the letter to lower case: "K:" gives 'k' - 'a' = 10.
    int target = 2;
    if (path.size() >= 2 && path[1] == ':') target = (path[0] | 0x20) - 'a';
    DosSetDrive(target);
    HINSTANCE lib = LoadLibrary(path.c_str());
    DosSetDrive(drive);
    // In 16-bit Windows, LoadLibrary returns an error code below 32 instead of a handle.
    if (lib < 32) return false;
    m->library = lib;
  }
  if (!m->send_app) {
    m->send_app = reinterpret_cast<SendAppProc>(GetProcAddress(m->library, SEND_APP_NAME));
    if (!m->send_app) return false;
  }
  b.module_index = static_cast<WORD>(i);
  // Set before AM_INIT so that call_module already reaches the module while it initialises; taken
  // back if it answers 0.
  m->loaded = true;
  if (!m->send_app(f.instance, AM_INIT, 0, reinterpret_cast<LPARAM>(&b))) {
    m->loaded = false;
    return false;
  }
  return texts;
}

void terminate_modules() {
  FrameState& f = state();
  for (ModuleEntry& m : f.modules.entries) {
    // AM_TERMINATE has to go out before FreeLibrary, while the module's code is still in memory.
    if (m.loaded) m.send_app(0, AM_TERMINATE, 0, 0);
    m.loaded = false;
    m.send_app = nullptr;
    // A library whose entry point was missing stayed loaded: it is freed here too.
    if (m.library) FreeLibrary(m.library);
    m.library = 0;
  }
  f.modules = ModuleTable{};
}

}  // namespace frame

// Fuzz target: dialog templates and menu templates of any bytes, built in memory as a
// program builds them and handed to the layer with their size. Each is refused or made,
// never read past its bytes.
//
// The first byte chooses: even, the rest is a dialog template; odd, a menu template.
#include <w16/host.h>
#include <w16/windows.h>

#include "fuzz_home.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  w16::fuzz::start_home();
  W16ScreenSettings s{640, 480, 96, 96, 0, 1};
  w16_host_start(W16_HOST_HEADLESS, &s);
  return 0;
}

namespace {

BOOL CALLBACK dialog_proc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0xFFFF) return 0;
  const bool menu = data[0] & 1;
  ++data, --size;
  if (menu) {
    if (HMENU m = w16_load_menu_indirect(data, UINT(size))) {
      int count = GetMenuItemCount(m);
      char text[64];
      for (int i = 0; i < count && i < 64; ++i) GetMenuString(m, UINT(i), text, sizeof text, MF_BYPOSITION);
      DestroyMenu(m);
    }
  } else if (HWND d = w16_create_dialog_indirect(0, data, UINT(size), 0, dialog_proc, 0)) {
    DestroyWindow(d);
  }
  return 0;
}

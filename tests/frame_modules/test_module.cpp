// A module for the frame's tests: it answers the module protocol, makes MDI children and a
// control strip, hands them to the frame when a child activates, and records its traffic.
#include <module_protocol.h>
#include <w16/windows.h>

#include <string>

#include "module_trace.h"

namespace {

// The name comes from the build, so one source can make several modules. It starts both class
// names and keys this module's entries in the shared trace, so kName must stay above the two
// strings built from it.
const std::string kName = TEST_MODULE_NAME;
const std::string kChildClass = kName + "Child";
const std::string kStripClass = kName + "Strip";

// Filled by AM_INIT, except own, which LIBMAIN sets first. The window procedure and create_window
// read the frame's handles from here.
struct ModuleCopy {
  HINSTANCE own = 0;
  HINSTANCE frame_instance = 0;
  HWND frame = 0;
  HWND client = 0;
  WORD index = 0;
  HMENU menu = 0;
  HACCEL accel = 0;
};
ModuleCopy g;

void record(UINT message, WPARAM wParam, LPARAM lParam, HINSTANCE instance, std::string text = {}) {
  frame_test::record({kName, message, wParam, lParam, instance, std::move(text)});
}

LRESULT ChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MDIACTIVATE:
      // In the 16-bit form of this message wParam is nonzero for the child that gains activation;
      // a child that loses it tells the frame nothing. Either way the message goes on to
      // DefMDIChildProc.
      if (wParam) {
        SendMessage(g.frame, FM_CHILDACTIVATED, g.index, MAKELPARAM(hwnd, 0));
        SendMessage(g.frame, FM_SETMENU, hwnd, MAKELPARAM(g.menu, 0));
        SendMessage(g.frame, FM_SETACCEL, g.accel, MAKELPARAM(hwnd, 0));
        SendMessage(g.frame, FM_SETCONTROLSTRIP, frame_test::strip(kName), MAKELPARAM(20, g.index));
        SendMessage(g.frame, FM_SETSTATUSSTRIP, 0, 0);
      }
      break;
    case WM_COMMAND:
      record(WM_COMMAND, wParam, lParam, 0);
      // Ends here without DefMDIChildProc, so the trace entry is the only effect of a command.
      return 0;
    case WM_INITMENUPOPUP:
      record(WM_INITMENUPOPUP, wParam, lParam, 0);
      return 0;
    default:
      break;
  }
  return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

bool register_classes(HINSTANCE instance) {
  WNDCLASS wc{};
  wc.lpfnWndProc = ChildProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kChildClass.c_str();
  if (!RegisterClass(&wc)) return false;
  // The strip's class reuses the structure and differs only in its procedure and name; it is not
  // tried when the child class fails.
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = kStripClass.c_str();
  return RegisterClass(&wc) != 0;
}

HWND create_window(WPARAM show_from_user, LPARAM lParam) {
  (void)show_from_user;
  // lParam packs the MDI client in its low word and a show state in its high word, where 2 asks
  // for a maximized child.
  HWND client = static_cast<HWND>(LOWORD(lParam));
  MDICREATESTRUCT mcs{};
  mcs.szClass = kChildClass.c_str();
  mcs.szTitle = kName.c_str();
  mcs.hOwner = g.frame_instance;
  mcs.x = mcs.y = mcs.cx = mcs.cy = static_cast<int16_t>(CW_USEDEFAULT);
  mcs.style = HIWORD(lParam) == 2 ? WS_MAXIMIZE : 0;
  // The new child's handle is in the low word of the result; zero means that none was made, and
  // then neither the child list nor the strip is touched.
  HWND child = static_cast<HWND>(LOWORD(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs))));
  if (!child) return 0;
  frame_test::children(kName).push_back(child);
  HWND& strip = frame_test::strip(kName);
  // The module's children share one strip. It is made with the first child and again only if it
  // has been destroyed since; the reference stores the new handle straight into the shared map.
  if (!strip || !IsWindow(strip))
    strip = CreateWindow(kStripClass.c_str(), "", WS_CHILD, 0, 0, 0, 0, g.frame, 0, g.frame_instance, nullptr);
  return child;
}

}  // namespace

extern "C" {

W16EXPORT int LIBMAIN(HINSTANCE instance, WORD, WORD, LPSTR) {
  g.own = instance;
  return 1;
}
W16EXPORT int WEP(int) { return 1; }

W16EXPORT LPARAM _SENDAPP(HINSTANCE instance, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case AM_INIT: {
      const ModuleInit* init = reinterpret_cast<const ModuleInit*>(lParam);
      // Recorded before anything else, so an AM_INIT that is then refused is in the trace too.
      record(message, wParam, lParam, instance,
             std::string(init->program_directory) + "|" + init->window_text + "|" + init->help_text);
      g.frame_instance = instance;
      g.frame = init->frame_window;
      g.client = init->mdi_client;
      g.index = init->module_index;
      frame_test::set_setting(kName, "init.index", init->module_index);
      frame_test::set_setting(kName, "init.versions", MAKELONG(init->windows_version, init->dos_version));
      frame_test::set_setting(kName, "init.frame", init->frame_window);
      frame_test::set_setting(kName, "init.client", init->mdi_client);
      frame_test::set_setting(kName, "init.window_popup", init->window_popup);
      frame_test::set_setting(kName, "init.help_popup", init->help_popup);
      // A test sets init_result to 0 to make the module refuse. That happens before the menu and
      // accelerators are loaded, but the frame's handles are already stored.
      if (!frame_test::setting(kName, "init_result", 1)) return 0;
      g.menu = LoadMenu(g.own, MAKEINTRESOURCE(1));
      g.accel = LoadAccelerators(g.own, MAKEINTRESOURCE(1));
      frame_test::set_setting(kName, "menu", g.menu);
      frame_test::set_setting(kName, "accel", g.accel);
      register_classes(instance);
      return 1;
    }
    case AM_CREATEWINDOW: {
      record(message, wParam, lParam, instance);
      return create_window(wParam, lParam);
    }
    case AM_OPENFILE:
      record(message, wParam, lParam, instance, reinterpret_cast<const char*>(lParam));
      return 0;
    case AM_QUERYCLOSE:
      record(message, wParam, lParam, instance);
      return frame_test::setting(kName, "refuse_close") ? 0 : 1;
    case AM_HELPCONTEXT:
      record(message, wParam, lParam, instance);
      // The answer depends on the question: wParam 5 gives 105.
      return 100 + wParam;
    case AM_STRIPRELEASED:
      record(message, wParam, lParam, instance);
      return frame_test::setting(kName, "keep_strip");
    case AM_REVOKESERVER:
      record(message, wParam, lParam, instance);
      return frame_test::setting(kName, "revoke_pending");
    case AM_SAVEWINDOWS: {
      record(message, wParam, lParam, instance);
      auto callback = reinterpret_cast<EnumWindowsCallbackProc>(lParam);
      // n rises only for windows that still exist, so with the second of three children destroyed
      // the callback gets 0 and 1, not 0 and 2.
      WORD n = 0;
      for (HWND child : frame_test::children(kName))
        if (IsWindow(child)) callback(wParam, child, n++);
      return 0;
    }
    case AM_TERMINATE:
      record(message, wParam, lParam, instance);
      if (g.menu) DestroyMenu(g.menu);
      // Everything but the module's own instance is cleared; a later AM_INIT still needs it to
      // load resources.
      g = ModuleCopy{g.own};
      return 0;
    default:
      record(message, wParam, lParam, instance);
      // Requests in the frame's range get an answer that names them, 7000 plus the message number,
      // so a test can tell whose result came back.
      return message >= FM_REQUEST_FIRST && message <= FM_REQUEST_LAST ? 7000 + message : 0;
  }
}

}

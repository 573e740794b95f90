// The session's windows handed to the window manager: a proxy handle given to USER's
// window calls reaches the other process through the session socket.
#include "shell/session.h"
#include "user/remote_windows.h"

namespace {

bool is_proxy(HWND hwnd) { return w16::session::is_proxy(hwnd); }

// Filled when the layer loads, before any program code runs.
struct FillRemoteWindows {
  FillRemoteWindows() {
    w16::user::set_remote_windows({is_proxy, w16::session::find_remote_window, w16::session::send_remote,
                                   w16::session::post_remote, w16::session::remote_is_window,
                                   w16::session::bring_remote_to_top, w16::session::remote_is_visible});
  }
} g_fill_remote_windows;

}  // namespace

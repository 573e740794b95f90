// Windows of the user's other processes, which this process knows by proxy handles. The
// window manager hands a proxy given to FindWindow, SendMessage, PostMessage, IsWindow,
// IsWindowVisible and BringWindowToTop to these calls; the session (shell/) fills them
// when the layer loads. Until they are filled no window belongs to another process.
#pragma once

#include <w16/wintypes.h>

namespace w16::user {

struct RemoteWindows {
  bool (*is_proxy)(HWND hwnd) = nullptr;
  // FindWindow's continuation when no window of this process matches; 0 when none.
  HWND (*find)(LPCSTR class_name, LPCSTR title) = nullptr;
  LRESULT (*send)(HWND proxy, UINT msg, WPARAM wParam, LPARAM lParam) = nullptr;
  BOOL (*post)(HWND proxy, UINT msg, WPARAM wParam, LPARAM lParam) = nullptr;
  BOOL (*is_window)(HWND proxy) = nullptr;
  void (*bring_to_top)(HWND proxy) = nullptr;
  BOOL (*is_visible)(HWND proxy) = nullptr;
};

void set_remote_windows(const RemoteWindows& remote);
const RemoteWindows& remote_windows();
// Whether `hwnd` is a proxy for another process's window.
inline bool is_remote(HWND hwnd) { return remote_windows().is_proxy && remote_windows().is_proxy(hwnd); }

}  // namespace w16::user

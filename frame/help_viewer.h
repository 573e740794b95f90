// The frame's one door to the help viewer.
#pragma once

#include <w16/windows.h>
#if __has_include(<w16/winhelp.h>)
#include <w16/winhelp.h>
#define FRAME_HAS_WINHELP 1
#else
#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_HELPONHELP 0x0004
#endif

namespace frame {

// WinHelp, or FALSE while the layer has no help viewer.
inline BOOL show_help(HWND owner, LPCSTR file, UINT command, DWORD data) {
#ifdef FRAME_HAS_WINHELP
  return WinHelp(owner, file, command, data);
#else
  (void)owner, (void)file, (void)command, (void)data;
  return FALSE;
#endif
}

}  // namespace frame

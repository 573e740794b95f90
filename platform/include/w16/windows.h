// The Windows 3.x API as this layer provides it: KERNEL, USER and GDI.
#pragma once

// A resource script includes this for its ids; the resource compiler knows the style
// names itself, so the C declarations stay out of it.
#ifndef RC_INVOKED
#include <w16/wintypes.h>

#include <w16/kernel.h>
#if __has_include(<w16/wingdi.h>)
#include <w16/wingdi.h>
#endif
#if __has_include(<w16/winuser.h>)
#include <w16/winuser.h>
#endif
// The rest of USER: controls, dialogs and message boxes, menus and accelerators, MDI,
// the clipboard.
#if __has_include(<w16/wincontrols.h>)
#include <w16/wincontrols.h>
#endif
#if __has_include(<w16/windialogs.h>)
#include <w16/windialogs.h>
#endif
#if __has_include(<w16/winmenus.h>)
#include <w16/winmenus.h>
#endif
#if __has_include(<w16/winmdi.h>)
#include <w16/winmdi.h>
#endif
#if __has_include(<w16/winclipboard.h>)
#include <w16/winclipboard.h>
#endif
// Serial ports.
#if __has_include(<w16/wincomm.h>)
#include <w16/wincomm.h>
#endif
// Printing escapes and the help viewer.
#if __has_include(<w16/print.h>)
#include <w16/print.h>
#endif
#if __has_include(<w16/winhelp.h>)
#include <w16/winhelp.h>
#endif
#endif  // RC_INVOKED

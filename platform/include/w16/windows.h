// The Windows 3.x API as this layer provides it: KERNEL, USER and GDI.
#pragma once

#include <w16/wintypes.h>

#if __has_include(<w16/kernel.h>)
#include <w16/kernel.h>
#endif
#if __has_include(<w16/wingdi.h>)
#include <w16/wingdi.h>
#endif
#if __has_include(<w16/winuser.h>)
#include <w16/winuser.h>
#endif

// KVDBMN, the database module: what the frame and the other modules call.
#pragma once

#include <w16/wintypes.h>

// The module's one entry point for the frame (exported as _SENDAPP).
W16EXPORT LPARAM _SENDAPP(HINSTANCE instance, UINT message, WPARAM wParam, LPARAM lParam);

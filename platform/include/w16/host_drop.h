// Files dropped from the host: the SDL host calls this for its drop events, tests call it
// to drop files at a point.
#pragma once

#include <w16/wintypes.h>

// Drops host files (UTF-8 paths) at a screen point: the window under the point, or its
// nearest ancestor, that accepts files is posted WM_DROPFILES with the files as DOS paths.
// Files that no drive maps are left out. Answers the window that got it, or 0 when no
// window there accepts files or no file could be named.
W16API HWND w16_host_drop_files(int x, int y, const char* const* paths, int count);

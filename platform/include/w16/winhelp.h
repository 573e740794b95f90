// The help viewer: WinHelp shows a topic of a help file in a window of the layer.
#pragma once

#include <w16/wintypes.h>

#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004

// Opens (or brings up) the viewer of a help file, a DOS path or a plain name looked for
// in the current folder and then the program's folder, and shows the topic the command
// asks for: HELP_CONTEXT the topic with context number data, HELP_INDEX (HELP_CONTENTS)
// the file's contents topic, HELP_HELPONHELP how to use the viewer. HELP_QUIT tells the
// viewer that this window no longer needs it; it closes when no window does. FALSE when
// the file does not exist or cannot be read as a help file, or the command is unknown.
W16API BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, DWORD data);

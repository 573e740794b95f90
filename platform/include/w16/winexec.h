// Starting programs: WinExec.
#pragma once

#include <w16/wintypes.h>

// Starts one of the suite's own programs, named by the first word of the command line (a
// DOS path, or a plain name in the program's folder, with or without .EXE); the other
// words become its arguments, DOS paths of existing files given to it as host paths.
// Answers an instance number >= 32, or an error below 32: 2 when the program does not
// exist here, 3 when its folder does not, 8 when it cannot be started.
W16API UINT WinExec(LPCSTR commandLine, UINT show);

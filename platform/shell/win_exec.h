// What WinExec remembers of the programs this process started.
#pragma once

#include <string_view>

#pragma GCC visibility push(default)

namespace w16::shell {

// Whether a program this process started with this command line (compared without regard
// to case) still runs: a caller about to start it again can wait for it instead.
bool still_running(std::string_view command_line);

}  // namespace w16::shell

#pragma GCC visibility pop

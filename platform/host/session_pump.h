// The session socket as the message pump sees it: a program that takes part in the
// session (the suite's programs do, from their start) has its socket served whenever
// the pump looks for host events, so other processes reach its windows.
#pragma once

namespace w16::host {

// Holds a start of the program named module until no other start of it in the session is
// still starting (one that has not yet waited for input; see start_up_done): two starts
// at once would otherwise both miss each other's windows and both run as the first.
void hold_start_up(const char* module);

// Opens this process's socket in the session; until then the pump serves nothing.
void start_session();
// Answers every request waiting on the socket, waiting at most timeout_ms for one
// (-1: without limit). True when something was served.
bool serve_session(int timeout_ms);
bool session_started();
// The socket to watch for requests (-1 before the session started).
int session_fd();

}  // namespace w16::host

// The hook chains.
#pragma once

#include <w16/winuser.h>

namespace w16::user {

// Calls the chain of hooks of one kind, newest first; the answer of the first hook
// (each passes on with CallNextHookEx). 0 when there are none.
LRESULT call_hooks(int id, int code, WPARAM wParam, LPARAM lParam);
bool has_hooks(int id);

}  // namespace w16::user

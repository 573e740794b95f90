// The clipboard across the session: the process that last filled its clipboard holds the
// session's, and the others take copies of its blocks when they open theirs. USER owns
// this interface; the layer's OLE part, which speaks to other processes, fills it.
#pragma once

#include <w16/wintypes.h>

#include <optional>
#include <vector>

#pragma GCC visibility push(default)

namespace w16::user {

struct ClipboardCopy {
  UINT format;
  HANDLE data;  // a new block, owned by the clipboard once taken
};

struct ClipboardSessionHooks {
  // Copies of another process's clipboard, when one filled it since this process last
  // looked; nothing when this process's own clipboard stands.
  std::optional<std::vector<ClipboardCopy>> (*take_newer)() = nullptr;
  // This process has just filled its clipboard.
  void (*filled)() = nullptr;
};

void set_clipboard_session_hooks(const ClipboardSessionHooks& hooks);

}  // namespace w16::user

#pragma GCC visibility pop

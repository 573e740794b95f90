// Hooks: one chain per kind, the newest hook first. SetWindowsHook answers the new hook's
// handle, so the DefHookProc of old code finds the rest of the chain even when a hook
// in the middle has been removed meanwhile.
#include <w16/winuser.h>

#include "kernel/handle_table.h"
#include "user/hooks.h"
#include "user/message_queue.h"

#include <algorithm>
#include <map>
#include <vector>

namespace w16::user {

namespace {

struct Hook {
  int id = 0;
  HOOKPROC proc = nullptr;
};

HandleTable<Hook>& hooks() {
  static HandleTable<Hook> table;
  return table;
}

// Keyed by hook kind, which can be negative: WH_MSGFILTER is -1. A chain whose last hook is
// removed stays as an empty entry, so readers check for empty as well as missing.
std::map<int, std::vector<HHOOK>>& chains() {
  static std::map<int, std::vector<HHOOK>> map;
  return map;
}

// Runs just the hook at index; later ones run only if its proc passes the call on. An index past
// the end answers 0, which ends the chain.
LRESULT call_from(int id, size_t index, int code, WPARAM wParam, LPARAM lParam) {
  auto& chain = chains()[id];
  if (index >= chain.size()) return 0;
  Hook* h = hooks().get(chain[index]);
  return h && h->proc ? h->proc(code, wParam, lParam) : 0;
}

}  // namespace

LRESULT call_hooks(int id, int code, WPARAM wParam, LPARAM lParam) {
  auto it = chains().find(id);
  if (it == chains().end() || it->second.empty()) return 0;
  return call_from(id, 0, code, wParam, lParam);
}

bool has_hooks(int id) {
  auto it = chains().find(id);
  return it != chains().end() && !it->second.empty();
}

}  // namespace w16::user

namespace w16 {

// A nonzero answer from the WH_MSGFILTER chain claims the message, and WH_SYSMSGFILTER is then not
// asked.
bool call_msgfilter(MSG* msg, int code) {
  if (user::call_hooks(WH_MSGFILTER, code, 0, LPARAM(msg))) return true;
  return user::call_hooks(WH_SYSMSGFILTER, code, 0, LPARAM(msg)) != 0;
}

}  // namespace w16

using namespace w16::user;

// The instance and task are ignored, so a hook is not limited to one task.
HHOOK SetWindowsHookEx(int id, HOOKPROC proc, HINSTANCE, HTASK) {
  if (!proc || id < WH_MSGFILTER || id > WH_DEBUG) return 0;
  HHOOK h = hooks().add(Hook{id, proc});
  if (h) chains()[id].insert(chains()[id].begin(), h);
  return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  Hook* h = hooks().get(hook);
  if (!h) return FALSE;
  auto& chain = chains()[h->id];
  chain.erase(std::remove(chain.begin(), chain.end(), hook), chain.end());
  // Removed last, since the chain is found through h->id in this table entry.
  hooks().remove(hook);
  return TRUE;
}

HHOOK SetWindowsHook(int id, HOOKPROC proc) { return SetWindowsHookEx(id, proc, 0, 0); }

BOOL UnhookWindowsHook(int id, HOOKPROC proc) {
  auto& chain = chains()[id];
  // With duplicates only the newest goes. The loop must end here, as the call erases from the
  // chain being walked.
  for (HHOOK h : chain)
    if (Hook* hk = hooks().get(h); hk && hk->proc == proc) return UnhookWindowsHookEx(h);
  return FALSE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  Hook* h = hooks().get(hook);
  if (!h) return 0;
  const auto& chain = chains()[h->id];
  // The position is looked up afresh on each call, as hooks may come and go meanwhile. In a chain
  // {C, B, A}, B is at 1, so A at 2 runs; from A, index 3 answers 0.
  auto it = std::find(chain.begin(), chain.end(), hook);
  if (it == chain.end()) return 0;
  return call_from(h->id, size_t(it - chain.begin()) + 1, code, wParam, lParam);
}

LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HHOOK* hook) {
  return hook ? CallNextHookEx(*hook, code, wParam, lParam) : 0;
}

BOOL CallMsgFilter(LPMSG msg, int code) { return w16::call_msgfilter(msg, code) ? TRUE : FALSE; }

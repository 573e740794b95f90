// The queue and the pump.
//
// GetMessage and PeekMessage look, in this order, at: posted messages; WM_QUIT; messages
// made from input; WM_PAINT for the first window that waits for it (only when nothing
// else is queued); WM_TIMER for a due timer (one pending message per timer, never a
// backlog). With nothing to give, GetMessage shows the screen and lets the host wait.
#include <w16/winuser.h>

#include "user/host_backend.h"
#include "user/remote_windows.h"
#include "user/caret.h"
#include "user/hooks.h"
#include "user/input.h"
#include "user/message_queue.h"
#include "user/painting.h"
#include "user/window.h"

#include <cstdio>
#include <deque>
#include <vector>

namespace w16::user {

namespace {

// Window and id together name a timer. `due` is an absolute time on the now() clock, and `elapse`
// is the period added to it each time the timer restarts.
struct Timer {
  HWND hwnd = 0;
  UINT id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  DWORD due = 0;
  // Set once the due time has been noticed, cleared when WM_TIMER is removed. However many periods
  // pass in between, one message is owed.
  bool fired = false;
};

struct Queue {
  std::deque<MSG> posted;
  std::deque<MSG> input;
  // WM_QUIT is a flag, not an entry in `posted`, so asking twice before it is taken gives one
  // WM_QUIT with the later code.
  bool quit = false;
  int quit_code = 0;
  std::vector<Timer> timers;
  UINT next_timer_id = 1;
  // Time and cursor position of the message peek handed out last, kept by taken() for
  // GetMessageTime and GetMessagePos. WM_QUIT leaves both as they were.
  DWORD last_time = 0;
  POINT last_pos{0, 0};
};

Queue& queue() {
  static Queue q;
  return q;
}

// Both bounds zero mean no filter; any other pair is an inclusive range.
bool in_range(UINT msg, UINT first, UINT last) {
  return (first == 0 && last == 0) || (msg >= first && msg <= last);
}

bool matches(const MSG& m, HWND hwnd, UINT first, UINT last) {
  return (!hwnd || m.hwnd == hwnd) && in_range(m.message, first, last);
}

// The difference wraps with the clock, so the test holds across the rollover: now = 5 and when =
// 0xFFFFFFFB give 10, which is due. The two times must lie less than 2^31 ms apart.
bool due(DWORD now, DWORD when) { return int32_t(now - when) >= 0; }

MSG make(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MSG m{hwnd, msg, wParam, lParam, now(), cursor_pos()};
  return m;
}

void taken(const MSG& m) {
  Queue& q = queue();
  q.last_time = m.time;
  q.last_pos = m.pt;
}

// The next time something becomes due: a timer (and, with a real clock, the caret).
int wait_time(bool with_caret) {
  Queue& q = queue();
  DWORD t = now();
  // -1 means that nothing is going to fall due, so a caller must tell it apart from 0, which means
  // no waiting at all.
  long best = -1;
  for (const Timer& tm : q.timers) {
    if (tm.fired) return 0;
    // A time already past counts as 0, since a negative rest would read as "nothing found yet".
    // With t = 100 and a due time of 150 the rest is 50.
    long left = due(t, tm.due) ? 0 : long(int32_t(tm.due - t));
    if (best < 0 || left < best) best = left;
  }
  if (with_caret) {
    if (DWORD blink = caret_tick(t)) {
      long left = due(t, blink) ? 0 : long(int32_t(blink - t));
      if (best < 0 || left < best) best = left;
    }
  }
  return int(best);
}

// Each pass tries the sources in order and returns at the first match. After a pass that finds
// nothing, `wait` decides between answering false and sleeping in the host before the next pass,
// so with `wait` set the function returns only with a message.
bool peek(MSG* out, HWND hwnd, UINT first, UINT last, UINT flags, bool wait) {
  Queue& q = queue();
  bool remove = flags & PM_REMOVE;
  for (;;) {
    host::Backend& host = host::backend();
    host.poll();
    // A successful cook_input may leave the queue still empty, so it is called until a message
    // appears or it has nothing more to give.
    while (q.input.empty() && cook_input()) {
    }

    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
      if (!matches(*it, hwnd, first, last)) continue;
      *out = *it;
      // The copy to `out` comes first because erase invalidates the iterator.
      if (remove) q.posted.erase(it);
      taken(*out);
      return true;
    }
    // Neither the window nor the message range is tested here: a caller that filters for one
    // window still gets WM_QUIT.
    if (q.quit) {
      *out = make(0, WM_QUIT, WPARAM(q.quit_code), 0);
      if (remove) q.quit = false;
      return true;
    }
    bool eaten = false;
    for (auto it = q.input.begin(); it != q.input.end(); ++it) {
      if (!matches(*it, hwnd, first, last)) continue;
      // A local copy, because the entry is erased before the hook runs. A hook that pumps messages
      // itself then cannot meet the same key again.
      MSG m = *it;
      if (remove) {
        q.input.erase(it);
        note_message_taken(m);
        bool key = m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST;
        // The keyboard hook is asked on removal, not on a look with PM_NOREMOVE, so one key press
        // is not reported to it twice.
        if (key && call_hooks(WH_KEYBOARD, HC_ACTION, m.wParam, m.lParam)) {
          eaten = true;  // a keyboard hook took it
          break;
        }
      }
      *out = m;
      taken(m);
      // The hook gets the caller's own MSG, so what it changes there is what the caller sees.
      if (remove) call_hooks(WH_GETMESSAGE, HC_ACTION, 0, LPARAM(out));
      return true;
    }
    // The erase has ended the scan's iterator. Starting the whole pass again also lets messages
    // that the hook posted go first.
    if (eaten) continue;
    // WM_PAINT is made on the spot and never stored, so removing it clears nothing here: it is
    // made again for as long as next_window_to_paint names the window.
    if (in_range(WM_PAINT, first, last)) {
      if (HWND h = next_window_to_paint(hwnd)) {
        *out = make(h, WM_PAINT, 0, 0);
        taken(*out);
        return true;
      }
    }
    if (in_range(WM_TIMER, first, last)) {
      DWORD t = now();
      // Every due timer is marked before one is chosen, so those passed over still count as fired
      // in wait_time and queue_idle.
      for (Timer& tm : q.timers)
        if (!tm.fired && due(t, tm.due)) tm.fired = true;
      for (Timer& tm : q.timers) {
        if (!tm.fired || (hwnd && tm.hwnd != hwnd)) continue;
        *out = make(tm.hwnd, WM_TIMER, WPARAM(tm.id), LPARAM(tm.proc));
        if (remove) {
          tm.fired = false;
          // The next period runs from the moment of removal. A timer of 100 ms due at 1000 but
          // taken at 1250 is next due at 1350; the periods missed are dropped.
          tm.due = t + tm.elapse;
        }
        taken(*out);
        return true;
      }
    }
    // A PeekMessage that finds nothing passes here too, so a program that polls in a loop still
    // keeps its caret and screen up to date.
    caret_tick(now());
    host::present_screen();
    if (!wait) return false;
    int ms = wait_time(true);
    host::start_up_done();
    // A caret's blink is no event a test waits for: on a host whose clock moves only when
    // told, a queue that waits for nothing else gives the idle script its turn first.
    if (ms >= 0 && host.clock_driven() && wait_time(false) < 0 && host::run_idle_callback()) continue;
    if (!host.wait(ms)) {
      if (!host::run_idle_callback()) {
        // Nothing can ever arrive: end the program rather than wait for ever.
        fprintf(stderr, "w16: no input can arrive and no timer is set; the program is ended\n");
        // This sets the quit flag, and the next pass returns WM_QUIT through the ordinary branch.
        PostQuitMessage(0);
      }
    }
  }
}

}  // namespace

DWORD now() { return host::backend().now(); }

void purge_window_messages(HWND hwnd) {
  Queue& q = queue();
  std::erase_if(q.posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
  std::erase_if(q.input, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
}

void kill_window_timers(HWND hwnd) {
  std::erase_if(queue().timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

void post_input(const MSG& msg) {
  Queue& q = queue();
  // Mouse moves that nobody has taken yet are merged into the newest.
  if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
    if (!q.input.empty()) {
      MSG& back = q.input.back();
      // Only the newest entry is considered, and window and wParam must agree. A click between two
      // moves therefore keeps them apart, and the order of input is kept.
      if (back.message == msg.message && back.hwnd == msg.hwnd && back.wParam == msg.wParam) {
        back = msg;
        return;
      }
    }
  }
  q.input.push_back(msg);
}

// The front of `posted` is ahead of all input as well. Of two messages put here in a row, the
// second comes out first.
void post_front(const MSG& msg) { queue().posted.push_front(msg); }

bool queue_idle(DWORD as_of) {
  Queue& q = queue();
  host::backend().poll();
  if (!q.posted.empty() || !q.input.empty() || q.quit || input_pending()) return false;
  if (next_window_to_paint(0)) return false;
  // With `as_of` = 1000, a timer due at 1010 does not count even if the clock has reached 1020,
  // unless a peek has already marked it fired.
  for (const Timer& tm : q.timers)
    if (tm.fired || due(as_of, tm.due)) return false;
  return true;
}

}  // namespace w16::user

namespace w16 {

bool run_modal_loop(ModalLoop& loop) {
  for (;;) {
    if (loop.done && loop.done()) return true;
    MSG m;
    // Looking without waiting first is what shows that the queue has run dry, the moment when
    // WM_ENTERIDLE has to go out.
    if (!PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      if (loop.idle_owner && IsWindow(loop.idle_owner))
        SendMessage(loop.idle_owner, WM_ENTERIDLE, WPARAM(loop.filter_code < 0 ? 0 : loop.filter_code),
                    MAKELPARAM(loop.idle_window, 0));
      // The WM_ENTERIDLE handler may have ended the loop. Without this second test GetMessage
      // could wait for a message that nobody needs.
      if (loop.done && loop.done()) return true;
      if (!GetMessage(&m, 0, 0, 0)) {
        // Taking WM_QUIT cleared the flag, so it is set again with the same exit code for the loop
        // outside.
        PostQuitMessage(int(m.wParam));
        return false;
      }
    } else if (m.message == WM_QUIT) {
      PostQuitMessage(int(m.wParam));
      return false;
    }
    if (loop.filter_code >= 0 && call_msgfilter(&m, loop.filter_code)) continue;
    if (loop.on_message && loop.on_message(m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

}  // namespace w16

using namespace w16::user;
using w16::user::Window;

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (is_remote(hwnd)) return remote_windows().send(hwnd, msg, wParam, lParam);
  if (hwnd == 0xFFFF) {
    // A copy, because the window procedures called below may create or destroy top-level windows
    // and so change the list.
    std::vector<HWND> tops = desktop_window()->children;
    for (HWND h : tops) send(h, msg, wParam, lParam);
    return 0;
  }
  Window* w = find_window(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, msg, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (is_remote(hwnd)) return remote_windows().post(hwnd, msg, wParam, lParam);
  if (hwnd == 0xFFFF) {
    // Posting runs no window procedure, so the list can be walked in place here.
    for (HWND h : desktop_window()->children) queue().posted.push_back(make(h, msg, wParam, lParam));
    return TRUE;
  }
  if (hwnd && !find_window(hwnd)) return FALSE;
  queue().posted.push_back(make(hwnd, msg, wParam, lParam));
  return TRUE;
}

// One task runs every program in this process: a task's messages reach the one queue.
BOOL PostAppMessage(HTASK, UINT msg, WPARAM wParam, LPARAM lParam) {
  queue().posted.push_back(make(0, msg, wParam, lParam));
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  queue().quit = true;
  queue().quit_code = exitCode;
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  MSG m;
  if (!msg) msg = &m;
  peek(msg, hwnd, first, last, PM_REMOVE, true);
  return msg->message != WM_QUIT;
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT flags) {
  MSG m;
  if (!msg) msg = &m;
  return peek(msg, hwnd, first, last, flags, false);
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  // The procedure is looked up by window and id, not called through lParam. A timer killed after
  // its message was taken is therefore not called any more.
  if (msg->message == WM_TIMER && msg->lParam) {
    for (const auto& t : queue().timers)
      if (t.hwnd == msg->hwnd && t.id == msg->wParam) {
        // Copied out because the procedure may call SetTimer or KillTimer, which change the vector
        // that `t` refers to; the loop is left right after the call.
        TIMERPROC proc = t.proc;
        proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
      }
    return 0;
  }
  Window* w = find_window(msg->hwnd);
  if (!w || !w->proc) return 0;
  if (msg->message == WM_PAINT) {
    // Read before the window procedure runs and compared by after_paint_dispatch afterwards. That
    // call takes the handle, not `w`, since the procedure may have destroyed the window.
    unsigned mark = paint_mark();
    LRESULT r = w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    after_paint_dispatch(msg->hwnd, mark);
    return r;
  }
  return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void WaitMessage(void) {
  MSG m;
  // PM_NOREMOVE leaves the message in place for the GetMessage or PeekMessage that follows.
  peek(&m, 0, 0, 0, PM_NOREMOVE, true);
}

BOOL InSendMessage(void) { return FALSE; }
void ReplyMessage(LRESULT) {}

DWORD GetMessagePos(void) {
  POINT p = queue().last_pos;
  return DWORD(MAKELONG(p.x, p.y));
}

LONG GetMessageTime(void) { return LONG(queue().last_time); }

UINT RegisterWindowMessage(LPCSTR name) {
  if (!name || IS_INTRESOURCE(name) || !*name) return 0;
  return string_atom(name);
}

BOOL GetInputState(void) {
  return !queue().input.empty() || input_pending();
}

UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc) {
  if (hwnd && !find_window(hwnd)) return 0;
  Queue& q = queue();
  // A period of 0 would make the timer due again at the very moment it is taken.
  if (elapse == 0) elapse = 1;
  if (!hwnd) {
    // A timer without a window gets a number of its own.
    id = q.next_timer_id++;
    // When the counter wraps it skips 0, the value that SetTimer returns for failure.
    if (q.next_timer_id == 0) q.next_timer_id = 1;
  }
  // Setting a window and id that already exist restarts that timer with the new period and
  // procedure; no second entry is made.
  for (auto& t : q.timers)
    if (t.hwnd == hwnd && t.id == id) {
      t.elapse = elapse;
      t.proc = proc;
      t.due = now() + elapse;
      return id ? id : 1;
    }
  q.timers.push_back({hwnd, id, elapse, proc, now() + elapse, false});
  return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT id) {
  auto& timers = queue().timers;
  size_t before = timers.size();
  std::erase_if(timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  return timers.size() != before;
}

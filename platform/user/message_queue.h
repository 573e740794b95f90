// The one queue: posted messages, input, paint and timers, pumped on the one thread.
#pragma once

#include <w16/winuser.h>

#include <functional>

// Visible outside the library, so tests can drive the modal pump.
#pragma GCC visibility push(default)

namespace w16 {

// The one modal pump. Dialog boxes, message boxes, menu tracking and the move, size and
// scroll loops all run it. Each message goes, in order, to the WH_MSGFILTER hook with
// `filter_code` (when it is not -1; a nonzero answer consumes it), to `on_message` (true
// consumes it), and otherwise through TranslateMessage and DispatchMessage. When the queue
// runs dry, `idle_owner` gets WM_ENTERIDLE(filter_code, idle_window) before the pump waits.
// The loop ends when `done` says so; it also ends when WM_QUIT arrives, which it posts
// again for the outer loop and reports by answering false.
struct ModalLoop {
  int filter_code = -1;
  HWND idle_owner = 0;
  HWND idle_window = 0;
  std::function<bool(MSG&)> on_message;
  std::function<bool()> done;
};
bool run_modal_loop(ModalLoop& loop);

// Calls the WH_MSGFILTER hooks (then WH_SYSMSGFILTER) for a message of a modal loop;
// true when a hook processed it.
bool call_msgfilter(MSG* msg, int code);

namespace user {

// The layer's clock in milliseconds: real time with the SDL host, a clock that tests
// advance with the headless host.
DWORD now();
// Removes the window's posted messages and timers when it is destroyed.
void purge_window_messages(HWND hwnd);
void kill_window_timers(HWND hwnd);
// A message made by input, delivered after what was posted before it.
void post_input(const MSG& msg);
// A character message for TranslateMessage: it comes out next.
void post_front(const MSG& msg);
// Whether nothing is queued, no window waits for paint and no timer was due by `as_of`
// (so that a pump that started then ends even while short timers keep falling due).
bool queue_idle(DWORD as_of);

}  // namespace user
}  // namespace w16

#pragma GCC visibility pop

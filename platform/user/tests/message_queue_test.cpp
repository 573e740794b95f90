// The queue: order, filters, WM_QUIT, WM_PAINT last, timers, the modal pump and hooks.
#include <gtest/gtest.h>

#include <w16/host.h>
#include <w16/windows.h>

#include "message_trace.h"
#include "user/message_queue.h"

namespace {

// Each test starts with one visible window, a drained queue and an empty log, so messages left
// over from creation can't be mistaken for the ones it posts.
class Queue : public ::testing::Test {
 protected:
  void SetUp() override {
    trace::start_screen();
    w = trace::make_top("Queue");
    w16_host_pump();
    trace::clear();
  }
  void TearDown() override { trace::destroy_all(); }
  HWND w = 0;
};

TEST_F(Queue, PostedMessagesComeInOrderBeforePaintAndTimers) {
  SetTimer(w, 5, 10, nullptr);
  // The timer is due and the window invalid before anything is posted, so arrival order can't
  // explain the result: posted messages go first, then WM_PAINT, then WM_TIMER.
  w16_host_advance_time(50);
  InvalidateRect(w, nullptr, TRUE);
  PostMessage(w, WM_USER + 1, 1, 10);
  PostMessage(w, WM_USER + 2, 2, 20);
  std::vector<UINT> got;
  MSG m;
  // The count is tested first, so GetMessage is not called a fifth time.
  for (int i = 0; i < 4 && GetMessage(&m, 0, 0, 0); ++i) {
    got.push_back(m.message);
    // Dispatching is needed, not just reading: the window stays invalid until WM_PAINT is handled,
    // and it would be offered again in place of the timer.
    DispatchMessage(&m);
  }
  EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_PAINT, WM_TIMER}));
  KillTimer(w, 5);
}

TEST_F(Queue, PeekFiltersByWindowAndRange) {
  HWND other = trace::make_top("Other");
  w16_host_pump();
  PostMessage(other, WM_USER + 1, 0, 0);
  PostMessage(w, WM_USER + 2, 0, 0);
  PostMessage(w, WM_USER + 9, 0, 0);
  MSG m;
  // The window filter skips the message posted earlier to the other window. PM_NOREMOVE leaves
  // this one in place, so it is read again near the end.
  ASSERT_TRUE(PeekMessage(&m, w, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, UINT(WM_USER + 2));
  // Window 0 accepts messages for every window, so here only the range selects: of the three
  // posted, just WM_USER + 9 lies between WM_USER + 5 and WM_USER + 10.
  ASSERT_TRUE(PeekMessage(&m, 0, WM_USER + 5, WM_USER + 10, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_USER + 9));
  EXPECT_FALSE(PeekMessage(&m, 0, WM_USER + 5, WM_USER + 10, PM_REMOVE));
  // Without filters the remaining two come in posting order, the other window's first.
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, other);
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD));
  EXPECT_EQ(m.message, UINT(WM_USER + 2));
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
}

TEST_F(Queue, QuitEndsGetMessageAfterWhatWasPostedBefore) {
  PostMessage(w, WM_USER, 0, 0);
  PostQuitMessage(3);
  MSG m;
  EXPECT_TRUE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, UINT(WM_USER));
  // GetMessage returns FALSE for WM_QUIT but still fills in the message, with the exit code in
  // wParam.
  EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, UINT(WM_QUIT));
  EXPECT_EQ(m.wParam, 3);
}

TEST_F(Queue, DestroyedWindowsLoseTheirPostedMessages) {
  HWND other = trace::make_top("Other");
  PostMessage(other, WM_USER, 0, 0);
  // Destroying the window must also drop what was posted to it; the loop below drains the queue
  // and checks that nothing for the dead handle comes out.
  DestroyWindow(other);
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) EXPECT_NE(m.hwnd, other);
}

TEST_F(Queue, ATimerHasAtMostOneMessageWaiting) {
  SetTimer(w, 1, 100, nullptr);
  w16_host_advance_time(1000);  // ten periods pass before anyone looks
  MSG m;
  int timers = 0;
  while (PeekMessage(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE)) ++timers;
  EXPECT_EQ(timers, 1);
  // The 1000 ms above end exactly on a period, so the next message is due at 1100: 99 ms is one
  // too few, and the next single millisecond brings it.
  w16_host_advance_time(99);
  EXPECT_FALSE(PeekMessage(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
  w16_host_advance_time(1);
  EXPECT_TRUE(PeekMessage(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(m.wParam, 1);
  EXPECT_EQ(m.hwnd, w);
  EXPECT_TRUE(KillTimer(w, 1));
  EXPECT_FALSE(KillTimer(w, 1));
  w16_host_advance_time(500);
  EXPECT_FALSE(PeekMessage(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
}

int g_ticks = 0;
HWND g_tick_window = 0;
// Counts only calls for the expected window, so a call with the wrong handle shows up as a missing
// tick. g_tick_window is 0 while the timers have no window.
void tick(HWND hwnd, UINT msg, UINT, DWORD) {
  if (msg == WM_TIMER && hwnd == g_tick_window) ++g_ticks;
}

TEST_F(Queue, TimerProceduresRunFromDispatchMessage) {
  g_ticks = 0;
  g_tick_window = 0;
  UINT id = SetTimer(0, 0, 30, tick);
  ASSERT_NE(id, 0);
  UINT id2 = SetTimer(0, 0, 30, tick);
  EXPECT_NE(id, id2);  // windowless timers get numbers of their own
  // Killed before any time passes, so only the first timer adds to the three ticks below.
  KillTimer(0, id2);
  for (int i = 0; i < 3; ++i) {
    w16_host_advance_time(30);
    w16_host_pump();
  }
  EXPECT_EQ(g_ticks, 3);
  KillTimer(0, id);
  // GetMessage waits for the next timer; the headless clock jumps to it.
  g_tick_window = w;
  SetTimer(w, 9, 5000, tick);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, UINT(WM_TIMER));
  // Removing WM_TIMER from the queue doesn't run the procedure; the dispatch does, which takes the
  // count from 3 to 4.
  DispatchMessage(&m);
  EXPECT_EQ(g_ticks, 4);
  KillTimer(w, 9);
}

TEST_F(Queue, SendMessageCallsTheProcedureAtOnce) {
  trace::clear();
  PostMessage(w, WM_USER + 1, 0, 0);
  SendMessage(w, WM_USER + 2, 0, 0);
  // Only the sent message is logged. The posted one was first but stays in the queue, since
  // nothing here pumps it.
  ASSERT_EQ(trace::log().size(), 1u);
  EXPECT_EQ(trace::log()[0].msg, UINT(WM_USER + 2));
  EXPECT_FALSE(InSendMessage());
}

TEST_F(Queue, RegisteredMessagesShareNamesWithoutCase) {
  UINT a = RegisterWindowMessage("commdlg_help");
  UINT b = RegisterWindowMessage("COMMDLG_HELP");
  UINT c = RegisterWindowMessage("Something else");
  EXPECT_GE(a, 0xC000);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // An empty name is refused with 0.
  EXPECT_EQ(RegisterWindowMessage(""), 0);
}

TEST_F(Queue, MessageTimeAndPositionComeFromTheLastMessage) {
  w16_host_mouse_move(120, 130);
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  DWORD pos = GetMessagePos();
  EXPECT_EQ(LOWORD(pos), 120);
  EXPECT_EQ(HIWORD(pos), 130);
  // The clock stands still until it is advanced, so a message posted 250 ms later is stamped
  // exactly 250 higher.
  LONG t = GetMessageTime();
  w16_host_advance_time(250);
  PostMessage(w, WM_USER, 0, 0);
  PeekMessage(&m, 0, 0, 0, PM_REMOVE);
  EXPECT_EQ(GetMessageTime() - t, 250);
}

// A nonzero result tells the caller that the message has been dealt with and must not be
// dispatched.
LRESULT filter_hook(int code, WPARAM, LPARAM lParam) {
  auto* m = reinterpret_cast<MSG*>(lParam);
  return code == MSGF_DIALOGBOX && m->message == WM_USER + 3;  // eat it
}

LRESULT passing_hook(int code, WPARAM w, LPARAM l);
HHOOK g_passing = 0;
int g_passed = 0;
// Counts the call and returns whatever the next hook in the chain answers. DefHookProc finds that
// hook through the handle stored in g_passing.
LRESULT passing_hook(int code, WPARAM w, LPARAM l) {
  ++g_passed;
  return DefHookProc(code, w, l, &g_passing);
}

TEST_F(Queue, ModalLoopRunsTheFilterHookAndStopsWhenDone) {
  HHOOK first = SetWindowsHook(WH_MSGFILTER, filter_hook);
  // Installed second, so it is called first and hands each message on to filter_hook.
  g_passing = SetWindowsHook(WH_MSGFILTER, passing_hook);
  g_passed = 0;
  PostMessage(w, WM_USER + 3, 0, 0);
  PostMessage(w, WM_USER + 4, 0, 0);
  PostMessage(w, WM_USER + 6, 0, 0);
  trace::clear();
  w16::ModalLoop loop;
  loop.filter_code = MSGF_DIALOGBOX;
  loop.on_message = [](MSG& m) { return m.message == WM_USER + 6; };
  bool stop = false;
  // Ends the loop once WM_USER + 4 has reached the window procedure, which shows that it was
  // dispatched and not merely read.
  loop.done = [&] {
    for (auto& e : trace::log())
      if (e.msg == WM_USER + 4) stop = true;
    return stop;
  };
  EXPECT_TRUE(w16::run_modal_loop(loop));
  // These messages have no entry in the name table, so they appear in hex: WM_USER is 0x0400,
  // which makes WM_USER + 3 "0x0403". That one was eaten by the hook.
  EXPECT_EQ(trace::names(w, {"0x0403", "0x0404"}), (std::vector<std::string>{"0x0404"}));
  EXPECT_EQ(g_passed, 2);  // the newest hook saw both and passed them on
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_USER + 6));  // the loop ended before it
  UnhookWindowsHook(WH_MSGFILTER, passing_hook);
  UnhookWindowsHookEx(first);
  EXPECT_FALSE(CallMsgFilter(&m, MSGF_DIALOGBOX));
}

TEST_F(Queue, ModalLoopHandsWmQuitToTheOuterLoop) {
  PostQuitMessage(7);
  w16::ModalLoop loop;
  loop.done = [] { return false; };
  // The loop's own condition never ends it, so the FALSE comes from WM_QUIT. The quit must remain
  // available, or the outer GetMessage below would not see it with its code 7.
  EXPECT_FALSE(w16::run_modal_loop(loop));
  MSG m;
  EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.wParam, 7);
}

TEST_F(Queue, AHeadlessProgramWithNothingToWaitForIsEnded) {
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  // Static so that the lambda can use it without a capture. It is reset separately because the
  // initialiser runs only once per process.
  static int asked = 0;
  asked = 0;
  // The first idle call supplies a key and returns 1, so waiting goes on. The second returns 0,
  // and GetMessage then returns FALSE as if the program had quit.
  w16_host_on_idle([](void*) -> int {
    if (++asked == 1) {
      w16_host_key(VK_SPACE, 0);
      return 1;
    }
    return 0;
  }, nullptr);
  std::vector<UINT> got;
  while (GetMessage(&m, 0, 0, 0)) got.push_back(m.message);
  w16_host_on_idle(nullptr, nullptr);
  EXPECT_EQ(asked, 2);
  // There is no WM_CHAR because the loop doesn't call TranslateMessage.
  EXPECT_EQ(got, (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
}

LRESULT eat_x(int code, WPARAM vk, LPARAM) { return code == HC_ACTION && vk == 'X'; }
int g_seen_by_getmessage_hook = 0;
LRESULT count_gets(int, WPARAM, LPARAM lParam) {
  if (reinterpret_cast<MSG*>(lParam)->message == WM_KEYDOWN) ++g_seen_by_getmessage_hook;
  return 0;
}

TEST_F(Queue, KeyboardHooksMayEatKeysAndGetMessageHooksSeeInput) {
  HHOOK k = SetWindowsHookEx(WH_KEYBOARD, eat_x, 0, 0);
  HHOOK g = SetWindowsHookEx(WH_GETMESSAGE, count_gets, 0, 0);
  g_seen_by_getmessage_hook = 0;
  w16_host_key('X', 0);
  w16_host_key('Y', 0);
  w16_host_pump();
  std::vector<WPARAM> downs;
  for (auto& e : trace::log())
    if (e.msg == WM_KEYDOWN) downs.push_back(e.wParam);
  EXPECT_EQ(downs, (std::vector<WPARAM>{'Y'}));
  // Both keys were pressed but only Y is counted: the keyboard hook ate X before the WH_GETMESSAGE
  // hook could see it.
  EXPECT_EQ(g_seen_by_getmessage_hook, 1);
  EXPECT_TRUE(UnhookWindowsHookEx(k));
  EXPECT_FALSE(UnhookWindowsHookEx(k));
  EXPECT_TRUE(UnhookWindowsHookEx(g));
  // An unknown hook type gives no handle.
  EXPECT_EQ(SetWindowsHookEx(42, eat_x, 0, 0), 0);
}

TEST_F(Queue, BroadcastReachesEveryTopLevelWindow) {
  HWND other = trace::make_top("Other");
  HWND child = trace::make_child(other, 1, 0, 0, 10, 10);
  trace::clear();
  SendMessage(HWND_BROADCAST, WM_USER + 7, 0, 0);
  PostMessage(HWND_BROADCAST, WM_USER + 8, 0, 0);
  w16_host_pump();
  std::vector<HWND> sent, posted;
  for (auto& e : trace::log()) {
    if (e.msg == WM_USER + 7) sent.push_back(e.hwnd);
    if (e.msg == WM_USER + 8) posted.push_back(e.hwnd);
  }
  // Sorted because the order among the windows is not under test. Comparing whole lists also
  // proves that no window got the message twice and that the child got none.
  std::sort(sent.begin(), sent.end());
  std::sort(posted.begin(), posted.end());
  std::vector<HWND> tops = {w, other};
  std::sort(tops.begin(), tops.end());
  EXPECT_EQ(sent, tops);
  EXPECT_EQ(posted, tops);
  (void)child;
}

}  // namespace

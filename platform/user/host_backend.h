// What the window manager asks of the host: events, waiting, the clock, showing the
// screen. The window manager owns this interface and host/ implements it. The host is
// chosen at first use (W16_HOST, else SDL when a display is present).
#pragma once

#include <w16/wintypes.h>

#include <string>

namespace w16::host {

struct Backend {
  virtual ~Backend() = default;
  // Feeds waiting host events to the window manager; true when there were some.
  virtual bool poll() = 0;
  // Waits for a host event at most `ms` milliseconds (-1: without limit). The headless
  // host has no events: it moves its clock on instead. False when nothing can ever come.
  virtual bool wait(int ms) = 0;
  virtual DWORD now() = 0;
  // The clock moves only when the host is told to (the headless host).
  virtual bool clock_driven() const { return false; }
  // The host without a screen, whose questions tests answer by callback.
  virtual bool headless() const { return false; }
  // Shows the composed screen when it changed.
  virtual void present() = 0;
  // Shows or hides the host's window that holds the screen.
  virtual void show_screen(bool /*shown*/) {}
  virtual void cursor_changed() {}
  virtual void beep() {}
  // Brings the host's window to the front with the keyboard (a second start of a program).
  virtual void raise() {}
  // Times the host went to sleep waiting for input, the session or a deadline.
  virtual DWORD wakes() = 0;
  virtual bool set_clipboard_text(const std::string& /*utf8*/) { return false; }
  virtual bool clipboard_text(std::string& /*utf8*/) { return false; }
};

// The host in use, started on first call.
Backend& backend();
bool started();

// The host's window is shown only while a top-level window is visible, so a program that
// runs hidden (a server started for its objects) covers nobody's work with an empty
// desktop. Called before the screen is presented: a window hidden and shown again within
// one message shows no flicker.
void show_screen_as_windows_are();
// The above, then the composed screen when it changed.
void present_screen();

// The program waits for input for the first time: its start-up is over, and another
// start of the same program, held until now, may go on and find its windows.
void start_up_done();

// Called by DialogBox and MessageBox (through w16::user::modal_opened) before their loop.
void modal_opened(HWND dialog);
// Whether the test's idle script gave the session something to do.
bool run_idle_callback();
// The test's clock callback, before the headless clock moves from `now` by `ms`.
void run_clock_callback(DWORD now, DWORD ms);

}  // namespace w16::host

// The one way into the Windows world from outside: choose the screen, run, and, for tests
// and embedding, inject input, pump until idle, answer modal dialogs from a callback,
// and read the screen back.
//
// Input calls queue host events; they become messages when the queue is pumped
// (w16_host_pump, or the program's own GetMessage loop). Text crossing this interface is
// UTF-8; the layer converts it to Windows-1252.
#pragma once

#include <w16/wintypes.h>

typedef enum W16HostKind {
  W16_HOST_AUTO = 0,      // W16_HOST from the environment, else SDL when a display is present
  W16_HOST_HEADLESS = 1,  // the screen is an image in memory; the clock moves only when told
  W16_HOST_SDL = 2,       // one SDL window shows the whole screen
} W16HostKind;

typedef struct W16ScreenSettings {
  int width;       // pixels; 0 for the default 1024
  int height;      // pixels; 0 for the default 768
  int dpi_x;       // 0 for 96
  int dpi_y;       // 0 for 96
  int monochrome;  // nonzero: a two-colour screen
  int scale;       // SDL: each screen pixel shown as scale x scale; 0 for 1
} W16ScreenSettings;

// Starts the host before anything else uses the screen; answers 0 when it cannot (with
// a message on stderr). Without this call the host starts on first use with the
// settings of w16_host_configure or the environment (W16_HOST, W16_SCREEN=WIDTHxHEIGHT,
// W16_DPI=N or NxM, W16_COLORS=2, W16_SCALE=N). Calling it again with the headless host
// changes the screen size.
W16API int w16_host_start(W16HostKind kind, const W16ScreenSettings* screen);
// Takes the layer's own options out of a command line before the program sees it:
// --w16-host=headless|sdl, --w16-screen=WIDTHxHEIGHT, --w16-dpi=N or NxM, --w16-scale=N,
// --w16-mono, --w16-clock=real|virtual (the headless host's clock; it may be changed while
// running, the clock going on from where it was).
W16API void w16_host_configure(int* argc, char** argv);
W16API W16HostKind w16_host_kind(void);
W16API int w16_host_screen_width(void);
W16API int w16_host_screen_height(void);

// Dispatches messages (TranslateMessage and DispatchMessage, as a program's loop would)
// until nothing is queued, nothing waits for paint and no timer is due. Answers 0 when
// WM_QUIT arrived; it is posted again so the program's own loop still ends.
W16API int w16_host_pump(void);
// Headless host: moves the clock on (timers fall due; nothing waits in real time). With
// the real clock (--w16-clock=real or W16_CLOCK=real, for peers in other processes) it
// sleeps that long instead, serving the ports and the session meanwhile.
W16API void w16_host_advance_time(DWORD ms);
// Headless host with its own clock: called before each move of the clock, with the time
// before the move and the milliseconds it moves by, so a peer in the test's process can
// answer at the right moment. One callback at a time; null removes it.
typedef void (*W16ClockCallback)(DWORD now, DWORD ms, void* data);
W16API void w16_host_on_clock(W16ClockCallback callback, void* data);

// Mouse, in screen pixels. Buttons: 1 left, 2 right, 3 middle.
W16API void w16_host_mouse_move(int x, int y);
W16API void w16_host_mouse_button(int x, int y, int button, int down);
// A press and release; two clicks by this call never make a double click.
W16API void w16_host_click(int x, int y, int button);
W16API void w16_host_double_click(int x, int y, int button);
W16API void w16_host_drag(int x0, int y0, int x1, int y1, int button);

// Keys: a virtual key pressed and released with modifiers held around it.
#define W16_MOD_SHIFT 1
#define W16_MOD_CTRL 2
#define W16_MOD_ALT 4
W16API void w16_host_key(UINT vk, UINT modifiers);
W16API void w16_host_key_event(UINT vk, int down);
// Types text as key presses where a key makes the character, else as WM_CHAR.
W16API void w16_host_type(const char* utf8);

// Called by DialogBox, MessageBox and the other modal loops with the new dialog's window
// before their loop starts; the callback may inject input or end the dialog. Answer
// nonzero when it handled the dialog. One callback at a time; null removes it.
typedef int (*W16ModalCallback)(HWND dialog, void* data);
W16API void w16_host_on_modal(W16ModalCallback callback, void* data);
// Headless host: called when the queue is empty and nothing can arrive. Answer nonzero
// when it gave the session something to do; otherwise the program is sent WM_QUIT
// instead of waiting for ever.
typedef int (*W16IdleCallback)(void* data);
W16API void w16_host_on_idle(W16IdleCallback callback, void* data);

// MessageBeep calls since the start or the last reset, so a test can tell that bad input
// was refused with the bell (the headless host makes no sound).
W16API int w16_host_beep_count(void);
W16API void w16_host_reset_beep_count(void);

// Times the host has slept waiting for input, the session socket or the next timer. A
// program with nothing to do sleeps once and stays asleep.
W16API DWORD w16_host_wake_count(void);

// Whether the host's window shows the screen: only while the program has a visible
// top-level window (so a program running hidden puts up no empty desktop).
W16API int w16_host_screen_shown(void);

// A serial port's carrier as a test's fake modem sets it, for ports whose host side has no
// modem lines (a pseudo-terminal): 1 present, 0 absent while the port is open; -1 (the
// default) follows the host port. Kept across closing and opening the port.
W16API void w16_comm_set_carrier(int id, int state);

// Reading the screen: a pixel as COLORREF (0xFFFFFFFF outside the screen), or the whole
// screen as a PNG file. Answers 0 on failure.
W16API DWORD w16_host_pixel(int x, int y);
W16API int w16_host_save_png(const char* path);

// Ends the session as closing the SDL window does: WM_QUERYENDSESSION to every top-level
// window; when all agree, WM_ENDSESSION(TRUE), then the windows are destroyed and
// WM_QUIT is posted, so each program leaves through its normal exit. When one refuses,
// the others get WM_ENDSESSION(FALSE) and the session goes on. Answers whether it ended.
W16API int w16_host_end_session(void);

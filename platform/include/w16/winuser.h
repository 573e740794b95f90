// USER: window classes and windows, the message queue, painting, input, focus and
// capture, timers, hooks, carets, cursors, system metrics and colours, the window frame
// and window scroll bars.
//
// Values that hold window or class procedures are pointer-sized: GetWindowLongPtr and
// SetWindowLongPtr (GWL_WNDPROC, DWL_DLGPROC) and GetClassLongPtr and SetClassLongPtr
// (GCL_WNDPROC) carry the whole procedure. The 32-bit GetWindowLong(GWL_WNDPROC) answers a
// procedure cookie (a small number with the top bits set) that SetWindowLong and
// CallWindowProc accept in place of the procedure itself.
#pragma once

#include <w16/wintypes.h>

// ---- Messages ---------------------------------------------------------------------------

#define WM_NULL 0x0000
// lParam carries a CREATESTRUCT pointer here and in WM_NCCREATE, so a procedure must take it as
// the full pointer-sized LPARAM; passing it through a LONG would cut it to 32 bits.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_QUERYOPEN 0x0013
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_WININICHANGE 0x001A
#define WM_DEVMODECHANGE 0x001B
#define WM_ACTIVATEAPP 0x001C
#define WM_FONTCHANGE 0x001D
#define WM_TIMECHANGE 0x001E
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_QUEUESYNC 0x0023
#define WM_GETMINMAXINFO 0x0024
#define WM_PAINTICON 0x0026
#define WM_ICONERASEBKGND 0x0027
#define WM_NEXTDLGCTL 0x0028
#define WM_SPOOLERSTATUS 0x002A
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_QUERYDRAGICON 0x0037
#define WM_COMPAREITEM 0x0039
#define WM_COMPACTING 0x0041
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_POWER 0x0048
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
// The non-client mouse messages run in the same order as the client ones, 0x0160 lower:
// WM_NCLBUTTONDOWN 0x00A1 + 0x0160 = 0x0201, WM_LBUTTONDOWN. Their wParam is a hit-test code
// rather than MK_ flags.
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_NCMBUTTONDBLCLK 0x00A9
// WM_KEYFIRST and WM_KEYLAST are the bounds to give GetMessage or PeekMessage as a filter for
// keyboard input. The upper bound, 0x0108, lies one past WM_SYSDEADCHAR, so the whole key and
// character group falls inside.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_KEYLAST 0x0108
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
// Bounds for a mouse filter, 0x0200 to 0x0209. The WM_NC mouse messages start at 0x00A0 and stay
// outside it, so a loop that filters on this range leaves them in the queue.
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSELAST 0x0209
#define WM_PARENTNOTIFY 0x0210
#define WM_MDICREATE 0x0220
#define WM_MDIDESTROY 0x0221
#define WM_MDIACTIVATE 0x0222
#define WM_MDIRESTORE 0x0223
#define WM_MDINEXT 0x0224
#define WM_MDIMAXIMIZE 0x0225
#define WM_MDITILE 0x0226
#define WM_MDICASCADE 0x0227
#define WM_MDIICONARRANGE 0x0228
#define WM_MDIGETACTIVE 0x0229
#define WM_MDISETMENU 0x0230
#define WM_DROPFILES 0x0233
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_RENDERFORMAT 0x0305
#define WM_RENDERALLFORMATS 0x0306
#define WM_DESTROYCLIPBOARD 0x0307
#define WM_DRAWCLIPBOARD 0x0308
#define WM_PAINTCLIPBOARD 0x0309
#define WM_VSCROLLCLIPBOARD 0x030A
#define WM_SIZECLIPBOARD 0x030B
#define WM_ASKCBFORMATNAME 0x030C
#define WM_CHANGECBCHAIN 0x030D
#define WM_HSCROLLCLIPBOARD 0x030E
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTEISCHANGING 0x0310
#define WM_PALETTECHANGED 0x0311
// Private messages start here. Two window classes may use the same number for different things, so
// WM_USER + n has a meaning only together with the window it is sent to.
#define WM_USER 0x0400

// WM_ACTIVATE
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_MOUSEACTIVATE answers
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3

// WM_SIZE
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define SIZE_MAXSHOW 3
#define SIZE_MAXHIDE 4
#define SIZENORMAL SIZE_RESTORED
#define SIZEICONIC SIZE_MINIMIZED
#define SIZEFULLSCREEN SIZE_MAXIMIZED

// WM_SHOWWINDOW reasons (lParam)
#define SW_PARENTCLOSING 1
// The SW_ prefix serves three unrelated sets: these lParam reasons, the ShowWindow commands and
// the ScrollWindowEx flags. Their values overlap: 1 is SW_PARENTCLOSING, SW_SHOWNORMAL and
// SW_SCROLLCHILDREN, and the compiler can't tell them apart.
#define SW_OTHERZOOM 2
#define SW_PARENTOPENING 3
#define SW_OTHERUNZOOM 4

// WM_CTLCOLOR types (HIWORD of lParam)
#define CTLCOLOR_MSGBOX 0
// The low word of the same lParam is the control's window handle and wParam is its device context,
// so LOWORD and HIWORD together split the parameter: MAKELPARAM(hwnd, CTLCOLOR_EDIT) has 1 in the
// high word.
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// WM_NCHITTEST answers
#define HTERROR (-2)
// Negative answers change when they pass through an unsigned 16-bit WPARAM or WORD: -1 becomes
// 0xFFFF, which as an int is 65535 and no longer equals HTTRANSPARENT. Convert back to int16_t
// before comparing.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTGROWBOX 4
#define HTSIZE HTGROWBOX
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTREDUCE HTMINBUTTON
#define HTMAXBUTTON 9
#define HTZOOM HTMAXBUTTON
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
// The eight sizing edges and corners are consecutive, 10 to 17, so one range test finds them all.
// HTBORDER, 18, is outside because a plain border can't be dragged; keep the run unbroken.
#define HTSIZEFIRST HTLEFT
#define HTSIZELAST HTBOTTOMRIGHT

// WM_SYSCOMMAND: the layer matches these with the low four bits masked.
#define SC_SIZE 0xF000
// Each command in this list has a zero low nibble, which is what makes the masking work: 0xF012 &
// 0xFFF0 = 0xF010, SC_MOVE. A command added to a system menu needs a zero low nibble too, or it
// won't match its own value after the mask.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_ARRANGE 0xF110
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130
#define SC_SCREENSAVE 0xF140
#define SC_HOTKEY 0xF150
#define SC_ICON SC_MINIMIZE
#define SC_ZOOM SC_MAXIMIZE

// Mouse key flags (wParam of mouse messages)
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// Scroll bars: WM_HSCROLL and WM_VSCROLL carry the code in wParam and
// MAKELONG(position, scroll bar control) in lParam.
#define SB_HORZ 0
// The bar selectors and the scroll codes below share small numbers, so SB_VERT and SB_LINEDOWN are
// both 1. The selectors go to calls such as SetScrollPos; the codes arrive in wParam.
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
// Sent repeatedly while the thumb is dragged, where SB_THUMBPOSITION comes when it is let go. In
// both, the position travels in the low word of lParam, so it has 16 bits; the other codes carry
// no usable position.
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define ESB_ENABLE_BOTH 0x0000
// The bits name what is disabled: 0x0001 | 0x0002 = 0x0003 turns off both arrows. ESB_ENABLE_BOTH
// is zero, so it has to be compared for equality; a test with & can't find it.
#define ESB_DISABLE_BOTH 0x0003
#define ESB_DISABLE_LEFT 0x0001
#define ESB_DISABLE_RIGHT 0x0002
#define ESB_DISABLE_UP 0x0001
#define ESB_DISABLE_DOWN 0x0002
#define ESB_DISABLE_LTUP ESB_DISABLE_LEFT
#define ESB_DISABLE_RTDN ESB_DISABLE_RIGHT

// ---- Window styles ----------------------------------------------------------------------

#define WS_OVERLAPPED 0x00000000L
// This is bit 31. CreateWindow takes styles as an unsigned DWORD, but GetWindowLong and
// CREATESTRUCT.style hold a signed LONG, where a popup's style is negative. Convert to DWORD
// before comparing whole values or shifting.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// Two bits in one: WS_BORDER 0x00800000 | WS_DLGFRAME 0x00400000. A window with only a border also
// gives a nonzero result for style & WS_CAPTION, so a title bar test must be (style & WS_CAPTION)
// == WS_CAPTION.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
// WS_GROUP and WS_TABSTOP are the same bits as WS_MINIMIZEBOX and WS_MAXIMIZEBOX. On a control
// they steer keyboard movement in a dialog; on a window with a caption they ask for the two boxes.
// Check which kind of window it is before reading them.
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
// Comes to 0x00CF0000. WS_OVERLAPPED is zero and adds no bit, so an overlapped window is
// recognised by the absence of WS_POPUP and WS_CHILD.
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_TILEDWINDOW WS_OVERLAPPEDWINDOW
// Comes to 0x80880000. It has WS_BORDER but not WS_DLGFRAME, so WS_CAPTION has to be added before
// the system menu has a title bar to appear in.
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

// Extended styles are a separate set of bits, so they must not be mixed into the ordinary style.
// They go in through the first argument of CreateWindowEx and are read back under GWL_EXSTYLE;
// CreateWindow has no argument for them.
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L

// Class styles
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_KEYCVTWINDOW 0x0004
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOKEYCVT 0x0100
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000

// The cast makes this -32768 and not 32768, so it compares equal both to an int argument of
// CreateWindow and to the int16_t x and cx fields of CREATESTRUCT.
#define CW_USEDEFAULT ((int16_t)0x8000)

// Window words and longs
#define GWL_WNDPROC (-4)
// The prefix tells the width: GWW_ indexes go with GetWindowWord and SetWindowWord, GWL_ ones with
// the Long calls. Negative indexes name built-in values; zero and up are byte offsets into the
// extra bytes the class asked for in cbWndExtra.
#define GWW_HINSTANCE (-6)
#define GWW_HWNDPARENT (-8)
#define GWW_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)

// Dialog window longs. A window whose class reserves DLGWINDOWEXTRA bytes keeps its
// dialog procedure pointer-sized outside the extra bytes; DWL_DLGPROC reaches it.
#define DWL_MSGRESULT 0
#define DWL_DLGPROC 4
#define DWL_USER 8
// A private dialog class must set cbWndExtra to at least this many bytes, and its own window data
// starts at offset 30. Offsets below that belong to the dialog code, apart from the DWL_ values
// above.
#define DLGWINDOWEXTRA 30

// Class words and longs
#define GCL_MENUNAME (-8)
// Class indexes reuse the numbers of the window indexes: -16 is GCW_HMODULE here but GWL_STYLE for
// a window, and -12 is GCW_HCURSOR but GWW_ID. Using the wrong family of calls reads another value
// without any compile error.
#define GCW_HBRBACKGROUND (-10)
#define GCW_HCURSOR (-12)
#define GCW_HICON (-14)
#define GCW_HMODULE (-16)
#define GCW_CBWNDEXTRA (-18)
#define GCW_CBCLSEXTRA (-20)
#define GCL_WNDPROC (-24)
#define GCW_STYLE (-26)
#define GCW_ATOM (-32)

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

// SetWindowPos
#define SWP_NOSIZE 0x0001
// The SWP_NO flags tell SetWindowPos to ignore arguments: this one x and y, SWP_NOSIZE cx and cy,
// SWP_NOZORDER the window to insert after. To have only the frame recalculated, pass SWP_NOSIZE |
// SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED, 0x0027, usually with SWP_NOACTIVATE.
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define HWND_TOP ((HWND)0)
// HWND_TOP and HWND_BOTTOM can't be mistaken for windows, since real handles are never below 32.
// Zero is also HWND_DESKTOP, so its meaning depends on the call it is passed to.
#define HWND_BOTTOM ((HWND)1)
// As a 16-bit handle -1 is 0xFFFF, the same value as HWND_BROADCAST: SetWindowPos takes it as a
// place in the stacking order, SendMessage and PostMessage as a set of receivers. HWND_NOTOPMOST
// is 0xFFFE.
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
#define HWND_DESKTOP ((HWND)0)
#define HWND_BROADCAST ((HWND)0xFFFF)  // SendMessage and PostMessage: every top-level window

// GetWindow
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// PeekMessage
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// RedrawWindow
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
// RDW_ERASE has an effect only together with RDW_INVALIDATE. Most flags come in opposed pairs,
// such as RDW_INVALIDATE and RDW_VALIDATE; without RDW_UPDATENOW or RDW_ERASENOW the painting
// waits for the normal WM_PAINT.
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// ScrollWindowEx
#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATE 0x0002
#define SW_ERASE 0x0004

// Hooks
#define WH_MSGFILTER (-1)
// Hook types run from -1 to 9, so a table indexed by type needs eleven slots and an offset of one:
// WH_MSGFILTER goes to slot 0 and WH_DEBUG to slot 10.
#define WH_JOURNALRECORD 0
#define WH_JOURNALPLAYBACK 1
#define WH_KEYBOARD 2
#define WH_GETMESSAGE 3
#define WH_CALLWNDPROC 4
#define WH_CBT 5
#define WH_SYSMSGFILTER 6
#define WH_MOUSE 7
#define WH_HARDWARE 8
#define WH_DEBUG 9
#define HC_ACTION 0
#define HC_GETNEXT 1
#define HC_SKIP 2
#define HC_NOREMOVE 3
#define MSGF_DIALOGBOX 0
#define MSGF_MESSAGEBOX 1
#define MSGF_MENU 2
#define MSGF_MOVE 3
#define MSGF_SIZE 4
#define MSGF_SCROLLBAR 5
#define MSGF_NEXTWINDOW 6
#define MSGF_MAINLOOP 8
// A program that runs its own modal loop passes a code from here up to CallMsgFilter, so that a
// message filter hook can tell that loop from the system's dialog and menu loops.
#define MSGF_USER 4096

// Standard cursors
#define IDC_ARROW MAKEINTRESOURCE(32512)
// These are numbers in the form of a string pointer: 32513 >> 16 is 0, so IS_INTRESOURCE holds and
// the value must not be read as text. Pass a zero instance to LoadCursor to mean the system's
// cursors rather than the program's own.
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)

// MessageBeep
#define MB_OK 0x0000
#define MB_ICONHAND 0x0010
#define MB_ICONQUESTION 0x0020
// The icon values are numbers in one four-bit field, not separate flags: 0x0030 contains the bits
// of both 0x0010 and 0x0020. Mask with 0x00F0 and compare, or an exclamation will also pass as a
// hand or a question.
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040

// ---- System metrics and colours ---------------------------------------------------------

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYKANJIWINDOW 18
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_DEBUG 22
#define SM_SWAPBUTTON 23
#define SM_RESERVED1 24
#define SM_RESERVED2 25
#define SM_RESERVED3 26
#define SM_RESERVED4 27
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_MENUDROPALIGNMENT 40
#define SM_PENWINDOWS 41
#define SM_DBCSENABLED 42
// A count: valid indexes are 0 to 42. The reserved entries keep the later numbers in place, so a
// new metric can't be put between existing ones.
#define SM_CMETRICS 43

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
// The last valid index, not a count, unlike SM_CMETRICS: a loop over the colours runs while i <=
// COLOR_ENDCOLORS, which is 21 entries.
#define COLOR_ENDCOLORS COLOR_BTNHIGHLIGHT

// ---- Virtual keys -----------------------------------------------------------------------
// Letters and digits are their upper-case ASCII codes ('A' to 'Z', '0' to '9').

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
// Key codes and characters share numbers: 0x2E is Delete in WM_KEYDOWN but a full stop in WM_CHAR,
// and 0x25 is the left arrow or a percent sign. Choose the message first, then the set of
// constants.
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
// Numeric pad digits are consecutive, so the digit is vk - VK_NUMPAD0: 0x67 - 0x60 = 7. They
// differ from '0' to '9' and overlap lower-case letters, 0x61 being 'a', so a letter must be made
// upper-case before it is used as a key code.
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_OEM_1 0xBA       // ;:
#define VK_OEM_PLUS 0xBB    // =+
#define VK_OEM_COMMA 0xBC   // ,<
#define VK_OEM_MINUS 0xBD   // -_
#define VK_OEM_PERIOD 0xBE  // .>
#define VK_OEM_2 0xBF       // /?
#define VK_OEM_3 0xC0       // `~
#define VK_OEM_4 0xDB       // [{
#define VK_OEM_5 0xDC       // \|
#define VK_OEM_6 0xDD       // ]}
#define VK_OEM_7 0xDE       // '"

// Key message lParam: repeat count (bits 0-15), scan code (16-23), extended key (24),
// Alt held (29), key was down before (30), key is being released (31).
#define KF_EXTENDED 0x0100
// The KF_ masks apply to HIWORD(lParam), not to lParam itself: Alt is bit 29, which is bit 13 of
// the high word, 0x2000.
#define KF_ALTDOWN 0x2000
#define KF_REPEAT 0x4000
#define KF_UP 0x8000

// ---- Records ----------------------------------------------------------------------------

typedef struct tagWNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  // Both extra sizes are byte counts, for memory kept once per class and once per window. Start
  // from a zeroed record, since an uninitialised count asks for an arbitrary amount.
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  // The + 1 keeps COLOR_SCROLLBAR, index 0, apart from zero, which means no background brush.
  // COLOR_WINDOW is given as 6; the largest such value is 21, still below 32 where handles begin,
  // so the two forms can't clash.
  HBRUSH hbrBackground;  // a brush handle, or a COLOR_ index + 1
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
} WNDCLASS, *LPWNDCLASS;

// The fields follow the CreateWindowEx arguments in exactly reverse order, from the last, the
// creation parameter, to the first, the extended style. That puts cy before cx and y before x,
// which matters in a positional initialiser.
typedef struct tagCREATESTRUCT {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  // For a child window this is the control's id and not a menu, because CreateWindow takes both
  // through the same argument.
  HMENU hMenu;
  HWND hwndParent;
  int16_t cy;
  int16_t cx;
  int16_t y;
  int16_t x;
  LONG style;
  LPCSTR lpszName;
  // May be a class atom instead of a string; test it with IS_INTRESOURCE before reading any
  // characters.
  LPCSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCT, *LPCREATESTRUCT;

// BeginPaint fills this and EndPaint needs the same record back, so keep it unchanged between the
// two calls. A WM_PAINT handler should call the pair even when it draws nothing, because that is
// what validates the update region.
typedef struct tagPAINTSTRUCT {
  HDC hdc;
  // Nonzero means the background has not been erased and the painting code has to do it.
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[16];
} PAINTSTRUCT, *LPPAINTSTRUCT;

// WM_GETMINMAXINFO passes this already filled with defaults; a handler changes only the limits it
// cares about. The points are 16-bit, so 32767 is the largest limit that can be given.
typedef struct tagMINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
} MINMAXINFO, *LPMINMAXINFO;

// A handler of WM_WINDOWPOSCHANGING may alter these fields to change the move before it happens;
// by WM_WINDOWPOSCHANGED they only report it. The flags are the SWP_ ones, so check SWP_NOMOVE and
// SWP_NOSIZE before relying on the coordinates.
typedef struct tagWINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int16_t x;
  int16_t y;
  int16_t cx;
  int16_t cy;
  UINT flags;
} WINDOWPOS, *LPWINDOWPOS;

// WM_NCCALCSIZE passes this only when wParam is nonzero; otherwise lParam points to a single RECT.
// In both cases the first rectangle comes in as the window's and must go out as the client area.
typedef struct tagNCCALCSIZE_PARAMS {
  RECT rgrc[3];
  LPWINDOWPOS lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;

// A procedure called with a negative code must pass the call on with CallNextHookEx or DefHookProc
// and return that result without acting on it.
typedef LRESULT (*HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
typedef void (*TIMERPROC)(HWND, UINT, UINT, DWORD);
// Returning zero stops the enumeration, so a callback that wants every window must return TRUE.
// The same holds for PROPENUMPROC.
typedef BOOL (*WNDENUMPROC)(HWND, LPARAM);
typedef BOOL (*PROPENUMPROC)(HWND, LPCSTR, HANDLE);

typedef intptr_t LONG_PTR;

// ---- Functions --------------------------------------------------------------------------

// Rectangles
W16API void SetRect(LPRECT rc, int left, int top, int right, int bottom);
W16API void SetRectEmpty(LPRECT rc);
W16API void CopyRect(LPRECT dst, LPCRECT src);
W16API BOOL IsRectEmpty(LPCRECT rc);
// The right and bottom edges are outside the rectangle: with (0, 0, 10, 10) the point (9, 9) is in
// and (10, 10) is not. Width is therefore right - left, with no + 1.
W16API BOOL PtInRect(LPCRECT rc, POINT pt);
W16API void OffsetRect(LPRECT rc, int dx, int dy);
// Moves every side, so the size changes by twice the amount: (10, 10, 20, 20) with 2 and 2 becomes
// (8, 8, 22, 22), 14 wide. Negative values shrink it.
W16API void InflateRect(LPRECT rc, int dx, int dy);
W16API BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b);
W16API BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b);
W16API BOOL SubtractRect(LPRECT dst, LPCRECT a, LPCRECT b);
W16API BOOL EqualRect(LPCRECT a, LPCRECT b);

// Classes
W16API ATOM RegisterClass(const WNDCLASS* wc);
W16API BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
W16API BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, LPWNDCLASS wc);
W16API int GetClassName(HWND hwnd, LPSTR buffer, int size);
W16API WORD GetClassWord(HWND hwnd, int index);
W16API WORD SetClassWord(HWND hwnd, int index, WORD value);
W16API LONG GetClassLong(HWND hwnd, int index);
W16API LONG SetClassLong(HWND hwnd, int index, LONG value);
W16API LONG_PTR GetClassLongPtr(HWND hwnd, int index);
W16API LONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value);

// Windows
W16API HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int cx,
                         int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
W16API HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x,
                           int y, int cx, int cy, HWND parent, HMENU menu, HINSTANCE instance,
                           LPVOID param);
W16API BOOL DestroyWindow(HWND hwnd);
W16API BOOL IsWindow(HWND hwnd);
W16API BOOL IsWindowVisible(HWND hwnd);
W16API BOOL IsWindowEnabled(HWND hwnd);
W16API BOOL IsIconic(HWND hwnd);
W16API BOOL IsZoomed(HWND hwnd);
W16API BOOL IsChild(HWND parent, HWND hwnd);
W16API BOOL EnableWindow(HWND hwnd, BOOL enable);
W16API HWND GetParent(HWND hwnd);
W16API HWND SetParent(HWND hwnd, HWND parent);
W16API HWND GetWindow(HWND hwnd, UINT relation);
W16API HWND GetNextWindow(HWND hwnd, UINT direction);
W16API HWND GetTopWindow(HWND hwnd);
W16API HWND GetDesktopWindow(void);
W16API BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
W16API BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
W16API HWND FindWindow(LPCSTR className, LPCSTR title);
// Names one of the program's own messages (WM_USER and up) as carrying a NUL-terminated
// string in lParam, so that SendMessage and PostMessage deliver it, the string copied, to
// a window of another process found by FindWindow. The program's other messages never
// cross to another process, for their lParam may point into this one's memory. FALSE
// for a message below WM_USER: the layer knows its own.
W16API BOOL w16_register_string_message(UINT msg);
// Names a program's own message (WM_USER and up) whose parameters are numbers, so that it
// crosses to another process's windows with its wParam and a 32-bit lParam.
W16API BOOL w16_register_number_message(UINT msg);
W16API WORD GetWindowWord(HWND hwnd, int index);
W16API WORD SetWindowWord(HWND hwnd, int index, WORD value);
W16API LONG GetWindowLong(HWND hwnd, int index);
W16API LONG SetWindowLong(HWND hwnd, int index, LONG value);
W16API LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
W16API LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
W16API int GetWindowText(HWND hwnd, LPSTR buffer, int size);
W16API int GetWindowTextLength(HWND hwnd);
W16API void SetWindowText(HWND hwnd, LPCSTR text);
W16API BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data);
W16API HANDLE GetProp(HWND hwnd, LPCSTR name);
W16API HANDLE RemoveProp(HWND hwnd, LPCSTR name);
W16API int EnumProps(HWND hwnd, PROPENUMPROC proc);
// A subclassing procedure must reach the previous one through this call and not by calling the
// value directly: what GetWindowLong gave may be a cookie, which is not an address to jump to.
W16API LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
W16API LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Geometry
W16API void GetWindowRect(HWND hwnd, LPRECT rc);
W16API void GetClientRect(HWND hwnd, LPRECT rc);
W16API void ClientToScreen(HWND hwnd, LPPOINT pt);
W16API void ScreenToClient(HWND hwnd, LPPOINT pt);
W16API void MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT count);
W16API HWND WindowFromPoint(POINT pt);
W16API HWND ChildWindowFromPoint(HWND parent, POINT pt);
W16API void MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint);
W16API BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
W16API BOOL ShowWindow(HWND hwnd, int cmd);
W16API void BringWindowToTop(HWND hwnd);
// Turns a wanted client rectangle into the window rectangle around it, so the left and top usually
// become smaller than what was passed in. Use the Ex form when the window has extended styles,
// since they can change the frame.
W16API void AdjustWindowRect(LPRECT rc, DWORD style, BOOL menu);
W16API void AdjustWindowRectEx(LPRECT rc, DWORD style, BOOL menu, DWORD exStyle);
W16API BOOL OpenIcon(HWND hwnd);
W16API void CloseWindow(HWND hwnd);

// Activation, focus, capture
W16API HWND SetActiveWindow(HWND hwnd);
W16API HWND GetActiveWindow(void);
W16API HWND SetFocus(HWND hwnd);
W16API HWND GetFocus(void);
W16API HWND SetCapture(HWND hwnd);
W16API void ReleaseCapture(void);
W16API HWND GetCapture(void);
W16API int GetKeyState(int vk);
W16API int GetAsyncKeyState(int vk);
W16API void GetKeyboardState(BYTE* state);
W16API void SetKeyboardState(BYTE* state);
W16API UINT GetDoubleClickTime(void);
W16API void SetDoubleClickTime(UINT ms);

// Messages
W16API LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
W16API BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
W16API BOOL PostAppMessage(HTASK task, UINT msg, WPARAM wParam, LPARAM lParam);
W16API void PostQuitMessage(int exitCode);
// Returns zero for WM_QUIT, which ends the usual loop. WM_QUIT gets through whatever the filter
// range is, so a nested loop that takes it should post it again for the outer one.
W16API BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last);
W16API BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT flags);
W16API BOOL TranslateMessage(const MSG* msg);
W16API LRESULT DispatchMessage(const MSG* msg);
W16API void WaitMessage(void);
W16API BOOL InSendMessage(void);
W16API void ReplyMessage(LRESULT result);
W16API DWORD GetMessagePos(void);
W16API LONG GetMessageTime(void);
W16API UINT RegisterWindowMessage(LPCSTR name);
W16API BOOL GetInputState(void);

// Timers
W16API UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc);
W16API BOOL KillTimer(HWND hwnd, UINT id);

// Painting
W16API HDC GetDC(HWND hwnd);
W16API HDC GetWindowDC(HWND hwnd);
// Each GetDC or GetWindowDC is paired with this call; a context from BeginPaint goes back through
// EndPaint instead.
W16API int ReleaseDC(HWND hwnd, HDC dc);
W16API HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
W16API void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
W16API void InvalidateRect(HWND hwnd, LPCRECT rc, BOOL erase);
W16API void InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
W16API void ValidateRect(HWND hwnd, LPCRECT rc);
W16API void ValidateRgn(HWND hwnd, HRGN rgn);
W16API void UpdateWindow(HWND hwnd);
W16API BOOL RedrawWindow(HWND hwnd, LPCRECT rc, HRGN rgn, UINT flags);
W16API BOOL GetUpdateRect(HWND hwnd, LPRECT rc, BOOL erase);
W16API int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase);
W16API void ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT scroll, LPCRECT clip);
W16API int ScrollWindowEx(HWND hwnd, int dx, int dy, LPCRECT scroll, LPCRECT clip,
                          HRGN update, LPRECT updateRect, UINT flags);
W16API BOOL ScrollDC(HDC dc, int dx, int dy, LPCRECT scroll, LPCRECT clip, HRGN update,
                     LPRECT updateRect);
W16API BOOL LockWindowUpdate(HWND hwnd);

// Cursors
W16API HCURSOR SetCursor(HCURSOR cursor);
W16API HCURSOR GetCursor(void);
W16API HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
W16API HCURSOR CreateCursor(HINSTANCE instance, int hotX, int hotY, int width, int height,
                            const void* andBits, const void* xorBits);
W16API BOOL DestroyCursor(HCURSOR cursor);
// Works on a counter, not a switch: the cursor is visible while the count is zero or more, so each
// hide needs its own show. HideCaret and ShowCaret nest in a similar way.
W16API int ShowCursor(BOOL show);
W16API void SetCursorPos(int x, int y);
W16API void GetCursorPos(LPPOINT pt);
W16API void ClipCursor(LPCRECT rc);

// Caret
W16API void CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
W16API void DestroyCaret(void);
W16API void ShowCaret(HWND hwnd);
W16API void HideCaret(HWND hwnd);
W16API void SetCaretPos(int x, int y);
W16API void GetCaretPos(LPPOINT pt);
W16API void SetCaretBlinkTime(UINT ms);
W16API UINT GetCaretBlinkTime(void);

// Hooks. SetWindowsHook answers the new hook's handle; a hook procedure passes a message
// on with DefHookProc(code, wParam, lParam, &thatHandle) or CallNextHookEx.
W16API HHOOK SetWindowsHook(int id, HOOKPROC proc);
W16API BOOL UnhookWindowsHook(int id, HOOKPROC proc);
W16API HHOOK SetWindowsHookEx(int id, HOOKPROC proc, HINSTANCE instance, HTASK task);
W16API BOOL UnhookWindowsHookEx(HHOOK hook);
W16API LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
W16API LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HHOOK* hook);
W16API BOOL CallMsgFilter(LPMSG msg, int code);

// Metrics, colours, sound
W16API int GetSystemMetrics(int index);
W16API COLORREF GetSysColor(int index);
// The two arrays run in parallel and each must hold count entries: colors[i] is the new value for
// the COLOR_ index in indexes[i].
W16API void SetSysColors(int count, const int* indexes, const COLORREF* colors);
W16API void MessageBeep(UINT type);

// Window scroll bars
W16API int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
W16API int GetScrollPos(HWND hwnd, int bar);
W16API void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
W16API void GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos);
W16API void ShowScrollBar(HWND hwnd, int bar, BOOL show);
W16API BOOL EnableScrollBar(HWND hwnd, int bar, UINT flags);

// A program to try the controls, dialogs, menus and MDI by hand in the SDL host.
#include <w16/windows.h>

#include "ctldemo_ids.h"

#include <initializer_list>

namespace {

// Runs an MDI frame whose menu opens documents, a form dialog and message boxes. WinMain registers
// the frame and document classes, creates the frame and loops over messages; frame_proc creates
// the MDI client during WM_CREATE and turns menu commands into calls. A document is an MDI child
// holding one edit control that doc_proc keeps at its own size. instance has to be set before the
// frame is created, because the WM_CREATE handler already uses it.
HINSTANCE instance;
HWND frame, client;
// Only ever counts up, so a closed document's number is not used again.
int documents = 0;

BOOL form_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      for (const char* c : {"Red", "Green", "Blue", "Yellow", "Black", "White"})
        SendDlgItemMessage(hwnd, IDC_COLOURS, LB_ADDSTRING, 0, LPARAM(c));
      for (const char* s : {"8", "10", "12", "14", "18"})
        SendDlgItemMessage(hwnd, IDC_SIZES, CB_ADDSTRING, 0, LPARAM(s));
      // The ids from IDC_SMALL to IDC_LARGE are treated as one range: the last argument is
      // checked, the others cleared.
      CheckRadioButton(hwnd, IDC_SMALL, IDC_LARGE, IDC_SMALL);
      SetScrollRange(GetDlgItem(hwnd, IDC_LEVEL), SB_CTL, 0, 10, TRUE);
      // TRUE lets the dialog manager set the initial focus.
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK || wParam == IDCANCEL) EndDialog(hwnd, int(wParam));
      return TRUE;
  }
  return FALSE;
}

void new_document() {
  char title[32];
  // "Document " takes 9 characters and an int at most 11, so with the terminator 21 of the 32
  // bytes are used.
  wsprintf(title, "Document %d", ++documents);
  MDICREATESTRUCT mcs{"CtlDemoDoc", title, instance, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};
  // SendMessage returns only after the child is created, so title and mcs may live on the stack.
  SendMessage(client, WM_MDICREATE, 0, LPARAM(&mcs));
}

LRESULT doc_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      // The 10 by 10 size is provisional; WM_SIZE fits the edit to the document.
      CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL | ES_AUTOVSCROLL,
                   0, 0, 10, 10, hwnd, HMENU(1), instance, nullptr);
      return 0;
    case WM_SIZE:
      MoveWindow(GetDlgItem(hwnd, 1), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      // Falls through to DefMDIChildProc, which needs WM_SIZE to handle maximized children.
      break;
    case WM_SETFOCUS:
      SetFocus(GetDlgItem(hwnd, 1));
      return 0;
  }
  return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

LRESULT frame_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      // The second popup of the menu bar receives the list of open documents. Their ids count up
      // from 1000, clear of the IDM_ command ids.
      CLIENTCREATESTRUCT ccs{GetSubMenu(GetMenu(hwnd), 1), 1000};
      // Created without a size, because DefFrameProc fits the client to the frame on WM_SIZE.
      client = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                            0, 0, hwnd, HMENU(1), instance, &ccs);
      return 0;
    }
    case WM_COMMAND:
      switch (wParam) {
        case IDM_NEWDOC: new_document(); return 0;
        case IDM_FORM: DialogBox(instance, MAKEINTRESOURCE(IDD_DEMO), hwnd, form_proc); return 0;
        case IDM_ASK: {
          int r = MessageBox(hwnd, "Save the changes?", "Demo", MB_YESNOCANCEL | MB_ICONQUESTION);
          char text[32];
          wsprintf(text, "The answer was %d.", r);
          MessageBox(hwnd, text, nullptr, MB_OK | MB_ICONASTERISK);
          return 0;
        }
        case IDM_QUIT: DestroyWindow(hwnd); return 0;
        case IDM_TILE: SendMessage(client, WM_MDITILE, 0, 0); return 0;
        case IDM_CASCADE: SendMessage(client, WM_MDICASCADE, 0, 0); return 0;
        case IDM_ARRANGE: SendMessage(client, WM_MDIICONARRANGE, 0, 0); return 0;
      }
      // Commands not handled here must reach DefFrameProc: the ids from 1000 up are its own, for
      // activating a document from the menu.
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefFrameProc(hwnd, client, msg, wParam, lParam);
}

}  // namespace

extern "C" int WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int show) {
  instance = inst;
  WNDCLASS wc{};
  wc.lpfnWndProc = frame_proc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
  wc.lpszMenuName = MAKEINTRESOURCE(IDM_DEMO);
  wc.lpszClassName = "CtlDemoFrame";
  RegisterClass(&wc);
  // The same structure serves the document class, keeping instance and cursor. The menu name is
  // cleared because a child window has no menu bar.
  wc.lpfnWndProc = doc_proc;
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = "CtlDemoDoc";
  RegisterClass(&wc);
  frame = CreateWindow("CtlDemoFrame", "Controls", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                       CW_USEDEFAULT, CW_USEDEFAULT, 640, 480, 0, 0, inst, nullptr);
  // A show value of 0 would hide the frame, so it is replaced.
  ShowWindow(frame, show ? show : SW_SHOWNORMAL);
  UpdateWindow(frame);
  HACCEL accel = LoadAccelerators(inst, MAKEINTRESOURCE(IDA_DEMO));
  MSG m;
  while (GetMessage(&m, 0, 0, 0)) {
    // Either translator returns nonzero once it has handled the key, and dispatching the message
    // too would handle it twice.
    if (TranslateMDISysAccel(client, &m)) continue;
    if (TranslateAccelerator(frame, accel, &m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  // The wParam of WM_QUIT is the value given to PostQuitMessage.
  return int(m.wParam);
}

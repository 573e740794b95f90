// The STATIC class: text, icons, rectangles and frames.
#include "user/controls/control_common.h"

namespace w16::controls {

namespace {

// Draws a control whose look is picked by its style, with an icon handle as the only state kept
// here per window. WM_NCCREATE makes the state and loads the icon, WM_CREATE sizes the window to
// it, and WM_NCDESTROY drops it. Painting either finishes inside the branch for its kind or falls
// through to the text drawing at the end.
struct Static {
  HICON icon = 0;
};

StateTable<Static>& statics() {
  static StateTable<Static> table;
  return table;
}

// The low four bits hold the kind and flags sit above them: SS_NOPREFIX | SS_CENTER is 0x81, which
// gives 1, SS_CENTER.
UINT kind(HWND hwnd) { return UINT(style_of(hwnd) & 0x0F); }

void paint(HWND hwnd, HDC dc) {
  Static* s = statics().get(hwnd);
  RECT rc;
  GetClientRect(hwnd, &rc);
  DWORD style = style_of(hwnd);
  UINT k = kind(hwnd);
  switch (k) {
    case SS_BLACKRECT: fill_rect(dc, rc, COLOR_WINDOWFRAME); return;
    case SS_GRAYRECT: fill_rect(dc, rc, COLOR_BACKGROUND); return;
    case SS_WHITERECT: fill_rect(dc, rc, COLOR_WINDOW); return;
    case SS_BLACKFRAME: frame_rect(dc, rc, COLOR_WINDOWFRAME); return;
    case SS_GRAYFRAME: frame_rect(dc, rc, COLOR_BACKGROUND); return;
    case SS_WHITEFRAME: frame_rect(dc, rc, COLOR_WINDOW); return;
    case SS_USERITEM: {
      // Zeroed first, so the fields not set below, such as itemState, reach the parent as 0.
      DRAWITEMSTRUCT dis{};
      dis.CtlType = 0;
      dis.CtlID = UINT(GetWindowWord(hwnd, GWW_ID));
      dis.itemAction = ODA_DRAWENTIRE;
      dis.hwndItem = hwnd;
      dis.hDC = dc;
      dis.rcItem = rc;
      SendMessage(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, LPARAM(&dis));
      return;
    }
    case SS_ICON: {
      HBRUSH back = parent_color(hwnd, dc, CTLCOLOR_STATIC);
      FillRect(dc, &rc, back);
      // Looked up again: the owner answering WM_CTLCOLOR may have closed the control.
      s = statics().get(hwnd);
      if (s && s->icon) DrawIcon(dc, 0, 0, s->icon);
      return;
    }
  }
  HBRUSH back = parent_color(hwnd, dc, CTLCOLOR_STATIC);
  FillRect(dc, &rc, back);
  std::string text = window_text(hwnd);
  SelectObject(dc, control_font(hwnd));
  SetBkMode(dc, TRANSPARENT);
  // Comes after the parent has chosen its colours, so the grey of a disabled control wins over
  // them.
  if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
  switch (k) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK | DT_EXPANDTABS; break;
    case SS_SIMPLE: format |= DT_SINGLELINE | DT_LEFT; break;
    // Without DT_WORDBREAK a long line is clipped at the edge instead of wrapped.
    case SS_LEFTNOWORDWRAP: format |= DT_LEFT | DT_EXPANDTABS; break;
    default: format |= DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS; break;
  }
  DrawText(dc, text.c_str(), int(text.size()), &rc, format);
}

}  // namespace

LRESULT static_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    statics().make(hwnd);
    LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
    // An icon control names its icon in the window text; the control sizes to it.
    auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
    if ((cs->style & 0x0F) == SS_ICON && cs->lpszName) {
      LPCSTR name = cs->lpszName;
      HICON icon = 0;
      // The integer test has to come first: an integer id is not an address, so name[0] must not
      // be read. An empty name loads nothing and leaves the icon 0.
      if (!IS_INTRESOURCE(name) && name[0] == '#') icon = LoadIcon(cs->hInstance, name);
      else if (IS_INTRESOURCE(name) || *name) icon = LoadIcon(cs->hInstance, name);
      if (Static* s = statics().get(hwnd)) s->icon = icon;
    }
    // A failed icon load does not stop the creation, as only the default answer counts.
    return r;
  }
  Static* s = statics().get(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE:
      // Without an icon the control keeps the size it was created with.
      if (kind(hwnd) == SS_ICON && s->icon)
        SetWindowPos(hwnd, 0, 0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    case WM_NCDESTROY:
      statics().drop(hwnd);
      forget_control_font(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_NCHITTEST:
      // Mouse input passes through to the window underneath.
      return HTTRANSPARENT;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return paint_control(hwnd, [&](HDC dc) { paint(hwnd, dc); });
    case WM_SETTEXT:
      // Answers success but leaves both the text and the icon as they were; STM_SETICON is what
      // changes the icon.
      if (kind(hwnd) == SS_ICON) return TRUE;
      return set_text_and_repaint(hwnd, wParam, lParam);
    case WM_SETFONT:
      return set_font_and_repaint(hwnd, wParam, lParam);
    case WM_GETFONT:
      return font_given(hwnd);
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case STM_SETICON: {
      // The previous icon goes back to the sender and is not destroyed here.
      HICON old = s->icon;
      s->icon = HICON(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return LRESULT(old);
    }
    case STM_GETICON:
      return LRESULT(s->icon);
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace w16::controls

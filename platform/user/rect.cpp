// The rectangle helpers. Rectangles exclude their right and bottom edges.
#include <w16/winuser.h>

#include <algorithm>

namespace {
// Compares and combines 16-bit rectangles held by the caller, treating a rectangle with no width
// or no height as empty. Null pointers make the functions do nothing or return FALSE, except that
// IsRectEmpty counts null as empty. Results are worked out before the target is written, so the
// target may also be one of the inputs.
bool empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
}  // namespace

// Values are cut to 16 bits, so a coordinate pushed past 32767 by OffsetRect or InflateRect wraps
// to a negative one.
void SetRect(LPRECT rc, int left, int top, int right, int bottom) {
  if (!rc) return;
  *rc = {int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
}

void SetRectEmpty(LPRECT rc) { SetRect(rc, 0, 0, 0, 0); }

void CopyRect(LPRECT dst, LPCRECT src) {
  if (dst && src) *dst = *src;
}

BOOL IsRectEmpty(LPCRECT rc) { return !rc || empty(*rc); }

BOOL PtInRect(LPCRECT rc, POINT pt) {
  return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}

void OffsetRect(LPRECT rc, int dx, int dy) {
  if (rc) SetRect(rc, rc->left + dx, rc->top + dy, rc->right + dx, rc->bottom + dy);
}

void InflateRect(LPRECT rc, int dx, int dy) {
  if (rc) SetRect(rc, rc->left - dx, rc->top - dy, rc->right + dx, rc->bottom + dy);
}

BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b) {
  if (!dst || !a || !b) return FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  // Rectangles that merely touch share no pixel; the target then becomes all zeros.
  if (empty(r)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b) {
  if (!dst || !a || !b) return FALSE;
  if (empty(*a) && empty(*b)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  // An empty rectangle adds nothing, so its position must not stretch the union.
  if (empty(*a)) { *dst = *b; return TRUE; }
  if (empty(*b)) { *dst = *a; return TRUE; }
  *dst = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
          std::max(a->bottom, b->bottom)};
  return TRUE;
}

// What is left of `a` after taking away `b`, when that is still a rectangle; otherwise `a`.
BOOL SubtractRect(LPRECT dst, LPCRECT a, LPCRECT b) {
  if (!dst || !a || !b) return FALSE;
  RECT r = *a;
  RECT x;
  if (IntersectRect(&x, a, b)) {
    bool full_width = x.left == a->left && x.right == a->right;
    bool full_height = x.top == a->top && x.bottom == a->bottom;
    if (full_width && full_height) {
      SetRectEmpty(dst);
      return FALSE;
    }
    // For a = (0,0,10,10), taking away (0,0,10,4) leaves (0,4,10,10). Taking (0,3,10,6) would
    // leave two pieces, so neither branch applies and `a` stays whole.
    if (full_width) {
      if (x.top == a->top) r.top = x.bottom;
      else if (x.bottom == a->bottom) r.bottom = x.top;
    } else if (full_height) {
      if (x.left == a->left) r.left = x.right;
      else if (x.right == a->right) r.right = x.left;
    }
  }
  *dst = r;
  return !empty(r);
}

BOOL EqualRect(LPCRECT a, LPCRECT b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
         a->bottom == b->bottom;
}

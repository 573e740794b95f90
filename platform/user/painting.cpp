// Painting: update regions, BeginPaint and EndPaint, window DCs clipped to what shows,
// and scrolling a window's pixels.
//
// Each top-level window (and the desktop) draws into an image surface of its own; a
// child draws into its top-level window's surface through a DC whose origin is the
// child's client (or window) origin and whose visible region is what of the child shows:
// inside every ancestor's client area, less the siblings above it when it has
// WS_CLIPSIBLINGS, less its children when it has WS_CLIPCHILDREN.
#include <w16/wingdi.h>
#include <w16/winuser.h>

#include "gdi/gdi_internal.h"
#include "user/caret.h"
#include "user/painting.h"
#include "user/screen.h"
#include "user/system_colors.h"
#include "user/window.h"

#include <map>

namespace w16::user {

namespace {

// Repaint requests collect in each window as an update region plus flags for erasing, the frame
// and an internal paint; a search of the window tree then finds the next window with something
// waiting. BeginPaint takes the region out of the window, sends the frame and erase messages and
// clips a DC to it; EndPaint gives the DC back. DCs are built on the visible region and recorded
// in a table that tells ReleaseDC whether to destroy or keep them. Scrolling copies pixels within
// the surface and reports the rest as uncovered. Handlers may destroy a window, so one still
// needed after a message is looked up again.
struct DcInfo {
  HWND hwnd;
  bool own;
};

std::map<HDC, DcInfo>& dcs() {
  static std::map<HDC, DcInfo> map;
  return map;
}

// One counter serves all windows. BeginPaint advances it and stores the new value in the window's
// last_begin, which after_paint_dispatch compares with the mark taken before the dispatch.
unsigned& mark_counter() {
  static unsigned n = 1;
  return n;
}

// Set whenever something may need painting; cleared when a search finds nothing.
bool& maybe_dirty() {
  static bool dirty = false;
  return dirty;
}

Rect client_box(const Window* w) { return {0, 0, w->client.width(), w->client.height()}; }

// RDW_NOCHILDREN wins when both flags are given; with neither, the window's own WS_CLIPCHILDREN
// decides.
bool children_included(const Window* w, UINT flags) {
  if (flags & RDW_NOCHILDREN) return false;
  if (flags & RDW_ALLCHILDREN) return true;
  return !(w->style & WS_CLIPCHILDREN);
}

// A hidden window ends the search for its whole subtree, since nothing below it shows either. With
// `only` set, other windows are passed over but their children are still searched.
HWND search_paint(Window* w, HWND only) {
  if (!(w->style & WS_VISIBLE)) return 0;
  if ((!only || only == w->hwnd) && needs_paint(w)) return w->hwnd;
  for (HWND h : w->children)
    if (Window* c = find_window(h))
      if (HWND found = search_paint(c, only)) return found;
  return 0;
}

}  // namespace

unsigned paint_mark() { return mark_counter(); }

// Any one of the three is enough, so a window with an empty update region still gets WM_PAINT when
// its frame or an internal paint is waiting.
bool needs_paint(const Window* w) {
  return !w->update.empty() || w->internal_paint || w->nc_pending;
}

void invalidate(Window* w, const Region* area, bool erase, UINT flags) {
  // A window that does not show collects nothing: the request is dropped, not kept for when it
  // appears.
  if (!w || !is_really_visible(w)) return;
  Region r = area ? *area : Region(client_box(w));
  // The update region stays within the client area, so an area wholly outside it adds nothing. The
  // frame has no region of its own, just the nc_pending flag.
  r.intersect(client_box(w));
  if (!r.empty()) {
    w->update.add(r);
    if (erase) w->erase_pending = true;
    maybe_dirty() = true;
  }
  if (flags & RDW_FRAME) {
    w->nc_pending = true;
    maybe_dirty() = true;
  }
  if (flags & RDW_INTERNALPAINT) {
    w->internal_paint = true;
    maybe_dirty() = true;
  }
  // Children are reached through the clipped area alone. A request that misses the client area
  // stops here, even if it marked the frame.
  if (!children_included(w, flags) || r.empty()) return;
  for (HWND h : w->children) {
    Window* c = find_window(h);
    if (!c || !(c->style & WS_VISIBLE)) continue;
    Region part = r;
    part.intersect(c->rect);
    if (part.empty()) continue;
    // The frame is left alone just when the part is exactly the child's client rectangle. For a
    // child at (10,10,50,30) with client (11,11,49,29), a part covering the whole child differs
    // from the client, so its frame is marked too.
    bool frame = !(Region(c->client).rects() == part.rects());
    // The area goes down in the child's own client coordinates, which the recursive call clips
    // against and stores.
    part.offset(-c->client.left, -c->client.top);
    invalidate(c, &part, erase, (flags & RDW_ALLCHILDREN) | (frame ? RDW_FRAME : 0));
  }
}

void expose(Window* parent, const Rect& area) {
  Region r(area);
  invalidate(parent, &r, true, RDW_ALLCHILDREN | RDW_FRAME);
}

// Without RDW_ALLCHILDREN the children are left as they are, unlike invalidate, which goes down by
// default. The frame flag also survives unless RDW_NOFRAME is given.
void validate(Window* w, const Region* area, UINT flags) {
  if (!w) return;
  if (area) {
    w->update.subtract(*area);
  } else {
    w->update.clear();
    w->internal_paint = false;
  }
  // An erase belongs to the update region: once nothing is left to paint, no erase may stay behind
  // to be sent with a later, unrelated area.
  if (w->update.empty()) w->erase_pending = false;
  if (flags & RDW_NOFRAME) w->nc_pending = false;
  if (flags & RDW_NOINTERNALPAINT) w->internal_paint = false;
  if ((flags & RDW_NOCHILDREN) || !(flags & RDW_ALLCHILDREN)) return;
  for (HWND h : w->children) {
    Window* c = find_window(h);
    if (!c) continue;
    if (area) {
      Region part = *area;
      // The area shifts into the child's client coordinates at each level; with no area, each
      // descendant is cleared completely.
      part.offset(-c->client.left, -c->client.top);
      validate(c, &part, flags);
    } else {
      validate(c, nullptr, flags);
    }
  }
}

HWND next_window_to_paint(HWND only) {
  if (!maybe_dirty()) return 0;
  for (HWND h : desktop_window()->children)
    if (Window* t = find_window(h))
      if (HWND found = search_paint(t, only)) return found;
  // A search limited to one window says nothing about the others, so a miss clears the flag only
  // when every window was searched. Clearing it after a limited search would leave waiting windows
  // unpainted until the next invalidation.
  if (!only) maybe_dirty() = false;
  return 0;
}

void after_paint_dispatch(HWND hwnd, unsigned mark) {
  Window* w = find_window(hwnd);
  if (!w || w->last_begin >= mark) return;
  validate(w, nullptr);
  // validate without flags keeps the frame flag, so it is cleared here; otherwise needs_paint
  // would stay true and the same window would be found again.
  w->nc_pending = false;
}

namespace {

// Starts from the window's full rectangle in surface coordinates and cuts away what hides it while
// climbing to the top-level window. `clip_children` is false when a CS_PARENTDC child borrows its
// parent's region; just the region is borrowed, as window_dc still puts the origin at the child.
Region visible_area(const Window* w, bool client, bool clip_children) {
  if (!w || !is_really_visible(w)) return {};
  if (client && (w->cls->style & CS_PARENTDC) && (w->style & WS_CHILD)) {
    // The parent's visible region, as if the parent did not clip its children: with
    // WS_CLIPCHILDREN taken into account the control could not draw on itself.
    if (Window* p = find_window(w->parent)) return visible_area(p, true, false);
  }
  Region v(client ? client_in_surface(w) : rect_in_surface(w));
  // Clipped by each ancestor's client area and, where asked, by the siblings above.
  const Window* at = w;
  while (at && at->parent) {
    Window* p = find_window(at->parent);
    if (!p) break;
    // An icon shows its picture alone: the children of a minimised window draw nothing.
    if (p->parent && is_minimized(p)) return {};
    // The test is repeated for each ancestor on the way up, so a window lying over the parent also
    // cuts the child. Top-level windows are exempt because each has a surface of its own and
    // composing the screen settles their overlap.
    if (at->style & WS_CLIPSIBLINGS && !is_top_level(at)) {
      for (HWND h : p->children) {
        // The children list runs from the top of the z-order down, so the siblings before this one
        // lie above it and those after it do not matter.
        if (h == at->hwnd) break;
        Window* s = find_window(h);
        if (s && (s->style & WS_VISIBLE)) v.subtract(rect_in_surface(s));
      }
    }
    // Climbing stops before the desktop's client area is applied: the region is in the coordinates
    // of the top-level window's surface, not of the screen.
    if (is_top_level(at)) break;
    v.intersect(client_in_surface(p));
    at = p;
  }
  // An icon's children draw nothing, so they clip nothing from its picture.
  // Children show only inside the client area: the frame, scroll bars and menu bar stay
  // the window's own even where a child's rectangle reaches over them.
  if (clip_children && (w->style & WS_CLIPCHILDREN) && !is_minimized(w)) {
    Rect inside = client_in_surface(w);
    for (HWND h : w->children) {
      Window* c = find_window(h);
      if (c && (c->style & WS_VISIBLE)) v.subtract(rect_in_surface(c).intersect(inside));
    }
  }
  return v;
}

}  // namespace

Region visible_region(const Window* w, bool client) { return visible_area(w, client, true); }

// A surface of the right size is kept untouched. Otherwise a new one is filled with the background
// colour and the old picture is copied to its top left corner, so a window that grows shows
// background in the added part until it paints.
void ensure_surface(Window* w) {
  if (!w) return;
  // A window of zero width or height still gets a surface of at least one pixel each way, so there
  // is something for its DCs to draw on.
  int width = std::max(1, w->rect.width());
  int height = std::max(1, w->rect.height());
  cairo_surface_t* old = w->surface.get();
  if (old && cairo_image_surface_get_width(old) == width &&
      cairo_image_surface_get_height(old) == height)
    return;
  SurfacePtr fresh(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  cairo_t* cr = cairo_create(fresh.get());
  // The desktop is the window without a parent and takes the desktop colour.
  COLORREF bg = GetSysColor(w->parent ? COLOR_WINDOW : COLOR_BACKGROUND);
  cairo_set_source_rgb(cr, GetRValue(bg) / 255.0, GetGValue(bg) / 255.0, GetBValue(bg) / 255.0);
  cairo_paint(cr);
  if (old) {
    cairo_set_source_surface(cr, old, 0, 0);
    cairo_paint(cr);
  }
  cairo_destroy(cr);
  w->surface = std::move(fresh);
  // DCs kept by windows of the tree still point at the replaced surface and must be moved to the
  // new one before anyone draws through them.
  refresh_own_dcs(w);
  screen_changed();
}

namespace {
// Gives each kept DC in the subtree its current surface, origin and visible region. The DC handle
// itself stays the same, so a program that stored it can go on using it.
void refresh_tree(Window* w) {
  if (w->own_dc) {
    Window* top = top_level_of(w);
    Region v = visible_region(w, true);
    HRGN rgn = to_hrgn(v);
    Rect c = client_in_surface(w);
    gdi::retarget_surface_dc(w->own_dc, top->surface.get(), {int16_t(c.left), int16_t(c.top)}, rgn);
    DeleteObject(rgn);
  }
  for (HWND h : w->children)
    if (Window* c = find_window(h)) refresh_tree(c);
}
}  // namespace

void refresh_own_dcs(Window* top) {
  if (top && top->surface) refresh_tree(top);
}

// Builds a DC whose origin is the client or window corner and whose clip is the visible region,
// narrowed by `clip`. Private DCs exist for the client area alone; a whole-window DC is a fresh
// one on each call.
HDC window_dc(Window* w, bool client, const Region* clip) {
  Window* top = top_level_of(w);
  if (!top) return 0;
  if (!top->surface) ensure_surface(top);
  Rect box = client ? client_in_surface(w) : rect_in_surface(w);
  POINT origin{int16_t(box.left), int16_t(box.top)};
  Region v = visible_region(w, client);
  if (clip) v.intersect(*clip);
  HRGN rgn = to_hrgn(v);
  HDC dc = 0;
  bool own = client && (w->cls->style & (CS_OWNDC | CS_CLASSDC));
  // The first request creates the private DC and stores it in the window. Later ones retarget that
  // same DC, because the window may have moved or been covered since.
  if (own && w->own_dc) {
    gdi::retarget_surface_dc(w->own_dc, top->surface.get(), origin, rgn);
    dc = w->own_dc;
  } else {
    dc = gdi::create_surface_dc(top->surface.get(), origin, rgn);
    if (own) w->own_dc = dc;
  }
  // The region object was made here and is deleted here, after the DC has been given its clip.
  DeleteObject(rgn);
  if (dc) dcs()[dc] = {w->hwnd, own};
  return dc;
}

void release_window_dc(HDC dc) {
  auto it = dcs().find(dc);
  if (it == dcs().end()) return;
  dcs().erase(it);
  gdi::delete_surface_dc(dc);
}

}  // namespace w16::user

using namespace w16::user;
using w16::user::Window;

HDC GetDC(HWND hwnd) {
  Window* w = hwnd ? find_window(hwnd) : desktop_window();
  return w ? window_dc(w, true) : 0;
}

HDC GetWindowDC(HWND hwnd) {
  Window* w = hwnd ? find_window(hwnd) : desktop_window();
  return w ? window_dc(w, false) : 0;
}

// The table decides, not the window argument: a DC it does not know returns 0, a private one stays
// alive and others are deleted. The screen is marked because drawing through the DC changed a
// surface, not the composed picture.
int ReleaseDC(HWND, HDC dc) {
  auto it = dcs().find(dc);
  if (it == dcs().end()) return 0;
  if (!it->second.own) release_window_dc(dc);
  screen_changed();
  return 1;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  Window* w = find_window(hwnd);
  if (!w || !ps) return 0;
  *ps = {};
  // The caret comes off before anything is drawn, and EndPaint puts it back.
  caret_hide_for_paint(hwnd);
  w->last_begin = ++mark_counter();
  if (w->nc_pending) {
    // Cleared before sending, so a request for the frame made inside the handler is kept for
    // another round.
    w->nc_pending = false;
    send(hwnd, WM_NCPAINT, 1, 0);
    if (!(w = find_window(hwnd))) return 0;
  }
  // The pending state is copied and emptied before the erase message goes out. What a handler
  // invalidates while painting then collects for the next WM_PAINT instead of being wiped at the
  // end of this one.
  Region area = w->update;
  bool erase = w->erase_pending;
  w->update.clear();
  w->erase_pending = false;
  w->internal_paint = false;
  Rect c = client_in_surface(w);
  Region clip = area;
  // The update region is in client coordinates, while window_dc takes its clip in surface
  // coordinates.
  clip.offset(c.left, c.top);
  HDC dc = window_dc(w, true, &clip);
  if (!dc) return 0;
  ps->hdc = dc;
  // The bounding box in client coordinates: two separate invalid corners give one large rectangle
  // here, though the DC clips to the corners themselves.
  ps->rcPaint = area.bounds().to_rect();
  ps->fErase = TRUE;
  if (erase) {
    LRESULT done = send(hwnd, WM_ERASEBKGND, dc, 0);
    ps->fErase = done ? FALSE : TRUE;
  }
  return dc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
  caret_show_after_paint(hwnd);
  screen_changed();
}

void InvalidateRect(HWND hwnd, LPCRECT rc, BOOL erase) {
  if (!hwnd) {
    // The whole screen: every window paints again.
    std::vector<HWND> tops = desktop_window()->children;
    for (HWND h : tops)
      if (Window* t = find_window(h)) invalidate(t, nullptr, true, RDW_ALLCHILDREN | RDW_FRAME);
    return;
  }
  Window* w = find_window(hwnd);
  if (!w) return;
  if (rc) {
    Region r(Rect::from(*rc));
    invalidate(w, &r, erase);
  } else {
    invalidate(w, nullptr, erase);
  }
}

void InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  Window* w = hwnd ? find_window(hwnd) : desktop_window();
  if (!w) return;
  if (rgn) {
    Region r = from_hrgn(rgn);
    invalidate(w, &r, erase);
  } else {
    invalidate(w, nullptr, erase);
  }
}

void ValidateRect(HWND hwnd, LPCRECT rc) {
  Window* w = find_window(hwnd);
  if (!w) return;
  if (rc) {
    Region r(Rect::from(*rc));
    validate(w, &r);
  } else {
    validate(w, nullptr);
  }
}

void ValidateRgn(HWND hwnd, HRGN rgn) {
  Window* w = find_window(hwnd);
  if (!w) return;
  if (rgn) {
    Region r = from_hrgn(rgn);
    validate(w, &r);
  } else {
    validate(w, nullptr);
  }
}

namespace {

// Sends the messages at once instead of waiting for the message loop, parent before children. With
// `erase_only` just the frame and background are handled; the update region stays, so WM_PAINT
// still follows later.
void update_now(HWND hwnd, bool children, bool erase_only) {
  Window* w = find_window(hwnd);
  if (!w || !(w->style & WS_VISIBLE)) return;
  if (needs_paint(w)) {
    if (erase_only) {
      if (w->nc_pending) {
        w->nc_pending = false;
        send(hwnd, WM_NCPAINT, 1, 0);
      }
      // The frame handler may have destroyed the window, so it is looked up again before its erase
      // flag is read.
      if ((w = find_window(hwnd)) && w->erase_pending) {
        w->erase_pending = false;
        HDC dc = GetDC(hwnd);
        send(hwnd, WM_ERASEBKGND, dc, 0);
        ReleaseDC(hwnd, dc);
      }
    } else {
      // The mark must be taken before WM_PAINT goes out, as BeginPaint advances the counter.
      unsigned mark = paint_mark();
      send(hwnd, WM_PAINT);
      after_paint_dispatch(hwnd, mark);
    }
  }
  if (!children || !(w = find_window(hwnd))) return;
  // The list is copied because paint handlers can create, destroy or reorder children during the
  // loop. A handle that has died is skipped by the lookup at the top.
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) update_now(k, true, erase_only);
}

}  // namespace

void UpdateWindow(HWND hwnd) { update_now(hwnd, true, false); }

// A region takes precedence over a rectangle, and with neither the whole client area is meant.
// Invalidation comes before validation, and messages go out last, when both have settled the
// update state.
BOOL RedrawWindow(HWND hwnd, LPCRECT rc, HRGN rgn, UINT flags) {
  Window* w = hwnd ? find_window(hwnd) : desktop_window();
  if (!w) return FALSE;
  Region area;
  const Region* a = nullptr;
  if (rgn) {
    area = from_hrgn(rgn);
    a = &area;
  } else if (rc) {
    area = Region(Rect::from(*rc));
    a = &area;
  }
  if (flags & RDW_INVALIDATE) invalidate(w, a, flags & RDW_ERASE, flags);
  if (flags & RDW_VALIDATE) {
    validate(w, a, flags);
    if (flags & RDW_NOERASE) w->erase_pending = false;
  }
  // RDW_UPDATENOW wins over RDW_ERASENOW: full painting is skipped only when just the erase was
  // asked for.
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
    update_now(w->hwnd, !(flags & RDW_NOCHILDREN), !(flags & RDW_UPDATENOW));
  return TRUE;
}

namespace {

// The background erase that GetUpdateRect and GetUpdateRgn do when asked to.
void erase_now(Window* w) {
  w->erase_pending = false;
  HDC dc = GetDC(w->hwnd);
  send(w->hwnd, WM_ERASEBKGND, dc, 0);
  ReleaseDC(w->hwnd, dc);
}

}  // namespace

BOOL GetUpdateRect(HWND hwnd, LPRECT rc, BOOL erase) {
  Window* w = find_window(hwnd);
  if (!w) return FALSE;
  if (rc) *rc = w->update.bounds().to_rect();
  // The answer is taken before the erase message, whose handler may change the region or destroy
  // the window.
  bool any = !w->update.empty();
  if (any && erase && w->erase_pending) erase_now(w);
  return any;
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  Window* w = find_window(hwnd);
  if (!w || !rgn) return ERROR;
  HRGN mine = to_hrgn(w->update);
  CombineRgn(rgn, mine, 0, RGN_COPY);
  DeleteObject(mine);
  // Read before erasing for the same reason: after the message `w` may no longer be valid.
  int kind = w->update.kind();
  if (kind != NULLREGION && erase && w->erase_pending) erase_now(w);
  return kind;
}

// Scrolling a 100 by 100 client by dy = -10 gives src (0,0,100,100) and dst (0,0,100,90). With
// nothing hidden or pending, all of dst is copied and the strip (0,90,100,100) is uncovered.
int ScrollWindowEx(HWND hwnd, int dx, int dy, LPCRECT scroll, LPCRECT clip, HRGN update,
                   LPRECT updateRect, UINT flags) {
  Window* w = find_window(hwnd);
  if (!w) return ERROR;
  // The caret is taken off first, or its image would be copied along with the pixels.
  HideCaret(hwnd);
  Rect box = client_box(w);
  Rect src = scroll ? Rect::from(*scroll).intersect(box) : box;
  Rect lim = clip ? Rect::from(*clip).intersect(box) : box;
  src = src.intersect(lim);
  Rect dst = src.offset(dx, dy).intersect(lim);

  // Pixels move only from where they show to where they show.
  Rect cs = client_in_surface(w);
  Region vis = visible_region(w, true);
  vis.offset(-cs.left, -cs.top);
  Region copied(dst);
  copied.intersect(vis);
  // The visible region shifted by the scroll distance marks the places whose source pixels show. A
  // place fed from under another window has no pixels to take and ends up uncovered.
  Region from_vis = vis;
  from_vis.offset(dx, dy);
  copied.intersect(from_vis);
  // What was waiting to be painted moves with the pixels.
  Region moved_update = w->update;
  moved_update.intersect(src);
  moved_update.offset(dx, dy);
  moved_update.intersect(lim);
  // Pixels waiting to be painted are stale, so they are not copied; their new place goes into the
  // update region instead.
  copied.subtract(moved_update);

  Window* top = top_level_of(w);
  if (!copied.empty() && top && top->surface) {
    cairo_surface_t* s = top->surface.get();
    cairo_surface_flush(s);
    Rect b = copied.bounds().offset(-dx, -dy);
    // Source and target overlap on one surface, so the pixels pass through a temporary picture. It
    // holds the bounding box of the source.
    cairo_surface_t* tmp = cairo_image_surface_create(CAIRO_FORMAT_RGB24, b.width(), b.height());
    cairo_t* cr = cairo_create(tmp);
    cairo_set_source_surface(cr, s, -(b.left + cs.left), -(b.top + cs.top));
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cr = cairo_create(s);
    // Clipping to the single rectangles keeps the gaps inside the bounding box from being
    // overwritten.
    for (const Rect& r : copied.rects())
      cairo_rectangle(cr, r.left + cs.left, r.top + cs.top, r.width(), r.height());
    cairo_clip(cr);
    cairo_set_source_surface(cr, tmp, b.left + dx + cs.left, b.top + dy + cs.top);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(tmp);
    cairo_surface_mark_dirty(s);
    screen_changed();
  }

  // Pending areas inside the source leave their old place and return at the new one. With dy = -10
  // a waiting strip (0,40,100,50) becomes (0,30,100,40).
  Region rest = w->update;
  rest.subtract(src);
  rest.add(moved_update);
  w->update = rest;
  Region uncovered(src);
  uncovered.add(dst);
  uncovered.subtract(copied);
  // The moved update area is in the update region already, so it is not reported as uncovered.
  uncovered.subtract(moved_update);
  uncovered.intersect(lim);

  if (flags & SW_SCROLLCHILDREN) {
    std::vector<HWND> kids = w->children;
    for (HWND k : kids) {
      Window* c = find_window(k);
      // With a scroll rectangle, only children that touch it move; without one, all do.
      if (!c || (scroll && c->rect.intersect(src).empty())) continue;
      // The move is silent, so each child is invalidated in full with its frame straight after.
      // SetWindowPos can run handlers, which is why the handle is looked up again.
      SetWindowPos(k, 0, c->rect.left + dx, c->rect.top + dy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
      if ((c = find_window(k))) invalidate(c, nullptr, true, RDW_ALLCHILDREN | RDW_FRAME);
    }
  }
  if (!(w = find_window(hwnd))) return ERROR;
  if (update) {
    HRGN u = to_hrgn(uncovered);
    CombineRgn(update, u, 0, RGN_COPY);
    DeleteObject(u);
  }
  if (updateRect) *updateRect = uncovered.bounds().to_rect();
  // The window's children are left out, as the ones that moved were invalidated above.
  if (flags & SW_INVALIDATE) invalidate(w, &uncovered, flags & SW_ERASE, RDW_NOCHILDREN);
  ShowCaret(hwnd);
  return uncovered.kind();
}

void ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT scroll, LPCRECT clip) {
  // ScrollWindow invalidates and erases what it uncovers; scrolling the whole client
  // area moves the children with it.
  ScrollWindowEx(hwnd, dx, dy, scroll, clip, 0, nullptr,
                 SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN));
}

// Works in the DC's own coordinates and invalidates nothing; the uncovered part is just handed to
// the caller. For src (0,0,100,50) and dx = 10, dst is (10,0,100,50), the pixels come from
// (0,0,90,50), and (0,0,10,50) is uncovered.
BOOL ScrollDC(HDC dc, int dx, int dy, LPCRECT scroll, LPCRECT clip, HRGN update,
              LPRECT updateRect) {
  if (!dc) return FALSE;
  RECT box;
  if (GetClipBox(dc, &box) == ERROR) return FALSE;
  Rect src = scroll ? Rect::from(*scroll) : Rect::from(box);
  Rect lim = clip ? Rect::from(*clip) : src;
  src = src.intersect(lim);
  Rect dst = src.offset(dx, dy).intersect(lim);
  if (!dst.empty()) {
    Rect from = dst.offset(-dx, -dy);
    // The narrower clip is meant for this copy alone, so the DC's state is saved and restored
    // around it.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, lim.left, lim.top, lim.right, lim.bottom);
    BitBlt(dc, dst.left, dst.top, dst.width(), dst.height(), dc, from.left, from.top, SRCCOPY);
    RestoreDC(dc, saved);
  }
  Region uncovered(src);
  uncovered.subtract(dst);
  if (update) {
    HRGN u = to_hrgn(uncovered);
    CombineRgn(update, u, 0, RGN_COPY);
    DeleteObject(u);
  }
  if (updateRect) *updateRect = uncovered.bounds().to_rect();
  screen_changed();
  return TRUE;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

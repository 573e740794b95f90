// Region objects: making, combining and querying them, and painting them on a DC.
#include "gdi/mapping.h"
#include "gdi/raster.h"
#include "gdi/shape_raster.h"

#include <algorithm>

using namespace w16::gdi;

namespace {

HRGN new_region(Region r) { return add_object(Kind::Region, std::move(r)); }

// Corners may come in either order: (10, 2, 4, 8) becomes (4, 2, 10, 8). Unswapped, such a
// rectangle would count as empty.
Rect normal(int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return {l, t, r, b};
}

// A region given in the DC's logical coordinates, in device coordinates.
Region to_device(const Dc& d, const Region& r) {
  // A plain shift keeps the bands as they are. Under scaling, converted rectangles may overlap or
  // change their banding, so each is joined by Or, which rebuilds the sorted form.
  if (identity_scale(d.a)) {
    Region out = r;
    out.offset(d.a.vox - d.a.wox, d.a.voy - d.a.woy);
    return out;
  }
  Region out;
  for (const Rect& rc : r.rects()) out = out | Region(to_dev_rect(d.a, rc.left, rc.top, rc.right, rc.bottom));
  return out;
}

// The region shrunk by w pixels horizontally and h vertically.
Region eroded(const Region& r, int w, int h) {
  Region out = r;
  // A pixel stays only when the pixels w to its left and right and h above and below it are in the
  // region too. With w = h = 1, a square [0,10) on both axes shrinks to [1,9).
  for (auto [dx, dy] : {std::pair{w, 0}, {-w, 0}, {0, h}, {0, -h}}) {
    Region moved = r;
    moved.offset(dx, dy);
    out = out & moved;
  }
  return out;
}

}  // namespace

HRGN CreateRectRgn(int l, int t, int r, int b) { return new_region(Region(normal(l, t, r, b))); }

HRGN CreateRectRgnIndirect(const RECT* rc) {
  return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : 0;
}

HRGN CreateEllipticRgn(int l, int t, int r, int b) {
  return new_region(ellipse_region(normal(l, t, r, b)));
}

HRGN CreateEllipticRgnIndirect(const RECT* rc) {
  return rc ? CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom) : 0;
}

HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
  return new_region(round_rect_region(normal(l, t, r, b), w, h));
}

HRGN CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fill_mode) {
  if (!points || !counts || polygons <= 0) return 0;
  std::vector<std::vector<PointD>> shapes;
  // The points of all polygons lie end to end, and this is where the current one begins: with
  // counts 3 and 4, the second polygon reads points 3 to 6.
  int at = 0;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 0) return 0;
    std::vector<PointD> s;
    for (int k = 0; k < counts[i]; ++k) s.push_back({double(points[at + k].x), double(points[at + k].y)});
    at += counts[i];
    shapes.push_back(std::move(s));
  }
  // Any mode other than WINDING fills by the even-odd rule.
  return new_region(polygon_region(shapes, fill_mode == WINDING));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fill_mode) {
  // The single count serves as a list of one, and the checks for null points and negative counts
  // happen in the call.
  return CreatePolyPolygonRgn(points, &count, 1, fill_mode);
}

void SetRectRgn(HRGN rgn, int l, int t, int r, int b) {
  if (Region* g = get<Region>(rgn)) *g = Region(normal(l, t, r, b));
}

// dest must already be a region object, whose old contents are replaced. The result is complete
// before it is assigned, so dest may be the same handle as a or b.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  Region* d = get<Region>(dest);
  Region* ra = get<Region>(a);
  if (!d || !ra) return ERROR;
  // A copy is settled before b is looked up, so b need not be a valid region here.
  if (mode == RGN_COPY) {
    *d = *ra;
    return d->kind();
  }
  Region* rb = get<Region>(b);
  if (!rb) return ERROR;
  Region::Op op;
  switch (mode) {
    case RGN_AND: op = Region::Op::And; break;
    case RGN_OR: op = Region::Op::Or; break;
    case RGN_XOR: op = Region::Op::Xor; break;
    case RGN_DIFF: op = Region::Op::Diff; break;
    default: return ERROR;
  }
  *d = Region::combine(*ra, *rb, op);
  return d->kind();
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  Region* r = get<Region>(rgn);
  if (!r) return ERROR;
  r->offset(dx, dy);
  return r->kind();
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  Region* r = get<Region>(rgn);
  return r && r->contains(x, y);
}

BOOL RectInRegion(HRGN rgn, const RECT* rc) {
  Region* r = get<Region>(rgn);
  // An empty rectangle meets nothing, even inside the region.
  return r && rc && r->intersects(normal(rc->left, rc->top, rc->right, rc->bottom));
}

BOOL EqualRgn(HRGN a, HRGN b) {
  Region* ra = get<Region>(a);
  Region* rb = get<Region>(b);
  // Comparing rectangle lists is enough, as equal pixels have one banded form. An invalid handle
  // equals nothing, not even itself.
  return ra && rb && *ra == *rb;
}

int GetRgnBox(HRGN rgn, RECT* box) {
  Region* r = get<Region>(rgn);
  // An empty region is no error: its box is all zeros and the result NULLREGION.
  if (!r || !box) return ERROR;
  *box = r->bounds().to_rect();
  return r->kind();
}

BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush) {
  Dc* d = get_dc(dc);
  Region* r = get<Region>(rgn);
  if (!d || !r || !get<Brush>(brush)) return FALSE;
  fill_region(*d, to_device(*d, *r), brush_paint(*d, brush, R2_COPYPEN));
  return TRUE;
}

BOOL PaintRgn(HDC dc, HRGN rgn) {
  Dc* d = get_dc(dc);
  if (!d) return FALSE;
  // FillRgn checks the region and the selected brush, so only the DC is needed here.
  return FillRgn(dc, rgn, d->a.brush);
}

BOOL InvertRgn(HDC dc, HRGN rgn) {
  Dc* d = get_dc(dc);
  Region* r = get<Region>(rgn);
  if (!d || !r) return FALSE;
  Paint p;
  p.none = false;
  // R2_NOT inverts the pixels already there and needs no brush, so inverting the same region again
  // brings the picture back.
  p.rop2 = R2_NOT;
  fill_region(*d, to_device(*d, *r), p);
  return TRUE;
}

BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int w, int h) {
  Dc* d = get_dc(dc);
  Region* r = get<Region>(rgn);
  if (!d || !r || !get<Brush>(brush)) return FALSE;
  Region dev = to_device(*d, *r);
  // At least one device pixel each way: with both at zero the eroded region would equal the whole
  // one and the frame would vanish.
  int pw = std::max(1, dev_len_x(d->a, w)), ph = std::max(1, dev_len_y(d->a, h));
  // The frame is what erosion removes, so it lies wholly inside the region.
  fill_region(*d, dev - eroded(dev, pw, ph), brush_paint(*d, brush, R2_COPYPEN));
  return TRUE;
}

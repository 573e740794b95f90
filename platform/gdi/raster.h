// Pixel work on a DC's image surface: spans filled with a colour or a brush through the
// binary raster operation, the ternary raster operations of the blits, and thin lines.
// Cairo cannot do the raster operations, so everything that needs them is done here, on
// the 0xRRGGBB pixels, clipped to the DC's effective clip.
#pragma once

#include "gdi/gdi_objects.h"

#include <array>
#include <cstdint>

namespace w16::gdi {

// Direct access to a DC's pixels for the lifetime of the object (surface coordinates).
class Pixels {
 public:
  explicit Pixels(Dc& dc);
  ~Pixels();
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;

  bool ok() const { return data_ != nullptr; }
  uint32_t* row(int y) const { return data_ + size_t(y) * stride_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const Region& clip() const { return *clip_; }

 private:
  Dc& dc_;
  uint32_t* data_ = nullptr;
  size_t stride_ = 0;
  int width_ = 0, height_ = 0;
  const Region* clip_ = nullptr;
};

// What a fill paints with: one colour or an 8x8 pattern aligned to the brush origin, with
// pattern cells that leave the destination alone (transparent hatch background).
struct Paint {
  bool none = true;
  bool solid = true;
  uint32_t color = 0;
  std::array<uint32_t, 64> pattern{};
  uint64_t holes = 0;  // bit y*8+x set: leave that cell's pixels alone
  int org_x = 0, org_y = 0;  // surface coordinates of pattern cell (0,0)
  int rop2 = R2_COPYPEN;
  uint32_t at(int x, int y) const { return pattern[((y - org_y) & 7) * 8 + ((x - org_x) & 7)]; }
  bool hole(int x, int y) const { return (holes >> (((y - org_y) & 7) * 8 + ((x - org_x) & 7))) & 1; }
};

// The DC's colour as its target stores it (black or white on a monochrome target).
uint32_t device_pixel(const Dc& dc, COLORREF c);
Paint brush_paint(const Dc& dc, HBRUSH brush, int rop2);
Paint pen_paint(const Dc& dc, const Pen& pen);

uint32_t apply_rop2(int rop2, uint32_t pen, uint32_t dst);
// The raster operation's index byte (bits 16..23 of the code): bit (P<<2 | S<<1 | D).
uint32_t apply_rop3(uint8_t index, uint32_t pat, uint32_t src, uint32_t dst);

// Fills with `paint`; the rectangle and region are in device coordinates of the DC.
void fill_rect(Dc& dc, const Rect& device_rect, const Paint& paint);
void fill_region(Dc& dc, const Region& device_region, const Paint& paint);

// A one-pixel line from (x0,y0) up to but not including (x1,y1), device coordinates; the
// pen's style pattern continues from *style_pos.
void thin_line(Dc& dc, int x0, int y0, int x1, int y1, const Pen& pen, int* style_pos);

}  // namespace w16::gdi

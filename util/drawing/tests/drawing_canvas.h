// A white memory bitmap mapped to twips (1440 units per inch, 96 pixels per inch: 15 twips
// to a pixel), for tests that look at the pixels of the drawing helpers.
#pragma once

#include <w16/windows.h>

#include <string>

struct TwipsCanvas {
  static constexpr int kTwipsPerPixel = 15;
  HDC dc = 0;
  HBITMAP bitmap = 0;
  HGDIOBJ old = 0;
  int width, height;

  TwipsCanvas(int w, int h) : width(w), height(h) {
    dc = CreateCompatibleDC(0);
    bitmap = CreateBitmap(w, h, 1, 24, nullptr);
    old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, 1440, 1440);
    SetViewportExt(dc, 96, 96);
  }
  ~TwipsCanvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  TwipsCanvas(const TwipsCanvas&) = delete;
  TwipsCanvas& operator=(const TwipsCanvas&) = delete;

  COLORREF at(int x, int y) const { return GetPixel(dc, x * kTwipsPerPixel, y * kTwipsPerPixel); }

  // One row of pixels as '#' black, '.' white, 'g' any other colour.
  std::string row(int y, int from, int to) const {
    std::string s;
    for (int x = from; x < to; ++x) {
      const COLORREF c = at(x, y);
      s += c == RGB(0, 0, 0) ? '#' : c == RGB(255, 255, 255) ? '.' : 'g';
    }
    return s;
  }
  std::string column(int x, int from, int to) const {
    std::string s;
    for (int y = from; y < to; ++y) {
      const COLORREF c = at(x, y);
      s += c == RGB(0, 0, 0) ? '#' : c == RGB(255, 255, 255) ? '.' : 'g';
    }
    return s;
  }
};

// A memory DC on a white colour bitmap, for tests that look at pixels.
#pragma once

#include <w16/windows.h>

#include <string>

struct Canvas {
  HDC dc = 0;
  HBITMAP bitmap = 0;
  HGDIOBJ old = 0;
  int width, height;

  Canvas(int w, int h, bool mono = false) : width(w), height(h) {
    dc = CreateCompatibleDC(0);
    bitmap = mono ? CreateBitmap(w, h, 1, 1, nullptr) : CreateBitmap(w, h, 1, 24, nullptr);
    old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }

  // The picture as rows of '#' (not white) and '.' (white), device pixels.
  std::string picture() const {
    std::string s;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) s += at(x, y) == RGB(255, 255, 255) ? '.' : '#';
      s += '\n';
    }
    return s;
  }
  int count(COLORREF c) const {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += at(x, y) == c;
    return n;
  }
};

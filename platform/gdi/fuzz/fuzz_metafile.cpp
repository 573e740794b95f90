// Fuzz target: metafiles and packed DIBs of any bytes, played and drawn on a small DC.
// They are refused or drawn, never read outside their bytes, and never take long.
//
// The first byte chooses: even, the rest is a metafile; odd, a packed DIB.
#include <w16/windows.h>

#include "fuzz_home.h"
#include "gdi/gdi_internal.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  w16::fuzz::start_home();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool dib = data[0] & 1;
  ++data, --size;
  HDC dc = CreateCompatibleDC(0);
  HBITMAP surface = CreateBitmap(32, 32, 1, 24, nullptr);
  HGDIOBJ old = SelectObject(dc, surface);
  if (dib) {
    if (HBITMAP bm = w16::gdi::bitmap_from_packed_dib({data, size})) {
      HDC src = CreateCompatibleDC(dc);
      HGDIOBJ prev = SelectObject(src, bm);
      StretchBlt(dc, 0, 0, 32, 32, src, 0, 0, 64, 64, SRCCOPY);
      SelectObject(src, prev);
      DeleteDC(src);
      DeleteObject(bm);
    }
  } else if (size > 0) {
    HGLOBAL bits = GlobalAlloc(GMEM_MOVEABLE, size);
    if (bits) {
      std::memcpy(GlobalLock(bits), data, size);
      GlobalUnlock(bits);
      if (HMETAFILE mf = SetMetaFileBits(bits)) {
        PlayMetaFile(dc, mf);
        DeleteMetaFile(mf);
      }
    }
  }
  SelectObject(dc, old);
  DeleteObject(surface);
  DeleteDC(dc);
  return 0;
}

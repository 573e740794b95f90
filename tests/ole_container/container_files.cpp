/*
 * Moves whole files through the 16-bit file calls in chunks, and builds a .bmp file in memory from
 * a bitmap's pixels. The finished bitmap goes out through write_whole_file, so documents and
 * pictures reach the disk the same way. A failure comes back as false or an empty optional.
 */
#include "container_files.h"

#include <w16/byte_io.h>

#include <whole_file_save.h>

namespace olecontainer {

namespace {

constexpr uint16_t kBitmapFileType = 0x4D42;  // "BM"
constexpr uint32_t kBitmapHeadersSize = 14 + 40;
// _lread and _lwrite move at most this much at a time.
constexpr size_t kChunk = 32768;

}  // namespace

bool write_whole_file(const std::string& path, std::span<const uint8_t> bytes) {
  WholeFileSave save(path.c_str());
  if (!save.open()) return false;
  for (size_t at = 0; at < bytes.size(); at += kChunk) {
    UINT n = UINT(std::min(kChunk, bytes.size() - at));
    // A short write counts as a failure and returns before commit.
    if (_lwrite(save.file(), bytes.data() + at, n) != n) return false;
  }
  return save.commit();
}

std::optional<std::vector<uint8_t>> read_whole_file(const std::string& path, size_t cap) {
  HFILE f = _lopen(path.c_str(), OF_READ);
  if (f == HFILE_ERROR) return std::nullopt;
  std::vector<uint8_t> bytes;
  bool ok = true;
  for (;;) {
    size_t at = bytes.size();
    // The buffer grows by a full chunk, then shrinks to what arrived. Only a read of 0 bytes ends
    // the loop, so a short read is not mistaken for the end.
    bytes.resize(at + kChunk);
    UINT got = _lread(f, bytes.data() + at, UINT(kChunk));
    if (got == UINT(HFILE_ERROR)) {
      ok = false;
      break;
    }
    bytes.resize(at + got);
    if (bytes.size() > cap) {
      ok = false;
      break;
    }
    if (got == 0) break;
  }
  _lclose(f);
  if (!ok) return std::nullopt;
  return bytes;
}

bool write_bitmap_file(HBITMAP bitmap, const std::string& path) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biBitCount = 24;
  HDC screen = GetDC(0);
  // Without a pixel buffer this call only fills in the header, which gives the size for the buffer
  // of the second call.
  int lines = GetDIBits(screen, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS);
  const LONG width = info.bmiHeader.biWidth;
  const LONG height = info.bmiHeader.biHeight;
  // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
  const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
  std::vector<uint8_t> rows(stride * size_t(height > 0 ? height : 0));
  if (lines > 0 && width > 0)
    lines = GetDIBits(screen, bitmap, 0, UINT(height), rows.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(0, screen);
  // A partial copy of the rows is refused too.
  if (lines != height || width <= 0 || height <= 0) return false;

  w16::ByteWriter w;
  w.u16(kBitmapFileType);
  w.u32(uint32_t(kBitmapHeadersSize + rows.size()));
  w.u16(0);
  w.u16(0);
  w.u32(kBitmapHeadersSize);
  w.u32(40);
  w.i32(width);
  w.i32(height);
  w.u16(1);   // planes
  w.u16(24);  // bits per pixel
  w.u32(BI_RGB);
  w.u32(uint32_t(rows.size()));
  w.i32(3780);  // 96 pixels per inch, in pixels per metre
  w.i32(3780);
  w.u32(0);
  w.u32(0);
  w.raw(rows.data(), rows.size());
  return write_whole_file(path, w.bytes);
}

}  // namespace olecontainer

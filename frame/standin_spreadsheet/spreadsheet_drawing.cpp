// The stand-in spreadsheet's drawing entries, for the spreadsheet object handler: its
// Native form is small and its own.
//
//   offset  width  field
//   0       4      "KVSS"
//   4       u16    width in twips (1 .. 32767)
//   6       u16    height in twips (1 .. 32767)
//   8       3      fill colour: red, green, blue
//
// OBJDRAW fills the bounds with the colour; both entries answer 4 when the block cannot
// be locked and 12 when it is not of this form.
#include <w16/byte_io.h>
#include <w16/windows.h>

#include <optional>

namespace {

constexpr size_t kNativeSize = 11;

struct SheetNative {
  int width, height;
  COLORREF colour;
};

std::optional<SheetNative> read_native(std::span<const uint8_t> bytes) {
  w16::ByteReader r(bytes);
  std::string_view magic = r.text(4);
  int width = r.u16(), height = r.u16();
  uint8_t red = r.u8(), green = r.u8(), blue = r.u8();
  if (!r.ok || magic != "KVSS" || width < 1 || width > 32767 || height < 1 || height > 32767) return std::nullopt;
  return SheetNative{width, height, RGB(red, green, blue)};
}

// 4 when the block cannot be locked, 12 when it is not the stand-in's Native.
int with_native(HGLOBAL native, std::optional<SheetNative>& out) {
  const auto* p = native ? static_cast<const uint8_t*>(GlobalLock(native)) : nullptr;
  if (!p) return 4;
  size_t size = GlobalSize(native);
  out = read_native(std::span(p, size < kNativeSize ? size : kNativeSize));
  GlobalUnlock(native);
  return out ? 0 : 12;
}

}  // namespace

extern "C" {

W16EXPORT int OBJDRAW(HGLOBAL native, HDC dc, const RECT* bounds, const RECT*, HDC) {
  std::optional<SheetNative> sheet;
  if (int status = with_native(native, sheet)) return status;
  if (!bounds) return 12;
  HBRUSH brush = CreateSolidBrush(sheet->colour);
  FillRect(dc, bounds, brush);
  DeleteObject(brush);
  return 0;
}

W16EXPORT int OBJQUERYBOUNDS(HGLOBAL native, RECT* rect) {
  std::optional<SheetNative> sheet;
  if (int status = with_native(native, sheet)) return status;
  if (!rect) return 12;
  // HIMETRIC beyond a 16-bit rectangle is scaled down, keeping the aspect.
  long width = sheet->width * 2540L / 1440, height = sheet->height * 2540L / 1440;
  long larger = width > height ? width : height;
  if (larger > 32767) {
    width = width * 32767 / larger;
    height = height * 32767 / larger;
  }
  *rect = RECT{0, 0, int16_t(width), int16_t(-height)};
  return 0;
}

}

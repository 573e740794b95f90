// Cursors: the standard IDC_ pictures (drawn here as text), CreateCursor's masks, and the
// cursor on screen, which the host shows.
#include <w16/winuser.h>

#include <w16/kernel_resource.h>

#include "gdi/gdi_internal.h"
#include "user/host_backend.h"
#include "kernel/handle_table.h"
#include "kernel/resource_access.h"
#include "user/cursor.h"
#include "user/input.h"
#include "user/window.h"

#include <cstring>
#include <map>
#include <string>
#include <string_view>

namespace w16::user {

namespace {

// '.' shows what is under it, 'X' black, 'O' white, '~' inverts; missing rows and
// columns show what is under them.
struct Picture {
  // The number LoadCursor looks for when it is called without an instance.
  uint16_t id;
  // Column and row of the hot spot, counted from the picture's top left corner.
  int hot_x, hot_y;
  // Rows not given are null, and from_picture stops at the first null, so an empty row in the
  // middle of a picture must be written as ".".
  const char* rows[32];
};

// The place of an entry here is also its slot in Cursors::standard.
constexpr Picture kPictures[] = {
    {32512, 0, 0, {"X", "XX", "XOX", "XOOX", "XOOOX", "XOOOOX", "XOOOOOX", "XOOOOOOX",
                   "XOOOOOOOX", "XOOOOOOOOX", "XOOOOOXXXXX", "XOOXOOX", "XOX.XOOX", "XX..XOOX",
                   "X....XOOX", ".....XOOX", "......XOOX", "......XOOX", ".......XX"}},
    {32513, 4, 8, {"XXX.XXX", "...X...", "...X...", "...X...", "...X...", "...X...", "...X...",
                   "...X...", "...X...", "...X...", "...X...", "...X...", "...X...", "...X...",
                   "...X...", "...X...", "XXX.XXX"}},
    {32514, 7, 10, {"XXXXXXXXXXXXXXX", "XOOOOOOOOOOOOOX", "XXXXXXXXXXXXXXX", ".XOOOOOOOOOOOX.",
                    ".XOOXOXOXOXOOX.", ".XOOOXOXOXOOOX.", "..XOOOXOXOOOX..", "...XOOOXOOOX...",
                    "....XOOXOOX....", ".....XOXOX.....", ".....XOXOX.....", "....XOOOOOX....",
                    "...XOOOXOOOX...", "..XOOOOOOOOOX..", ".XOOOOXOXOOOOX.", ".XOOOXOXOXOOOX.",
                    ".XOOXOXOXOXOOX.", "XXXXXXXXXXXXXXX", "XOOOOOOOOOOOOOX", "XXXXXXXXXXXXXXX"}},
    {32515, 7, 7, {".......X", ".......X", ".......X", ".......X", ".......X", ".......X",
                   ".......X", "XXXXXXXXXXXXXXX", ".......X", ".......X", ".......X", ".......X",
                   ".......X", ".......X", ".......X"}},
    {32516, 5, 0, {".....X", "....XOX", "...XOOOX", "..XOOOOOX", ".XOOOOOOOX", "XXXXOOOXXXX",
                   "...XOOOX", "...XOOOX", "...XOOOX", "...XOOOX", "...XOOOX", "...XOOOX",
                   "...XXXXX"}},
    {32640, 8, 8, {"........X", ".......XOX", "......XOOOX", ".....XOOOOOX", "....XXXXOXXXX",
                   "...XX...XOX...XX", "..XOX...XOX...XOX", ".XOOXXXXXOXXXXXOOX",
                   "XOOOOOOOOOOOOOOOOOX", ".XOOXXXXXOXXXXXOOX", "..XOX...XOX...XOX",
                   "...XX...XOX...XX", "....XXXXOXXXX", ".....XOOOOOX", "......XOOOX", ".......XOX",
                   "........X"}},
    {32641, 7, 7, {"XXXXXXXXXXXXXXX", "XOOOOOOOOOOOOOX", "XOXXXXXXXXXXXOX", "XOX.........XOX",
                   "XOX.........XOX", "XOX.........XOX", "XOX.........XOX", "XOX.........XOX",
                   "XOX.........XOX", "XOX.........XOX", "XOX.........XOX", "XOX.........XOX",
                   "XOXXXXXXXXXXXOX", "XOOOOOOOOOOOOOX", "XXXXXXXXXXXXXXX"}},
    {32642, 7, 7, {"XXXXXXX", "XOOOOX", "XOOOX", "XOOOOX", "XOXOOOX", "XX.XOOOX", "X...XOOOX",
                   ".....XOOOX...X", "......XOOOX.XX", ".......XOOOXOX", "........XOOOOX",
                   ".........XOOOX", "........XOOOOX", ".......XXXXXXX"}},
    {32643, 7, 7, {".......XXXXXXX", "........XOOOOX", ".........XOOOX", "........XOOOOX",
                   ".......XOOOXOX", "......XOOOX.XX", ".....XOOOX...X", "X...XOOOX",
                   "XX.XOOOX", "XOXOOOX", "XOOOOX", "XOOOX", "XOOOOX", "XXXXXXX"}},
    {32644, 8, 4, {"...X.......X", "..XX.......XX", ".XOXXXXXXXXXOX", "XOOOOOOOOOOOOOX",
                   ".XOXXXXXXXXXOX", "..XX.......XX", "...X.......X"}},
    {32645, 4, 8, {"...X", "..XOX", ".XOOOX", "XXXOXXX", "..XOX", "..XOX", "..XOX", "..XOX",
                   "..XOX", "..XOX", "..XOX", "XXXOXXX", ".XOOOX", "..XOX", "...X"}},
    {32646, 8, 8, {"........X", ".......XOX", "......XOOOX", ".....XOOOOOX", "....XXXXOXXXX",
                   "...XX...XOX...XX", "..XOX...XOX...XOX", ".XOOXXXXXOXXXXXOOX",
                   "XOOOOOOOOOOOOOOOOOX", ".XOOXXXXXOXXXXXOOX", "..XOX...XOX...XOX",
                   "...XX...XOX...XX", "....XXXXOXXXX", ".....XOOOOOX", "......XOOOX", ".......XOX",
                   "........X"}},
};

// Turns the letters into two masks. The screen is ANDed with the first and XORed with the second:
// 0 and 0 give black, 0 and 1 white, 1 and 0 leave the screen, 1 and 1 invert it.
CursorImage from_picture(const Picture& p) {
  CursorImage c;
  c.hot_x = p.hot_x;
  c.hot_y = p.hot_y;
  // All ones, with the XOR mask zero from its initialiser, makes every pixel show the screen until
  // a letter changes it.
  memset(c.and_mask, 0xFF, sizeof c.and_mask);
  for (int y = 0; y < 32 && p.rows[y]; ++y) {
    std::string_view row = p.rows[y];
    for (int x = 0; x < 32 && x < int(row.size()); ++x) {
      bool a = true, xr = false;
      switch (row[x]) {
        case 'X': a = false; xr = false; break;
        case 'O': a = false; xr = true; break;
        case '~': a = true; xr = true; break;
        // This continues the loop over x, so the pixel keeps its see-through start.
        default: continue;
      }
      // The leftmost pixel of a byte is its top bit. For x = 10, y = 2 the bit is 0x80 >> 2 = 0x20
      // in byte 2 * 4 + 1 = 9.
      uint8_t bit = uint8_t(0x80 >> (x & 7));
      int at = y * 4 + x / 8;
      if (!a) c.and_mask[at] &= uint8_t(~bit);
      if (xr) c.xor_mask[at] |= bit;
    }
  }
  return c;
}

// An RT_CURSOR resource: the hot spot (two words), then the picture in the icon form.
// Pixels where the screen shows through stay so (or invert when the picture has colour
// there); the others are black or white by their brightness. Only 32x32 is used.
bool from_resource(std::span<const uint8_t> bytes, CursorImage& c) {
  // Also turns away an empty span before the hot spot bytes are read.
  if (bytes.size() <= 4) return false;
  gdi::IconPicture pic;
  if (!gdi::decode_icon_picture(bytes.subspan(4), pic)) return false;
  // The loop below indexes both arrays by y * width + x, so each must hold a value for every
  // pixel. The caller's image is not touched until these checks have passed.
  if (pic.width <= 0 || pic.height <= 0 ||
      pic.xor_pixels.size() < size_t(pic.width) * size_t(pic.height) ||
      pic.and_mask.size() < size_t(pic.width) * size_t(pic.height))
    return false;
  // Each word is stored low byte first. Clamping keeps the hot spot inside the 32x32 picture: 40
  // becomes 31.
  c.hot_x = std::clamp(bytes[0] | bytes[1] << 8, 0, 31);
  c.hot_y = std::clamp(bytes[2] | bytes[3] << 8, 0, 31);
  memset(c.and_mask, 0xFF, sizeof c.and_mask);
  memset(c.xor_mask, 0, sizeof c.xor_mask);
  // A smaller picture leaves the rest see-through; a larger one is cut at the right and bottom.
  for (int y = 0; y < 32 && y < pic.height; ++y)
    for (int x = 0; x < 32 && x < pic.width; ++x) {
      size_t i = size_t(y) * size_t(pic.width) + size_t(x);
      uint32_t px = pic.xor_pixels[i];
      // The sum of the three colour bytes, 0 to 765.
      int bright = int((px >> 16) & 0xFF) + int((px >> 8) & 0xFF) + int(px & 0xFF);
      uint8_t bit = uint8_t(0x80 >> (x & 7));
      int at = y * 4 + x / 8;
      if (!pic.and_mask[i]) c.and_mask[at] &= uint8_t(~bit);
      // Half brightness is the border: grey 128 sums to 384 and turns white, grey 127 sums to 381
      // and stays black. Under a set mask bit, any colour but black inverts.
      if (pic.and_mask[i] ? (px & 0xFFFFFF) != 0 : bright >= 3 * 128) c.xor_mask[at] |= bit;
    }
  return true;
}

struct Cursors {
  // Holds the images of standard, loaded and created cursors alike; the other members only keep
  // handles into it.
  HandleTable<CursorImage> table;
  // Keyed by instance and name, so that loading a resource again gives the same handle.
  std::map<std::pair<HINSTANCE, std::string>, HCURSOR> loaded;
  // 0 until LoadCursor is first asked for that picture.
  HCURSOR standard[sizeof kPictures / sizeof kPictures[0]] = {};
  HCURSOR current = 0;
  int show_count = 0;
};

Cursors& cursors() {
  static Cursors c;
  return c;
}

// The call passes nothing along, so the new state must be stored before it. Before the host has
// started there is nobody to tell, and the state is simply kept.
void changed() {
  if (host::started()) host::backend().cursor_changed();
}

}  // namespace

const CursorImage* cursor_image(HCURSOR cursor) { return cursors().table.get(cursor); }
HCURSOR current_cursor() { return cursors().current; }
int cursor_show_count() { return cursors().show_count; }

}  // namespace w16::user

using namespace w16::user;

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  if (!name) return 0;
  Cursors& c = cursors();
  if (instance) {
    // Numbers and names share one map: resource 12 becomes "#12". A name is copied, so the key
    // does not depend on the caller's buffer.
    std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(uintptr_t(name)) : name;
    auto it = c.loaded.find({instance, key});
    // A remembered handle is used only while the table still has it; otherwise the resource is
    // read again.
    if (it != c.loaded.end() && c.table.contains(it->second)) return it->second;
    CursorImage img;
    // A failure is not remembered, so a later call tries again.
    if (!from_resource(w16::find_resource_bytes(instance, RT_CURSOR, name), img)) return 0;
    HCURSOR h = c.table.add(img);
    c.loaded[{instance, key}] = h;
    return h;
  }
  // Without an instance there are only the numbered standard cursors.
  if (!IS_INTRESOURCE(name)) return 0;
  uint16_t id = uint16_t(uintptr_t(name));
  for (size_t i = 0; i < sizeof kPictures / sizeof kPictures[0]; ++i) {
    if (kPictures[i].id != id) continue;
    if (!c.standard[i]) c.standard[i] = c.table.add(from_picture(kPictures[i]));
    return c.standard[i];
  }
  return 0;
}

HCURSOR CreateCursor(HINSTANCE, int hotX, int hotY, int width, int height, const void* andBits,
                     const void* xorBits) {
  // No scaling is done: any size other than 32x32 fails with 0.
  if (width != 32 || height != 32 || !andBits || !xorBits) return 0;
  CursorImage img;
  img.hot_x = std::clamp(hotX, 0, 31);
  img.hot_y = std::clamp(hotY, 0, 31);
  // Copies 128 bytes, 32 rows of 4, from each pointer, so the caller's buffers must be at least
  // that long.
  memcpy(img.and_mask, andBits, sizeof img.and_mask);
  memcpy(img.xor_mask, xorBits, sizeof img.xor_mask);
  return cursors().table.add(img);
}

// Removes only cursors made by CreateCursor. The handles LoadCursor shares out are reported as
// destroyed but kept, since other callers may hold the same ones.
BOOL DestroyCursor(HCURSOR cursor) {
  Cursors& c = cursors();
  for (HCURSOR s : c.standard)
    if (s && s == cursor) return TRUE;  // the standard cursors stay
  for (auto& [key, h] : c.loaded)
    if (h == cursor) return TRUE;  // so do those loaded from resources, as in Windows
  // Done before the removal, so that current never names an entry the table has dropped.
  if (c.current == cursor) c.current = 0;
  return c.table.remove(cursor);
}

// Returns the cursor that was set before. An unknown handle changes nothing, while 0 is accepted
// and leaves no cursor set.
HCURSOR SetCursor(HCURSOR cursor) {
  Cursors& c = cursors();
  HCURSOR old = c.current;
  if (cursor && !c.table.contains(cursor)) return old;
  // Setting the same cursor again, as happens while the mouse moves inside a window, does not
  // bother the host.
  if (cursor != old) {
    c.current = cursor;
    changed();
  }
  return old;
}

HCURSOR GetCursor(void) { return cursors().current; }

// Calls add up: after two hides it takes two shows to get back to the same count. The new count is
// returned.
int ShowCursor(BOOL show) {
  Cursors& c = cursors();
  c.show_count += show ? 1 : -1;
  changed();
  return c.show_count;
}

void SetCursorPos(int x, int y) {
  set_cursor_pos(x, y);
  // The event carries the position as stored, read back after the move, so input and cursor_pos()
  // agree.
  POINT p = cursor_pos();
  RawInput in;
  in.kind = RawInput::Mouse;
  in.x = p.x;
  in.y = p.y;
  push_input(in);
}

void ClipCursor(LPCRECT) {}

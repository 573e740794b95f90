#include "user/dialog_template.h"

#include <w16/byte_io.h>

namespace w16::user {

namespace {

// A name field: a NUL-terminated text, or 0xFF and a number.
void read_name(ByteReader& r, std::string& text, WORD& id, bool& is_id) {
  is_id = r.ok && r.left() > 0 && r.bytes[r.at] == 0xFF;
  if (is_id) {
    r.skip(1);
    id = r.u16();
  } else {
    text = r.c_string();
  }
}

constexpr const char* kPredefined[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR",
                                       "COMBOBOX"};

}  // namespace

// A dialog template:
//   u32 style, u8 item count, i16 x, y, cx, cy, name menu, text class, text caption,
//   and with DS_SETFONT: u16 point size, text face;
// then per item:
//   i16 x, y, cx, cy, u16 id, u32 style, u8 class (0x80 + a predefined class, or the first
//   byte of a class name text), name text, u8 extra count, that many bytes of creation data.
bool parse_dialog_template(std::span<const uint8_t> bytes, DialogTemplate& out) {
  ByteReader r(bytes);
  out.style = r.u32();
  uint8_t count = r.u8();
  out.x = r.i16();
  out.y = r.i16();
  out.cx = r.i16();
  out.cy = r.i16();
  bool menu_is_id;
  read_name(r, out.menu, out.menu_id, menu_is_id);
  out.class_name = r.c_string();
  out.caption = r.c_string();
  if (r.ok && (out.style & DS_SETFONT)) {
    out.points = r.u16();
    out.face = r.c_string();
  }
  if (!r.ok) return false;
  out.items.clear();
  for (int i = 0; i < count; ++i) {
    DialogItemTemplate item;
    item.x = r.i16();
    item.y = r.i16();
    item.cx = r.i16();
    item.cy = r.i16();
    item.id = r.u16();
    item.style = r.u32();
    uint8_t cls = r.u8();
    if (!r.ok) return false;
    if (cls & 0x80) {
      if (cls - 0x80u >= std::size(kPredefined)) return false;
      item.class_name = kPredefined[cls - 0x80];
    } else {
      // A class name: its first byte is already read.
      std::string_view rest = r.c_string();
      item.class_name = cls == 0 ? std::string() : std::string(1, char(cls)).append(rest);
    }
    read_name(r, item.text, item.text_id, item.text_is_id);
    uint8_t extra = r.u8();
    // Extra creation data is skipped.
    r.skip(extra);
    if (!r.ok) return false;
    out.items.push_back(std::move(item));
  }
  return true;
}

void DialogTemplate::add_item(const char* cls, int id, DWORD item_style, int ix, int iy, int icx,
                              int icy, const char* text) {
  DialogItemTemplate i;
  i.class_name = cls;
  i.id = WORD(id);
  i.style = WS_CHILD | WS_VISIBLE | item_style;
  i.x = ix;
  i.y = iy;
  i.cx = icx;
  i.cy = icy;
  i.text = text;
  items.push_back(i);
}

}  // namespace w16::user

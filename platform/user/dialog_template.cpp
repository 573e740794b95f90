#include "user/dialog_template.h"

namespace w16::user {

namespace {

class Cursor {
 public:
  explicit Cursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool byte(uint8_t& v) {
    if (pos_ + 1 > bytes_.size()) return false;
    v = bytes_[pos_++];
    return true;
  }
  bool word(WORD& v) {
    if (pos_ + 2 > bytes_.size()) return false;
    v = WORD(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
  }
  bool sword(int& v) {
    WORD w;
    if (!word(w)) return false;
    v = int16_t(w);
    return true;
  }
  bool dword(DWORD& v) {
    WORD lo, hi;
    if (!word(lo) || !word(hi)) return false;
    v = DWORD(lo) | (DWORD(hi) << 16);
    return true;
  }
  bool string(std::string& s) {
    s.clear();
    while (pos_ < bytes_.size()) {
      char c = char(bytes_[pos_++]);
      if (!c) return true;
      s += c;
    }
    return false;
  }
  // A string, or 0xFF and a number.
  bool name(std::string& s, WORD& id, bool& is_id) {
    is_id = false;
    if (pos_ < bytes_.size() && bytes_[pos_] == 0xFF) {
      ++pos_;
      is_id = true;
      return word(id);
    }
    return string(s);
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

constexpr const char* kPredefined[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR",
                                       "COMBOBOX"};

}  // namespace

bool parse_dialog_template(std::span<const uint8_t> bytes, DialogTemplate& out) {
  Cursor c(bytes);
  uint8_t count;
  bool menu_is_id;
  if (!c.dword(out.style) || !c.byte(count) || !c.sword(out.x) || !c.sword(out.y) ||
      !c.sword(out.cx) || !c.sword(out.cy) || !c.name(out.menu, out.menu_id, menu_is_id) ||
      !c.string(out.class_name) || !c.string(out.caption))
    return false;
  if (out.style & DS_SETFONT) {
    if (!c.word(out.points) || !c.string(out.face)) return false;
  }
  out.items.clear();
  for (int i = 0; i < count; ++i) {
    DialogItemTemplate item;
    uint8_t cls, extra;
    if (!c.sword(item.x) || !c.sword(item.y) || !c.sword(item.cx) || !c.sword(item.cy) ||
        !c.word(item.id) || !c.dword(item.style) || !c.byte(cls))
      return false;
    if (cls & 0x80) {
      if (cls - 0x80u >= std::size(kPredefined)) return false;
      item.class_name = kPredefined[cls - 0x80];
    } else {
      // A class name: its first byte is already read.
      std::string rest;
      if (!c.string(rest)) return false;
      item.class_name = std::string(1, char(cls)) + rest;
      if (cls == 0) item.class_name.clear();
    }
    if (!c.name(item.text, item.text_id, item.text_is_id) || !c.byte(extra)) return false;
    // Extra creation data is skipped.
    for (int k = 0; k < extra; ++k) {
      uint8_t skip;
      if (!c.byte(skip)) return false;
    }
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

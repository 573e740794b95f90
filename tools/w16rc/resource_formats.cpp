/*
 * Lays out parsed menus, dialogs, accelerators and strings as resource bytes. The first three
 * append their fields to a byte buffer, so the order of the calls is the format itself, with no
 * padding between fields. Strings are first grouped by block, then written a block at a time.
 * Values are cut to the width of their field without a check, so ranges must be settled before
 * these calls.
 */
#include "resource_formats.h"

namespace w16rc {
namespace {

struct Bytes {
  std::vector<uint8_t> v;
  void u8(uint32_t x) { v.push_back(uint8_t(x)); }
  void u16(uint32_t x) { u8(x), u8(x >> 8); }
  void u32(uint32_t x) { u16(x), u16(x >> 16); }
  void sz(const std::string& s) {
    v.insert(v.end(), s.begin(), s.end());
    u8(0);
  }
  void name_or_id(const NameOrId& n) {
    if (n.is_id) {
      u8(0xFF);
      u16(n.id);
    } else {
      sz(n.name);
    }
  }
};

// A popup's items follow its text directly, and only kMfEnd shows where a level stops, so each
// level needs at least one item. A last popup without options gets 0x0010 | 0x0080 = 0x0090.
void menu_items(Bytes& out, const std::vector<MenuItem>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem& m = items[i];
    uint16_t flags = m.flags;
    if (i + 1 == items.size()) flags |= kMfEnd;
    if (m.popup) {
      out.u16(flags | kMfPopup);
      out.sz(m.text);
      menu_items(out, m.items);
    } else {
      out.u16(flags);
      out.u16(m.id);
      out.sz(m.text);
    }
  }
}

}  // namespace

std::vector<uint8_t> menu_template(const std::vector<MenuItem>& bar) {
  Bytes out;
  out.u16(0);
  out.u16(0);
  menu_items(out, bar);
  return out.v;
}

std::vector<uint8_t> dialog_template(const Dialog& d) {
  Bytes out;
  out.u32(d.style);
  out.u8(uint32_t(d.items.size()));
  out.u16(uint16_t(d.x)), out.u16(uint16_t(d.y)), out.u16(uint16_t(d.cx)), out.u16(uint16_t(d.cy));
  out.name_or_id(d.menu);
  out.sz(d.class_name);
  out.sz(d.caption);
  // The style bit alone decides whether these fields are present; without it, point_size and face
  // are dropped.
  if (d.style & kDsSetFont) {
    out.u16(d.point_size);
    out.sz(d.face);
  }
  for (const DialogItem& it : d.items) {
    out.u16(uint16_t(it.x)), out.u16(uint16_t(it.y)), out.u16(uint16_t(it.cx)), out.u16(uint16_t(it.cy));
    out.u16(it.id);
    out.u32(it.style);
    if (it.class_byte) out.u8(it.class_byte);
    else out.sz(it.class_name);
    out.name_or_id(it.text);
    out.u8(0);
  }
  return out.v;
}

std::vector<uint8_t> accelerator_table(const std::vector<Accelerator>& entries) {
  Bytes out;
  for (size_t i = 0; i < entries.size(); ++i) {
    out.u8(entries[i].flags | (i + 1 == entries.size() ? kFEnd : 0));
    out.u16(entries[i].key);
    out.u16(entries[i].id);
  }
  return out.v;
}

std::map<uint16_t, std::vector<uint8_t>> string_blocks(const std::map<uint16_t, std::string>& strings) {
  std::map<uint16_t, std::map<int, const std::string*>> by_block;
  // String 17 goes to block 2, place 1, and 65535 to block 4096, place 15. The pointers refer into
  // the caller's map, which stays unchanged here.
  for (const auto& [id, text] : strings) by_block[uint16_t(id / 16 + 1)][id % 16] = &text;
  std::map<uint16_t, std::vector<uint8_t>> out;
  for (const auto& [block, members] : by_block) {
    std::vector<uint8_t>& bytes = out[block];
    for (int place = 0; place < 16; ++place) {
      auto it = members.find(place);
      const std::string* s = it == members.end() ? nullptr : it->second;
      // The length is one byte, so a string may have at most 255 characters. An empty string and
      // an absent one both give 0.
      bytes.push_back(s ? uint8_t(s->size()) : 0);
      if (s) bytes.insert(bytes.end(), s->begin(), s->end());
    }
  }
  return out;
}

}  // namespace w16rc

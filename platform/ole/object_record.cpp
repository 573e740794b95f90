/*
 * Turns a linked, embedded or static object into the bytes of a container's stream and back.
 * encode_record writes an eight-byte head (version, then length) and the fields after it. A reader
 * passes the head to record_length to learn how much more to read, then gives that remainder to
 * decode_record. Names and byte runs are each stored as a u32 count and that many bytes. The two
 * directions must change together, field for field, or stored records no longer read back.
 */
#include "ole/object_record.h"

#include <w16/byte_io.h>

#include <cstring>

namespace w16::ole {

namespace {

bool valid_name(std::string_view s) {
  return s.size() <= kOleMaxName && std::memchr(s.data(), 0, s.size()) == nullptr;
}

void put_bytes(ByteWriter& w, std::span<const uint8_t> b) {
  w.u32(uint32_t(b.size()));
  w.raw(b.data(), b.size());
}

void put_name(ByteWriter& w, std::string_view s) {
  w.u32(uint32_t(s.size()));
  w.text(s);
}

std::span<const uint8_t> get_bytes(ByteReader& r) {
  uint32_t n = r.u32();
  // The count is checked before it is used: 500 announced with 20 bytes left marks the reader as
  // failed, and the caller's later test of r.ok refuses the record.
  if (n > r.left()) {
    r.ok = false;
    return {};
  }
  return r.span(n);
}

std::optional<std::string> get_name(ByteReader& r) {
  uint32_t n = r.u32();
  if (!r.ok || n > kOleMaxName || n > r.left()) return std::nullopt;
  std::string_view s = r.text(n);
  if (!valid_name(s)) return std::nullopt;
  return std::string(s);
}

}  // namespace

std::vector<uint8_t> encode_record(const ObjectRecord& o) {
  for (const std::string* s : {&o.class_name, &o.document, &o.item, &o.render_format_name})
    if (!valid_name(*s)) return {};
  ByteWriter w;
  w.u32(kOleStreamVersion);
  // Holds the place of the length at offsets 4 to 7, which is known only once the fields are
  // written.
  w.u32(0);
  w.u32(o.type);
  put_name(w, o.class_name);
  put_name(w, o.document);
  put_name(w, o.item);
  put_bytes(w, o.native);
  w.u32(o.render);
  w.u32(o.render_format);
  put_name(w, o.render_format_name);
  w.u32(o.has_picture ? 1 : 0);
  if (o.has_picture) {
    w.i32(o.mapping_mode);
    w.i32(o.x_ext);
    w.i32(o.y_ext);
    put_bytes(w, o.picture);
  }
  size_t length = w.bytes.size() - kRecordHead;
  if (length > kOleStreamCap) return {};
  // Low byte first: a length of 300 (0x12C) is stored as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) w.bytes[4 + i] = uint8_t(length >> (8 * i));
  return std::move(w.bytes);
}

std::optional<uint32_t> record_length(std::span<const uint8_t> head) {
  ByteReader r{head};
  uint32_t version = r.u32();
  uint32_t length = r.u32();
  if (!r.ok || version != kOleStreamVersion || length > kOleStreamCap) return std::nullopt;
  return length;
}

std::optional<ObjectRecord> decode_record(std::span<const uint8_t> fields) {
  ByteReader r{fields};
  ObjectRecord o;
  o.type = r.u32();
  if (o.type != OT_LINK && o.type != OT_EMBEDDED && o.type != OT_STATIC) return std::nullopt;
  // Declarators are initialised from left to right, so the names are read in the order
  // encode_record wrote them.
  std::optional<std::string> cls = get_name(r), doc = get_name(r), item = get_name(r);
  if (!cls || !doc || !item) return std::nullopt;
  o.class_name = *cls;
  o.document = *doc;
  o.item = *item;
  std::span<const uint8_t> native = get_bytes(r);
  o.native.assign(native.begin(), native.end());
  o.render = r.u32();
  o.render_format = r.u32();
  if (!r.ok || o.render > olerender_format || o.render_format > 0xFFFF) return std::nullopt;
  std::optional<std::string> fmt = get_name(r);
  if (!fmt) return std::nullopt;
  o.render_format_name = *fmt;
  uint32_t picture = r.u32();
  // A flag other than 0 or 1 is refused because encoding it again would give different bytes.
  if (!r.ok || picture > 1) return std::nullopt;
  o.has_picture = picture == 1;
  if (o.has_picture) {
    o.mapping_mode = r.i32();
    o.x_ext = r.i32();
    o.y_ext = r.i32();
    std::span<const uint8_t> bits = get_bytes(r);
    o.picture.assign(bits.begin(), bits.end());
  }
  if (!r.ok || r.left() != 0) return std::nullopt;
  return o;
}

}  // namespace w16::ole

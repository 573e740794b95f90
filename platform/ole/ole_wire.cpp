/*
 * Encodes a message as a frame with its length in front, and decodes a frame's body back into a
 * message. encode_wire returns the whole frame, while decode_wire expects the body with the four
 * length bytes already taken off. Both hold to the same limits on names, data blocks and bytes.
 * Failure is an empty vector on one side and no value on the other, so a partly read message never
 * reaches a caller.
 */
#include "ole/ole_wire.h"

#include <w16/byte_io.h>

#include <cstring>

namespace w16::ole {

namespace {

constexpr size_t kMaxNames = 3;
constexpr size_t kMaxData = 16;

bool valid_name(std::string_view s) {
  return s.size() <= kOleMaxName && std::memchr(s.data(), 0, s.size()) == nullptr;
}

// The op numbers have gaps: 1 to 9, 32 and 64 are known, so 10 is refused. A new op has to be
// admitted here before decode_wire lets it in.
bool valid_op(uint8_t op) {
  return (op >= uint8_t(WireOp::open_document) && op <= uint8_t(WireOp::release_object)) ||
         op == uint8_t(WireOp::clipboard_fetch) || op == uint8_t(WireOp::notify);
}

bool valid_kind(uint8_t kind) {
  return kind >= uint8_t(WireKind::request) && kind <= uint8_t(WireKind::notice);
}

}  // namespace

std::vector<uint8_t> encode_wire(const WireMessage& m) {
  if (m.names.size() > kMaxNames || m.data.size() > kMaxData) return {};
  ByteWriter w;
  w.u32(0);  // the length, patched below
  w.u8(uint8_t(m.kind));
  w.u32(m.call);
  w.u8(uint8_t(m.op));
  w.u32(m.target);
  for (int32_t n : m.numbers) w.i32(n);
  w.u8(uint8_t(m.names.size()));
  for (const std::string& s : m.names) {
    if (!valid_name(s)) return {};
    w.u16(uint16_t(s.size()));
    w.text(s);
  }
  w.u8(uint8_t(m.data.size()));
  for (const WireData& d : m.data) {
    if (!valid_name(d.name) || d.bytes.size() > kMaxWireData) return {};
    w.u16(d.format);
    w.u16(uint16_t(d.name.size()));
    w.text(d.name);
    w.u8(d.picture ? 1 : 0);
    if (d.picture) {
      w.i16(d.mapping_mode);
      w.i16(d.x_ext);
      w.i16(d.y_ext);
    }
    w.u32(uint32_t(d.bytes.size()));
    w.raw(d.bytes.data(), d.bytes.size());
  }
  // The length does not count its own four bytes: a message without names or data makes a frame of
  // 32 bytes and announces 28.
  size_t body = w.bytes.size() - 4;
  if (body > kMaxWireBody) return {};
  w.bytes[0] = uint8_t(body);
  w.bytes[1] = uint8_t(body >> 8);
  w.bytes[2] = uint8_t(body >> 16);
  w.bytes[3] = uint8_t(body >> 24);
  return std::move(w.bytes);
}

std::optional<WireMessage> decode_wire(std::span<const uint8_t> body) {
  ByteReader r{body};
  WireMessage m;
  uint8_t kind = r.u8();
  m.call = r.u32();
  uint8_t op = r.u8();
  m.target = r.u32();
  for (int32_t& n : m.numbers) n = r.i32();
  // Kind and op are checked as raw bytes before the casts, so the enums hold only values they
  // define.
  if (!r.ok || !valid_kind(kind) || !valid_op(op)) return std::nullopt;
  m.kind = WireKind(kind);
  m.op = WireOp(op);
  size_t names = r.u8();
  if (names > kMaxNames) return std::nullopt;
  for (size_t i = 0; i < names && r.ok; ++i) {
    // The length is read first, then the text; the view points into the body, and the message
    // keeps its own copy.
    std::string_view s = r.text(r.u16());
    if (!r.ok || !valid_name(s)) return std::nullopt;
    m.names.emplace_back(s);
  }
  size_t blocks = r.u8();
  if (!r.ok || blocks > kMaxData) return std::nullopt;
  for (size_t i = 0; i < blocks; ++i) {
    WireData d;
    d.format = r.u16();
    std::string_view name = r.text(r.u16());
    if (!r.ok || !valid_name(name)) return std::nullopt;
    d.name = name;
    uint8_t picture = r.u8();
    if (picture > 1) return std::nullopt;
    d.picture = picture == 1;
    if (d.picture) {
      d.mapping_mode = r.i16();
      d.x_ext = r.i16();
      d.y_ext = r.i16();
    }
    uint32_t n = r.u32();
    // The size is tested against the limit and against what is left before bytes are taken, so a
    // block announcing 1000 bytes with 10 left ends the decoding.
    if (!r.ok || n > kMaxWireData || n > r.left()) return std::nullopt;
    std::span<const uint8_t> bytes = r.span(n);
    d.bytes.assign(bytes.begin(), bytes.end());
    m.data.push_back(std::move(d));
  }
  // Bytes left over mean the sender laid out the body differently, so the whole message is
  // refused.
  if (!r.ok || r.left() != 0) return std::nullopt;
  return m;
}

}  // namespace w16::ole

// The messages OLECLI and OLESVR exchange over a conversation (ole/conversation.h).
//
//   frame    u32 length of the body (1 .. kMaxWireBody), then the body
//   body     u8  kind            1 request, 2 reply, 3 notice (no reply is sent)
//            u32 call            the request's number; a reply carries its request's
//            u8  op              WireOp
//            u32 target          the peer's document or object number (0: none)
//            4 × i32 numbers     by op: a status, a format, a verb, a rectangle...
//            u8  n (<= 3), n ×   u16 length, bytes    names: class, document, item
//            u8  n (<= 16), n ×  a data block:
//                u16 standard format (0 when named), u16 length, bytes of the format's name,
//                u8 picture flag; when 1: i16 mapping mode, i16 x extent, i16 y extent,
//                u32 length (<= kMaxWireData), the bytes (a metafile picture's bits)
//
// A name holds no NUL and is at most kOleMaxName bytes; a named format carries its name
// because the two processes number registered formats each in their own way. A body must
// be used up exactly; anything else is refused.
#pragma once

#include <w16/ole.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#pragma GCC visibility push(default)

namespace w16::ole {

constexpr uint32_t kMaxWireData = 32u * 1024 * 1024;
constexpr uint32_t kMaxWireBody = 128u * 1024 * 1024;

enum class WireKind : uint8_t { request = 1, reply = 2, notice = 3 };

// Container to server, then server to container.
enum class WireOp : uint8_t {
  open_document = 1,   // names class, document, template; numbers[0] OpenHow; reply target = document
  get_object = 2,      // target document, names item; reply target = object
  get_data = 3,        // target object, data[0] names the format (no bytes); reply data
  set_data = 4,        // target object, data[0]
  do_verb = 5,         // target object, numbers verb, show, take focus
  set_host_names = 6,  // target document, names client, document
  set_dimensions = 7,  // target document, numbers left, top, right, bottom
  close_document = 8,  // target document
  release_object = 9,  // (notice) target object: the container lets go
  clipboard_fetch = 32,  // the session clipboard's holder answers with every block it has
  notify = 64,         // (notice) target the container's object, numbers[0] notification,
                       // names new document on OLE_RENAMED, data the object's new data
};

enum class OpenHow : int32_t { create = 0, create_from_template = 1, edit = 2, open = 3 };

struct WireData {
  uint16_t format = 0;      // a standard format, or 0 when `name` names it
  std::string name;
  bool picture = false;     // bytes are a metafile's bits, with these:
  int16_t mapping_mode = 0, x_ext = 0, y_ext = 0;
  std::vector<uint8_t> bytes;
};

struct WireMessage {
  WireKind kind = WireKind::request;
  uint32_t call = 0;
  WireOp op = WireOp::open_document;
  uint32_t target = 0;
  std::array<int32_t, 4> numbers{};
  std::vector<std::string> names;  // at most 3
  std::vector<WireData> data;      // at most 16
};

// The whole frame, length included; empty when a field is beyond its limit.
std::vector<uint8_t> encode_wire(const WireMessage& message);
// A body without its length.
std::optional<WireMessage> decode_wire(std::span<const uint8_t> body);

}  // namespace w16::ole

#pragma GCC visibility pop

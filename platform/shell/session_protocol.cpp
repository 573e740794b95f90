/*
 * Turns requests and replies into frames and back, and decides which messages may cross between
 * processes. Encoders build a body and put its length in front; decoders take the body alone and
 * refuse one that is short, too long or of an unknown kind. Programs add their own messages to two
 * process-wide lists, which crossing_of consults after its fixed cases; a message is in at most
 * one list.
 */
#include "shell/session_protocol.h"

#include <w16/byte_io.h>
#include <w16/winuser.h>

#include "shell/session.h"

#include <algorithm>
#include <vector>

namespace w16::session {

namespace {

constexpr uint8_t kHasClass = 1, kHasTitle = 2;
constexpr uint8_t kNumber = 0, kText = 1;
// Marks a reply, so its kind byte cannot be taken for a request: the reply to find (1) starts with
// 0x81.
constexpr uint8_t kReplyBit = 0x80;

// The length counts the body without itself: an is_window body of 3 bytes gives a frame of 7,
// starting 3, 0, 0, 0.
std::vector<uint8_t> framed(const ByteWriter& body) {
  ByteWriter frame;
  frame.u32(uint32_t(body.bytes.size()));
  frame.bytes.insert(frame.bytes.end(), body.bytes.begin(), body.bytes.end());
  return frame.bytes;
}

// The bounds must follow RequestKind, because the decoders cast a byte to it on the strength of
// this test.
bool valid_kind(uint8_t k) { return k >= 1 && k <= 7; }
constexpr uint8_t kFirstServed = 1, kLastServed = 2;

// The program's own messages whose lParam is a string.
std::vector<UINT>& string_messages() {
  // Made on first use, so a program may register messages while its own statics are still being
  // set up.
  static std::vector<UINT> messages;
  return messages;
}

bool is_string_message(UINT message) {
  const std::vector<UINT>& m = string_messages();
  return std::find(m.begin(), m.end(), message) != m.end();
}

// The program's own messages whose parameters are numbers.
std::vector<UINT>& number_messages() {
  static std::vector<UINT> messages;
  return messages;
}

bool is_number_message(UINT message) {
  const std::vector<UINT>& m = number_messages();
  return std::find(m.begin(), m.end(), message) != m.end();
}

}  // namespace

// Texts are measured before their lengths are cut to 16 bits, where 65536 would become 0. An empty
// result can only mean refusal, as a frame holds at least its length and kind.
std::vector<uint8_t> encode_request(const Request& q) {
  ByteWriter w;
  w.u8(uint8_t(q.kind));
  switch (q.kind) {
    case RequestKind::find:
      if (q.class_name.size() > kMaxText || q.title.size() > kMaxText) return {};
      w.u8((q.has_class ? kHasClass : 0) | (q.has_title ? kHasTitle : 0));
      w.u16(uint16_t(q.class_name.size()));
      w.text(q.class_name);
      w.u16(uint16_t(q.title.size()));
      w.text(q.title);
      break;
    case RequestKind::send:
    case RequestKind::post:
      w.u16(q.window);
      w.u16(q.message);
      w.u16(q.wparam);
      if (q.lparam_is_text) {
        if (q.text.size() > kMaxText) return {};
        w.u8(kText);
        w.u16(uint16_t(q.text.size()));
        w.text(q.text);
      } else {
        w.u8(kNumber);
        w.u32(uint32_t(q.lparam));
      }
      break;
    case RequestKind::is_window:
    case RequestKind::bring_to_top:
      w.u16(q.window);
      break;
    case RequestKind::serves:
      // Checked before the cast to a byte, which would turn 257 into 1.
      if (q.text.size() > kMaxText || q.wparam < kFirstServed || q.wparam > kLastServed) return {};
      w.u8(uint8_t(q.wparam));
      w.u16(uint16_t(q.text.size()));
      w.text(q.text);
      break;
    case RequestKind::converse:
      break;
  }
  return framed(w);
}

std::vector<uint8_t> encode_reply(const Reply& reply) {
  ByteWriter w;
  w.u8(uint8_t(reply.kind) | kReplyBit);
  w.u32(reply.value);
  return framed(w);
}

// Short input is not tested at each field: the reader answers zeros and stays not-ok, and the
// check at the end refuses the request. Nothing may act on the fields before that.
std::optional<Request> decode_request(std::span<const uint8_t> body) {
  ByteReader r{body};
  uint8_t kind = r.u8();
  if (!r.ok || !valid_kind(kind)) return std::nullopt;
  Request q;
  q.kind = RequestKind(kind);
  switch (q.kind) {
    case RequestKind::find: {
      uint8_t flags = r.u8();
      // Unknown flag bits are refused, not dropped, so that a decoded request encodes back to the
      // same bytes.
      if (flags & ~(kHasClass | kHasTitle)) return std::nullopt;
      q.has_class = flags & kHasClass;
      q.has_title = flags & kHasTitle;
      // The inner call reads the length first, then text takes that many bytes.
      q.class_name = r.text(r.u16());
      q.title = r.text(r.u16());
      break;
    }
    case RequestKind::send:
    case RequestKind::post: {
      q.window = r.u16();
      q.message = r.u16();
      q.wparam = r.u16();
      uint8_t lkind = r.u8();
      if (lkind == kText) {
        q.lparam_is_text = true;
        q.text = r.text(r.u16());
      } else if (lkind == kNumber) {
        // The cast restores the sign: -1 travels as 0xFFFFFFFF and comes back as -1.
        q.lparam = int32_t(r.u32());
      } else {
        return std::nullopt;
      }
      break;
    }
    case RequestKind::is_window:
    case RequestKind::bring_to_top:
      q.window = r.u16();
      break;
    case RequestKind::serves:
      q.wparam = r.u8();
      if (q.wparam < kFirstServed || q.wparam > kLastServed) return std::nullopt;
      q.text = r.text(r.u16());
      break;
    case RequestKind::converse:
      break;
  }
  // Bytes left over are refused as well as missing ones, so each body has one reading.
  if (!r.ok || r.left() != 0) return std::nullopt;
  return q;
}

std::optional<Reply> decode_reply(std::span<const uint8_t> body) {
  ByteReader r{body};
  uint8_t kind = r.u8();
  uint32_t value = r.u32();
  // 0x82 is a reply to send (2); 0x02 lacks the bit, and 0x80 and 0x88 leave 0 and 8, which are no
  // kinds.
  if (!r.ok || r.left() != 0 || !(kind & kReplyBit) || !valid_kind(kind & ~kReplyBit))
    return std::nullopt;
  return Reply{RequestKind(kind & ~kReplyBit), value};
}

// The answer depends on the message alone; the lParam is not looked at, so a text message with a
// null lParam is still text.
Crossing crossing_of(UINT message, LPARAM) {
  // Only messages whose parameters are known here cross; any other may carry a pointer
  // into the sender's memory, which means nothing (or harm) in the receiver.
  switch (message) {
    // lParam: a NUL-terminated string, or null (WM_WININICHANGE).
    case WM_SETTEXT:
    case WM_WININICHANGE:
    case WM_DEVMODECHANGE:
      return Crossing::text;
    // Parameters that are numbers, flags or window handles.
    case WM_NULL:
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
    case WM_ENDSESSION:
    case WM_ACTIVATEAPP:
    case WM_SHOWWINDOW:
    case WM_ENABLE:
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_FONTCHANGE:
    case WM_SYSCOLORCHANGE:
    case WM_TIMECHANGE:
    case WM_PALETTECHANGED:
      return Crossing::number;
    default:
      // Both the sending and the receiving process ask here, each with its own lists, so a
      // program's message crosses only when both have registered it.
      if (is_string_message(message)) return Crossing::text;
      return is_number_message(message) ? Crossing::number : Crossing::refused;
  }
}

}  // namespace w16::session

// Refuses numbers below WM_USER, which belong to the system, and a message already registered as
// text. Registering the same one again succeeds without a second entry.
BOOL w16_register_number_message(UINT msg) {
  if (msg < WM_USER || w16::session::is_string_message(msg)) return FALSE;
  if (!w16::session::is_number_message(msg)) w16::session::number_messages().push_back(msg);
  return TRUE;
}

// The sender reads the lParam of such a message as a pointer to a NUL-terminated string, so it
// must be one or null. The first registration holds: a number message cannot be turned into a
// string message.
BOOL w16_register_string_message(UINT msg) {
  if (msg < WM_USER || w16::session::is_number_message(msg)) return FALSE;
  if (!w16::session::is_string_message(msg)) w16::session::string_messages().push_back(msg);
  return TRUE;
}

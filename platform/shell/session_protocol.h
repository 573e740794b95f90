// The frames of the session socket. One request and its reply per connection.
//
//   frame    u32 length of the body (1 .. kMaxBody), then the body
//   request  u8 kind, then by kind:
//     find        u8 flags (1 class given, 2 title given), u16 n, n bytes class,
//                 u16 n, n bytes title
//     send, post  u16 window, u16 message, u16 wParam, u8 lParam kind, then
//                 u32 lParam (kind 0) or u16 n, n bytes of text (kind 1)
//     is window, bring to top   u16 window
//     serves      u8 what (1 an OLE class, 2 an OLE document), u16 n, n bytes of its name
//     converse    nothing: the connection stays open as an OLE conversation once answered
//   reply    u8 kind | 0x80, u32 value (a window, a result, a flag)
//
// A body must be used up exactly; anything else is refused.
#pragma once

#include <w16/wintypes.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#pragma GCC visibility push(default)

namespace w16::session {

constexpr uint32_t kMaxBody = 1 + 2 + 2 + 2 + 1 + 2 + 0xFFFF;
constexpr uint16_t kMaxText = 0xFFFF;

enum class RequestKind : uint8_t {
  find = 1, send = 2, post = 3, is_window = 4, bring_to_top = 5, serves = 6, converse = 7
};

struct Request {
  RequestKind kind = RequestKind::find;
  // find; serves: what (in `wparam`) and the name (in `text`)
  bool has_class = false, has_title = false;
  std::string class_name, title;
  // the others
  HWND window = 0;
  UINT message = 0;
  WPARAM wparam = 0;
  bool lparam_is_text = false;
  int32_t lparam = 0;
  std::string text;
};

struct Reply {
  RequestKind kind;
  uint32_t value;
};

// Whole frames, length included; empty when a text is too long for the frame.
std::vector<uint8_t> encode_request(const Request& request);
std::vector<uint8_t> encode_reply(const Reply& reply);
// Bodies, without the length.
std::optional<Request> decode_request(std::span<const uint8_t> body);
std::optional<Reply> decode_reply(std::span<const uint8_t> body);

// Which messages cross, and how: a string lParam (copied, at most kMaxText bytes), a
// 32-bit number, or not at all. Only an allow-list of messages whose parameters are
// known crosses; every other message is refused, whatever its lParam.
enum class Crossing { text, number, refused };
Crossing crossing_of(UINT message, LPARAM lParam = 0);

}  // namespace w16::session

#pragma GCC visibility pop

// The session socket's frames: what crosses, what is refused.
#include <gtest/gtest.h>

#include <w16/windows.h>

#include "shell/session.h"
#include "shell/session_protocol.h"

namespace {

using namespace w16::session;
using Bytes = std::vector<uint8_t>;

// A program's message whose lParam is a string, as a second start hands its command line over.
constexpr UINT kCommandLineMessage = WM_USER + 20;

// Strips the four bytes that precede the body, since the decoders take the body alone. The frame
// must have at least four bytes or the size would wrap, and it must outlive the span, which only
// points into it.
std::span<const uint8_t> body_of(const Bytes& frame) { return {frame.data() + 4, frame.size() - 4}; }

TEST(SessionProtocol, RequestsSurviveTheWire) {
  Request find;
  find.kind = RequestKind::find;
  find.has_class = true;
  find.class_name = "KvFrame";
  Request titled = find;
  titled.has_title = true;
  // The title holds 307 bytes, one of them above 0x7F, so its length needs more than one byte and
  // its characters must cross unchanged.
  titled.title = std::string("Sales \xE4 ", 7) + std::string(300, 'x');
  Request text;
  text.kind = RequestKind::send;
  text.window = 0x1234;
  text.message = kCommandLineMessage;
  text.wparam = 0xFFFF;
  text.lparam_is_text = true;
  text.text = "C:\\DATA\\SALES.KDF /P";
  Request number;
  number.kind = RequestKind::post;
  number.window = 40;
  number.message = WM_USER + 3;
  // A negative lParam checks that the sign survives the trip.
  number.lparam = -5;
  Request top;
  top.kind = RequestKind::bring_to_top;
  top.window = 77;

  // All fields are compared for every request, so those a kind does not use must come back at
  // their defaults.
  for (const Request& q : {find, titled, text, number, top}) {
    Bytes frame = encode_request(q);
    ASSERT_GT(frame.size(), 4u);
    std::optional<Request> back = decode_request(body_of(frame));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kind, q.kind);
    EXPECT_EQ(back->has_class, q.has_class);
    EXPECT_EQ(back->has_title, q.has_title);
    EXPECT_EQ(back->class_name, q.class_name);
    EXPECT_EQ(back->title, q.title);
    EXPECT_EQ(back->window, q.window);
    EXPECT_EQ(back->message, q.message);
    EXPECT_EQ(back->wparam, q.wparam);
    EXPECT_EQ(back->lparam_is_text, q.lparam_is_text);
    EXPECT_EQ(back->lparam, q.lparam);
    EXPECT_EQ(back->text, q.text);
  }
  Request too_long = text;
  // 70000 is more than the 65535 a two-byte text length can count. The encoder answers with an
  // empty frame instead of cutting the text short.
  too_long.text.assign(70000, 'a');
  EXPECT_TRUE(encode_request(too_long).empty());
}

TEST(SessionProtocol, MalformedBodiesAreRefused) {
  struct Case {
    const char* name;
    Bytes body;
  };
  // Numbers stand low byte first. After kind 2, the send bodies hold window 0x0020, message
  // 0x0414, a zero wParam and a byte for the lParam's kind: 0 for a four-byte number, 1 for text
  // with a two-byte length. So 7 is unknown there, a length of 9 overruns the single x, and the
  // final 5 is one byte too many.
  const Case cases[] = {
      {"empty", {}},
      {"unknown kind", {9}},
      {"reply kind in a request", {0x81, 0, 0, 0, 0}},
      {"find: unknown flag", {1, 4, 0, 0, 0, 0}},
      {"find: class longer than the body", {1, 1, 5, 0, 'a', 'b', 0, 0}},
      {"find: title length missing", {1, 1, 1, 0, 'a'}},
      {"send: cut short", {2, 1, 0, 0x14}},
      {"send: unknown lParam kind", {2, 0x20, 0, 0x14, 4, 0, 0, 7}},
      {"send: text longer than the body", {2, 0x20, 0, 0x14, 4, 0, 0, 1, 9, 0, 'x'}},
      {"send: bytes after the end", {2, 0x20, 0, 0x14, 4, 0, 0, 0, 1, 2, 3, 4, 5}},
      {"is window: no window", {4, 1}},
  };
  for (const Case& c : cases) EXPECT_FALSE(decode_request(c.body)) << c.name;
  // A reply is the request's kind with the high bit set, then exactly four bytes of value. These
  // three have a byte too few, the high bit missing, and a byte too many.
  EXPECT_FALSE(decode_reply(Bytes{0x82, 1, 0, 0}));
  EXPECT_FALSE(decode_reply(Bytes{0x02, 1, 0, 0, 0}));
  EXPECT_FALSE(decode_reply(Bytes{0x82, 1, 0, 0, 0, 0}));
  // The temporary frame lasts until the end of this statement, long enough for the span into it to
  // be decoded.
  std::optional<Reply> ok = decode_reply(body_of(encode_reply({RequestKind::send, 0xFFFFFFFE})));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->value, 0xFFFFFFFEu);
}

TEST(SessionProtocol, OnlyTextAndNumbersCross) {
  // The program's message must be named before the table runs, because an unnamed one is refused
  // whatever its lParam holds.
  ASSERT_TRUE(w16_register_string_message(kCommandLineMessage));
  // Its address supplies a real pointer value for one of the refused cases.
  int local = 0;
  struct Case {
    UINT message;
    LPARAM lParam;
    Crossing crossing;
  };
  const Case cases[] = {
      {kCommandLineMessage, LPARAM("C:\\X.KDF"), Crossing::text},
      {WM_SETTEXT, LPARAM("Title"), Crossing::text},
      {WM_WININICHANGE, LPARAM("intl"), Crossing::text},
      {WM_CLOSE, 0, Crossing::number},
      {WM_COMMAND, 0x10005, Crossing::number},
      // Messages whose parameters are not known here never cross, number or not: the
      // receiver could take any of them for a pointer.
      {WM_USER + 7, -1, Crossing::refused},
      {WM_USER + 7, 0x1000, Crossing::refused},
      {WM_USER + 7, reinterpret_cast<LPARAM>(&local), Crossing::refused},
      {1031, 0x1000, Crossing::refused},  // the frame's own messages take pointers
      {2032, 0x1000, Crossing::refused},
      {3024, 0x1000, Crossing::refused},
      {WM_GETTEXT, 0, Crossing::refused},
      {WM_GETMINMAXINFO, 0, Crossing::refused},
      {WM_DROPFILES, 0, Crossing::refused},
  };
  for (const Case& c : cases) EXPECT_EQ(crossing_of(c.message, c.lParam), c.crossing) << c.message;
}

TEST(SessionProtocol, AProgramNamesItsOwnNumberMessages) {
  constexpr UINT kServerState = WM_USER + 19;
  // Even a value as small as 5 is refused until the program says that the message carries a
  // number, since the value alone does not prove that it is no pointer.
  EXPECT_EQ(crossing_of(kServerState, 5), Crossing::refused);
  EXPECT_TRUE(w16_register_number_message(kServerState));
  EXPECT_EQ(crossing_of(kServerState, 5), Crossing::number);
  EXPECT_FALSE(w16_register_number_message(WM_PAINT)) << "the layer knows its own";
  EXPECT_FALSE(w16_register_string_message(kServerState)) << "a message is one or the other";
  // The same exclusion from the other side: a message named as a string cannot become a number
  // message.
  ASSERT_TRUE(w16_register_string_message(WM_USER + 21));
  EXPECT_FALSE(w16_register_number_message(WM_USER + 21));
}

TEST(SessionProtocol, AProgramNamesOnlyItsOwnMessagesAsStrings) {
  EXPECT_EQ(crossing_of(kCommandLineMessage + 1, LPARAM("x")), Crossing::refused);
  EXPECT_TRUE(w16_register_string_message(kCommandLineMessage + 1));
  EXPECT_TRUE(w16_register_string_message(kCommandLineMessage + 1));  // twice is once
  EXPECT_EQ(crossing_of(kCommandLineMessage + 1, LPARAM("x")), Crossing::text);
  // Naming covers one message only, so the next number up is still refused.
  EXPECT_EQ(crossing_of(kCommandLineMessage + 2, LPARAM("x")), Crossing::refused);
  // The layer's own messages keep what the layer knows of them.
  EXPECT_FALSE(w16_register_string_message(WM_GETTEXT));
  // The failed registration must leave the message as it was, still refused.
  EXPECT_EQ(crossing_of(WM_GETTEXT, 0), Crossing::refused);
}

TEST(SessionPeer, AnotherUserIsRefused) {
  struct Case {
    uid_t peer, own;
    bool trusted;
  };
  // Only equal user ids pass. User 0 gets no exception, either as the peer or as the session's own
  // user.
  const Case cases[] = {{1000, 1000, true}, {1001, 1000, false}, {0, 1000, false},
                        {1000, 0, false}, {getuid(), getuid(), true}, {getuid() + 1, getuid(), false}};
  for (const Case& c : cases) EXPECT_EQ(peer_is_trusted(c.peer, c.own), c.trusted) << c.peer;
}

}  // namespace

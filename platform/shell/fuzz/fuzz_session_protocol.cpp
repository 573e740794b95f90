// Fuzz target: bodies of the session socket's frames from a hostile peer. A request or
// reply either is refused or decodes to one that encodes back to the same body.
#include "shell/session_protocol.h"

#include <cstdlib>
#include <cstring>

using namespace w16::session;

namespace {

void check_same(const std::vector<uint8_t>& frame, const uint8_t* body, size_t size) {
  if (frame.size() != size + 4 || std::memcmp(frame.data() + 4, body, size) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> body(data, size);
  if (std::optional<Request> q = decode_request(body)) {
    // The decoder keeps what a body said; only a find's flags say more than its texts.
    check_same(encode_request(*q), data, size);
    crossing_of(q->message, q->lparam);
  }
  if (std::optional<Reply> r = decode_reply(body)) check_same(encode_reply(*r), data, size);
  return 0;
}

// Conversations over the session socket. Each one holds its descriptor, the bytes of a
// frame still arriving and the replies that came for calls still waiting; a call that waits
// serves everything else meanwhile through the session's serve_pending, which ends here in
// serve_conversations.
#include "ole/conversation.h"

#include <w16/kernel_text.h>

#include "shell/session.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace w16::ole {

namespace {

// How long a call waits for its reply. A server answering a container may itself wait for
// its user (a save prompt), so the limit is generous; a peer that goes ends the wait at once.
constexpr int kCallWaitMs = 120000;
constexpr int kPollSliceMs = 50;

using Clock = std::chrono::steady_clock;

struct Conversation {
  int fd = -1;
  bool alive = true;
  // Hung up here while calls on it still wait: their replies are still taken, nothing
  // else, and the conversation ends with the last of them.
  bool hung_up = false;
  int waiting_calls = 0;
  std::vector<uint8_t> inbox;                  // bytes not yet made into frames
  std::map<uint32_t, WireMessage> replies;     // by call number
  uint32_t next_call = 1;
  ~Conversation() {
    if (fd >= 0) {
      session::unwatch_conversation(fd);
      close(fd);
    }
  }
};

struct State {
  std::map<ConversationId, std::shared_ptr<Conversation>> conversations;
  ConversationId next_id = 1;
  Side server, client, clipboard;
  std::vector<std::pair<NameKind, std::string>> published;
};

State& state() {
  static State s;
  return s;
}

std::shared_ptr<Conversation> find(ConversationId id) {
  auto it = state().conversations.find(id);
  return it == state().conversations.end() ? nullptr : it->second;
}

ConversationId add(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0 || !session::watch_conversation(fd)) {
    close(fd);
    return 0;
  }
  auto c = std::make_shared<Conversation>();
  c->fd = fd;
  ConversationId id = state().next_id++;
  state().conversations[id] = c;
  return id;
}

// Takes the bytes that have arrived, without waiting; false when the peer closed or failed.
bool take_bytes(Conversation& c) {
  uint8_t chunk[65536];
  for (;;) {
    ssize_t n = recv(c.fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n > 0) {
      c.inbox.insert(c.inbox.end(), chunk, chunk + n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    return false;
  }
}

// The whole frames of the inbox, taken out of it; false when one is out of bounds.
bool take_frames(Conversation& c, std::vector<std::vector<uint8_t>>& bodies) {
  size_t at = 0;
  while (c.inbox.size() - at >= 4) {
    const uint8_t* p = c.inbox.data() + at;
    uint32_t n = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    if (n == 0 || n > kMaxWireBody) return false;
    if (c.inbox.size() - at - 4 < n) break;
    bodies.emplace_back(p + 4, p + 4 + n);
    at += 4 + size_t(n);
  }
  c.inbox.erase(c.inbox.begin(), c.inbox.begin() + at);
  return true;
}

// Writes a whole frame. While the peer's buffer is full, what it sends is taken in, so two
// sides writing large frames to each other at once never both wait.
bool write_frame(Conversation& c, const std::vector<uint8_t>& frame) {
  size_t at = 0;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kCallWaitMs);
  while (at < frame.size()) {
    ssize_t n = send(c.fd, frame.data() + at, frame.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      at += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (Clock::now() >= deadline) return false;
      pollfd p{c.fd, POLLOUT | POLLIN, 0};
      poll(&p, 1, kPollSliceMs);
      if ((p.revents & POLLIN) && !take_bytes(c)) return false;
      if (p.revents & (POLLERR | POLLHUP)) return false;
      continue;
    }
    return false;
  }
  return true;
}

void lose(ConversationId id) {
  std::shared_ptr<Conversation> c = find(id);
  if (!c) return;
  c->alive = false;
  state().conversations.erase(id);
  if (c->hung_up) return;  // this side had let it go already
  // Both sides hear of it: a process may be a container and a server at once.
  Side server = state().server, client = state().client;
  if (server.gone) server.gone(id);
  if (client.gone) client.gone(id);
}

Side& side_of(WireOp op) {
  if (uint8_t(op) >= uint8_t(WireOp::notify)) return state().client;
  if (uint8_t(op) >= uint8_t(WireOp::clipboard_fetch)) return state().clipboard;
  return state().server;
}

void dispatch(ConversationId id, WireMessage m) {
  if (m.kind == WireKind::reply) {
    if (std::shared_ptr<Conversation> c = find(id)) c->replies[m.call] = std::move(m);
    return;
  }
  if (std::shared_ptr<Conversation> c = find(id); c && c->hung_up) return;
  Side& side = side_of(m.op);
  if (m.kind == WireKind::notice) {
    if (side.notice) {
      auto notice = side.notice;  // a nested call may replace the side
      notice(id, m);
    }
    return;
  }
  WireMessage reply;
  if (side.answer) {
    auto answer = side.answer;
    reply = answer(id, m);
  } else {
    reply.numbers[0] = OLE_ERROR_PROTOCOL;
  }
  reply.kind = WireKind::reply;
  reply.call = m.call;
  reply.op = m.op;
  std::shared_ptr<Conversation> c = find(id);
  if (!c) return;
  std::vector<uint8_t> frame = encode_wire(reply);
  if (frame.empty()) {
    reply.data.clear();
    reply.names.clear();
    reply.numbers = {OLE_ERROR_MEMORY, 0, 0, 0};
    frame = encode_wire(reply);
  }
  if (!write_frame(*c, frame)) lose(id);
}

bool name_matches(const std::pair<NameKind, std::string>& p, NameKind kind, std::string_view name) {
  return p.first == kind && p.second.size() == name.size() &&
         lstrcmpi(p.second.c_str(), std::string(name).c_str()) == 0;
}

}  // namespace

void set_server_side(Side side) { state().server = std::move(side); }
void set_client_side(Side side) { state().client = std::move(side); }
void set_clipboard_side(Side side) { state().clipboard = std::move(side); }

void publish(NameKind kind, const std::string& name) {
  session::listen_fd();  // others can only ask once this process listens
  if (!publishes(uint8_t(kind), name)) state().published.emplace_back(kind, name);
}

void withdraw(NameKind kind, const std::string& name) {
  auto& p = state().published;
  p.erase(std::remove_if(p.begin(), p.end(), [&](auto& e) { return name_matches(e, kind, name); }),
          p.end());
}

bool publishes(uint8_t kind, std::string_view name) {
  for (auto& e : state().published)
    if (name_matches(e, NameKind(kind), name)) return true;
  return false;
}

ConversationId converse_with(NameKind kind, const std::string& name) {
  if (session::listen_fd() < 0) return 0;
  std::optional<std::string> path = session::find_ole_publisher(uint8_t(kind), name);
  if (!path) return 0;
  int fd = session::open_conversation(*path);
  return fd < 0 ? 0 : add(fd);
}

ConversationId adopt(int fd) { return add(fd); }

namespace {
// The session socket reaches the conversations only through these, filled as the layer
// loads: the socket itself knows nothing of OLE.
[[maybe_unused]] const bool g_hooked = (session::set_conversation_hooks({publishes, adopt, serve_conversations}), true);
}  // namespace

std::optional<WireMessage> call(ConversationId id, WireMessage request) {
  std::shared_ptr<Conversation> c = find(id);
  if (!c || c->hung_up) return std::nullopt;
  request.kind = WireKind::request;
  request.call = c->next_call++;
  std::vector<uint8_t> frame = encode_wire(request);
  if (frame.empty()) return std::nullopt;
  if (!write_frame(*c, frame)) {
    lose(id);
    return std::nullopt;
  }
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kCallWaitMs);
  ++c->waiting_calls;
  std::optional<WireMessage> reply;
  for (;;) {
    auto it = c->replies.find(request.call);
    if (it != c->replies.end()) {
      reply = std::move(it->second);
      c->replies.erase(it);
      break;
    }
    if (!c->alive || Clock::now() >= deadline) break;
    pollfd p{session::listen_fd(), POLLIN, 0};
    poll(&p, 1, kPollSliceMs);
    session::serve_pending();
  }
  // A notice handled meanwhile may have hung up (a close that arrives before the reply
  // to the call that caused it): the conversation ends once no call waits on it.
  if (--c->waiting_calls == 0 && c->hung_up) {
    auto at = state().conversations.find(id);
    if (at != state().conversations.end() && at->second == c) state().conversations.erase(at);
  }
  return reply;
}

bool notify(ConversationId id, WireMessage notice) {
  std::shared_ptr<Conversation> c = find(id);
  if (!c || c->hung_up) return false;
  notice.kind = WireKind::notice;
  notice.call = 0;
  std::vector<uint8_t> frame = encode_wire(notice);
  if (frame.empty()) return false;
  if (!write_frame(*c, frame)) {
    lose(id);
    return false;
  }
  return true;
}

bool alive(ConversationId id) {
  std::shared_ptr<Conversation> c = find(id);
  return c && !c->hung_up;
}

void hang_up(ConversationId id) {
  std::shared_ptr<Conversation> c = find(id);
  if (!c) return;
  if (c->waiting_calls > 0) {
    c->hung_up = true;
    return;
  }
  c->alive = false;
  state().conversations.erase(id);
}

void serve_conversations() {
  // Every frame that has arrived is taken out first: handling one runs the libraries'
  // code, which may call, wait and come back here.
  std::vector<std::pair<ConversationId, WireMessage>> arrived;
  std::vector<ConversationId> lost;
  std::vector<ConversationId> ids;
  for (auto& [id, c] : state().conversations) ids.push_back(id);
  for (ConversationId id : ids) {
    std::shared_ptr<Conversation> c = find(id);
    if (!c) continue;
    bool open = take_bytes(*c);
    std::vector<std::vector<uint8_t>> bodies;
    bool sound = take_frames(*c, bodies);
    for (auto& body : bodies) {
      std::optional<WireMessage> m = decode_wire(body);
      if (!m) {
        sound = false;
        break;
      }
      arrived.emplace_back(id, std::move(*m));
    }
    if (!open || !sound) lost.push_back(id);
  }
  // Replies first, so a waiting call sees its answer even when its peer went right after.
  for (auto& [id, m] : arrived)
    if (m.kind == WireKind::reply) dispatch(id, std::move(m));
  for (auto& [id, m] : arrived)
    if (m.kind != WireKind::reply && find(id)) dispatch(id, std::move(m));
  for (ConversationId id : lost) lose(id);
}

}  // namespace w16::ole

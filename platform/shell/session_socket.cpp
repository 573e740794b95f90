// The session socket: this process's listener, which answers other processes' requests
// from its window list, and the client side, which reaches theirs through proxies.
//
// Each process listens on a socket of its own in the session folder; a client connects,
// checks that the listener runs as the same user (the listener checks the client too),
// sends one request and reads one reply. While a client waits, it answers requests that
// arrive for its own windows, so two processes sending to each other never deadlock.
//
// The listener never waits for a peer: the descriptor the message loop polls is an epoll
// set of the listening socket and every connection whose request is still arriving, and
// each call of serve_pending takes only the bytes already there. A request must arrive
// whole within kFrameDeadlineMs of the connection, or it is dropped.
#include "shell/session.h"

#include <w16/kernel_text.h>
#include <w16/winuser.h>

#include "kernel/handle_table.h"
#include "shell/session_protocol.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <cstring>
#include <dirent.h>
#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace w16::session {

namespace {

// A frame must arrive whole within this long, and a request be answered within the
// other, before the connection is dropped.
constexpr int kFrameDeadlineMs = 2000;
constexpr int kReplyWaitMs = 60000;
// Connections whose request is still arriving; beyond this the oldest is dropped.
constexpr size_t kMaxPending = 16;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Fd& operator=(Fd&& o) noexcept {
    std::swap(fd_, o.fd_);
    return *this;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

bool make_address(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

bool peer_ok(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred &&
         peer_is_trusted(cred.uid, geteuid());
}

bool wait_for(int fd, short events, int ms) {
  if (ms <= 0) return false;
  pollfd p{fd, events, 0};
  int r;
  do r = poll(&p, 1, ms);
  while (r < 0 && errno == EINTR);
  return r > 0 && (p.revents & (events | POLLHUP));
}

using Clock = std::chrono::steady_clock;

int ms_until(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? int(left.count()) : 0;
}

bool write_all(int fd, const std::vector<uint8_t>& bytes) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kFrameDeadlineMs);
  size_t at = 0;
  while (at < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && wait_for(fd, POLLOUT, ms_until(deadline))) continue;
    if (n <= 0) return false;
    at += size_t(n);
  }
  return true;
}

// A frame being read: the length, then the body. Bytes are taken as they come.
struct FrameReader {
  std::vector<uint8_t> bytes;

  // The body's length once the head is in; 0 while it is not, or when it is out of
  // bounds (then bad() tells).
  uint32_t body_size() const {
    if (bytes.size() < 4) return 0;
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
  }
  bool bad() const { return bytes.size() >= 4 && (body_size() == 0 || body_size() > kMaxBody); }
  size_t wanted() const { return bytes.size() < 4 ? 4 - bytes.size() : 4 + body_size() - bytes.size(); }
  bool whole() const { return bytes.size() >= 4 && !bad() && wanted() == 0; }
  std::vector<uint8_t> body() const { return {bytes.begin() + 4, bytes.end()}; }

  // Takes what has arrived without waiting; false when the peer closed or failed.
  bool take(int fd) {
    while (!whole() && !bad()) {
      size_t at = bytes.size();
      size_t want = wanted();
      bytes.resize(at + want);
      ssize_t n = recv(fd, bytes.data() + at, want, MSG_DONTWAIT);
      bytes.resize(at + (n > 0 ? size_t(n) : 0));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return true;
      if (n <= 0) return false;
    }
    return true;
  }
};

// One frame's body, waiting for it until the deadline; empty when the peer stops early,
// is too slow, or announces a body out of bounds.
std::optional<std::vector<uint8_t>> read_frame(int fd, Clock::time_point deadline) {
  FrameReader frame;
  for (;;) {
    if (!frame.take(fd) || frame.bad()) return std::nullopt;
    if (frame.whole()) return frame.body();
    int left = ms_until(deadline);
    if (left == 0 || !wait_for(fd, POLLIN, left)) return std::nullopt;
  }
}

// --- the listener ---

// A connection whose request is still arriving.
struct PendingConnection {
  Fd fd;
  FrameReader frame;
  Clock::time_point deadline;
};

struct Listener {
  Fd fd;
  Fd set;  // epoll: the listening socket and the pending connections
  std::string path;
  bool tried = false;
  std::map<int, PendingConnection> pending;
  ~Listener() {
    if (fd) unlink(path.c_str());
  }
};

Listener& listener() {
  static Listener l;
  return l;
}

bool watch(Listener& l, int fd) {
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.fd = fd;
  return epoll_ctl(l.set.get(), EPOLL_CTL_ADD, fd, &e) == 0;
}

// Takes a connection out of the set; the caller owns it.
PendingConnection take_pending(Listener& l, std::map<int, PendingConnection>::iterator it) {
  epoll_ctl(l.set.get(), EPOLL_CTL_DEL, it->first, nullptr);
  PendingConnection c = std::move(it->second);
  l.pending.erase(it);
  return c;
}

void start_listening(Listener& l) {
  std::optional<std::string> folder = session_folder();
  if (!folder) return;
  for (int n = 0; n < 100; ++n) {
    std::string path = *folder + "/" + std::to_string(getpid()) + "." + std::to_string(n) + ".sock";
    // The socket is made under a name others do not look at and takes its own name only
    // once it listens: a peer that found it before would be refused, and take it for one
    // left by an ended process.
    std::string making = path + ".new";
    sockaddr_un addr;
    if (!make_address(making, addr)) return;
    Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return;
    if (bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      if (errno == EADDRINUSE) continue;
      return;
    }
    chmod(making.c_str(), 0600);
    if (listen(fd.get(), 16) != 0 || rename(making.c_str(), path.c_str()) != 0) {
      unlink(making.c_str());
      return;
    }
    Fd set(epoll_create1(EPOLL_CLOEXEC));
    if (!set) {
      unlink(path.c_str());
      return;
    }
    l.fd = std::move(fd);
    l.set = std::move(set);
    l.path = path;
    if (!watch(l, l.fd.get())) {
      unlink(path.c_str());
      l.fd = Fd();
      l.set = Fd();
    }
    return;
  }
}

bool is_top_level(HWND h) { return IsWindow(h) && !(GetWindowLong(h, GWL_STYLE) & WS_CHILD); }

struct FindQuery {
  const Request* request;
  HWND found = 0;
};

BOOL CALLBACK match_window(HWND h, LPARAM data) {
  auto* q = reinterpret_cast<FindQuery*>(data);
  char text[256];
  if (q->request->has_class) {
    GetClassName(h, text, sizeof text);
    if (lstrcmpi(text, q->request->class_name.c_str()) != 0) return TRUE;
  }
  if (q->request->has_title) {
    std::string title(size_t(GetWindowTextLength(h)) + 1, '\0');
    GetWindowText(h, title.data(), int(title.size()));
    if (lstrcmpi(title.c_str(), q->request->title.c_str()) != 0) return TRUE;
  }
  q->found = h;
  return FALSE;
}

LRESULT deliver(const Request& q) {
  LPARAM lParam = q.lparam_is_text ? reinterpret_cast<LPARAM>(q.text.c_str()) : LPARAM(q.lparam);
  return SendMessage(q.window, q.message, q.wparam, lParam);
}

// Filled before any request can arrive (at the layer's load), read only here.
constinit ConversationHooks g_conversation_hooks{};
ConversationHooks& conversation_hooks() { return g_conversation_hooks; }

// A message crosses as it was sent: text where the message carries text, a number where
// it carries none, and nothing else.
bool acceptable(const Request& q) {
  Crossing c = crossing_of(q.message, q.lparam_is_text ? 0 : LPARAM(q.lparam));
  return is_top_level(q.window) && (c == (q.lparam_is_text ? Crossing::text : Crossing::number) ||
                                    (c == Crossing::text && q.lparam == 0));
}

// Answers one whole request.
void serve_request(int fd, const std::vector<uint8_t>& body) {
  std::optional<Request> q = decode_request(body);
  if (!q) return;
  uint32_t value = 0;
  switch (q->kind) {
    case RequestKind::find: {
      FindQuery fq{&*q};
      EnumWindows(match_window, reinterpret_cast<LPARAM>(&fq));
      value = fq.found;
      break;
    }
    case RequestKind::send:
      if (acceptable(*q)) value = uint32_t(deliver(*q));
      break;
    case RequestKind::post:
      if (acceptable(*q)) {
        // The sender does not wait for the message to be handled. One that carries a
        // number joins the window's queue, as a posted message does, and is handled in
        // turn by whichever loop runs (a dialog's ends once it handled the message); one
        // that carries text is handled now, while the text is here.
        if (!q->lparam_is_text) {
          value = PostMessage(q->window, q->message, q->wparam, LPARAM(q->lparam)) ? 1 : 0;
          break;
        }
        write_all(fd, encode_reply({q->kind, 1}));
        deliver(*q);
        return;
      }
      break;
    case RequestKind::is_window:
      // 1: a top-level window; 3: one that is visible too.
      value = is_top_level(q->window) ? (IsWindowVisible(q->window) ? 3 : 1) : 0;
      break;
    case RequestKind::bring_to_top:
      if (is_top_level(q->window)) {
        BringWindowToTop(q->window);
        value = 1;
      }
      break;
    case RequestKind::serves:
      value = conversation_hooks().publishes && conversation_hooks().publishes(uint8_t(q->wparam), q->text);
      break;
    case RequestKind::converse: {
      // The connection outlives this request: the conversation takes a descriptor of its own.
      int kept = conversation_hooks().adopt ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
      value = kept >= 0 ? 1 : 0;
      if (!write_all(fd, encode_reply({q->kind, value}))) {
        if (kept >= 0) close(kept);
        return;
      }
      if (kept >= 0) conversation_hooks().adopt(kept);
      return;
    }
  }
  write_all(fd, encode_reply({q->kind, value}));
}

// --- the client ---

struct Proxy {
  std::string socket_path;
  HWND remote;
};

HandleTable<Proxy>& proxies() {
  static HandleTable<Proxy> table(kFirstProxy, kLastProxy);
  return table;
}

// Whether the process that made a socket (its number leads the file's name) has ended.
bool owner_ended(const std::string& path) {
  size_t slash = path.rfind('/');
  pid_t owner = pid_t(atol(path.c_str() + (slash == std::string::npos ? 0 : slash + 1)));
  return owner <= 0 || (kill(owner, 0) != 0 && errno == ESRCH);
}

Fd connect_to(const std::string& path) {
  sockaddr_un addr;
  if (!make_address(path, addr)) return Fd();
  Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return Fd();
  if (connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // A socket nobody listens on is left by a process that ended without tidying up, or
    // belongs to one that is starting and has bound it but not listened yet: only the
    // first is removed, else the starting process could never be reached.
    if (errno == ECONNREFUSED && owner_ended(path)) unlink(path.c_str());
    return Fd();
  }
  if (!peer_ok(fd.get())) return Fd();
  return fd;
}

// Sends a request and waits for its reply, answering this process's own callers
// meanwhile.
std::optional<uint32_t> exchange(const std::string& path, const Request& q) {
  std::vector<uint8_t> frame = encode_request(q);
  if (frame.empty()) return std::nullopt;
  Fd fd = connect_to(path);
  if (!fd || !write_all(fd.get(), frame)) return std::nullopt;
  int own = listener().set ? listener().set.get() : -1;
  for (int waited = 0; waited < kReplyWaitMs;) {
    pollfd p[2] = {{fd.get(), POLLIN, 0}, {own, POLLIN, 0}};
    int r = poll(p, own >= 0 ? 2 : 1, 100);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return std::nullopt;
    if (r == 0) {
      waited += 100;
      continue;
    }
    if (p[0].revents) {
      std::optional<std::vector<uint8_t>> body =
          read_frame(fd.get(), Clock::now() + std::chrono::milliseconds(kFrameDeadlineMs));
      if (!body) return std::nullopt;
      std::optional<Reply> reply = decode_reply(*body);
      if (!reply || reply->kind != q.kind) return std::nullopt;
      return reply->value;
    }
    if (p[1].revents & POLLIN) serve_pending();
  }
  return std::nullopt;
}

std::vector<std::string> other_sockets() {
  std::vector<std::string> paths;
  std::optional<std::string> folder = session_folder();
  if (!folder) return paths;
  DIR* dir = opendir(folder->c_str());
  if (!dir) return paths;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name.size() < 6 || name.compare(name.size() - 5, 5, ".sock") != 0) continue;
    std::string path = *folder + "/" + name;
    if (path == listener().path) continue;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) continue;
    paths.push_back(path);
  }
  closedir(dir);
  return paths;
}

HWND proxy_for(const std::string& path, HWND remote) {
  HWND found = 0;
  proxies().for_each([&](HANDLE h, Proxy& p) {
    if (!found && p.remote == remote && p.socket_path == path) found = h;
  });
  return found ? found : proxies().add(Proxy{path, remote});
}

std::optional<uint32_t> to_proxy(HWND proxy, Request q) {
  Proxy* p = proxies().get(proxy);
  if (!p) return std::nullopt;
  q.window = p->remote;
  std::string path = p->socket_path;  // a nested call may drop the proxy meanwhile
  std::optional<uint32_t> value = exchange(path, q);
  if (!value) proxies().remove(proxy);
  return value;
}

std::optional<Request> message_request(RequestKind kind, UINT msg, WPARAM wParam, LPARAM lParam) {
  Request q;
  q.kind = kind;
  q.message = msg;
  q.wparam = wParam;
  switch (crossing_of(msg, lParam)) {
    case Crossing::text:
      if (lParam) {
        const char* text = reinterpret_cast<const char*>(lParam);
        q.lparam_is_text = true;
        q.text.assign(text, strnlen(text, kMaxText));
      }
      break;
    case Crossing::number:
      q.lparam = int32_t(lParam);
      break;
    case Crossing::refused:
      return std::nullopt;
  }
  return q;
}

}  // namespace

int listen_fd() {
  Listener& l = listener();
  if (!l.tried) {
    l.tried = true;
    start_listening(l);
  }
  return l.set ? l.set.get() : -1;
}

void serve_pending() {
  if (listen_fd() < 0) return;
  Listener& l = listener();
  // New connections join the set; a peer of another user is dropped at once.
  for (;;) {
    Fd conn(accept4(l.fd.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!conn) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      break;
    }
    if (!peer_ok(conn.get())) continue;
    if (l.pending.size() >= kMaxPending) {
      auto oldest = std::min_element(l.pending.begin(), l.pending.end(), [](auto& a, auto& b) {
        return a.second.deadline < b.second.deadline;
      });
      take_pending(l, oldest);
    }
    int fd = conn.get();
    if (!watch(l, fd)) continue;
    l.pending[fd] = {std::move(conn), {},
                     Clock::now() + std::chrono::milliseconds(kFrameDeadlineMs)};
  }
  // The bytes that have arrived; whole requests are taken out before any is answered,
  // since answering runs window procedures that may come back here.
  std::vector<PendingConnection> ready;
  Clock::time_point now = Clock::now();
  for (auto it = l.pending.begin(); it != l.pending.end();) {
    PendingConnection& c = it->second;
    bool alive = c.frame.take(c.fd.get()) && !c.frame.bad();
    auto next = std::next(it);
    if (alive && c.frame.whole())
      ready.push_back(take_pending(l, it));
    else if (!alive || now >= c.deadline)
      take_pending(l, it);  // closed, garbled or too slow: dropped
    it = next;
  }
  for (PendingConnection& c : ready) serve_request(c.fd.get(), c.frame.body());
  if (conversation_hooks().serve) conversation_hooks().serve();
}

void set_conversation_hooks(ConversationHooks hooks) { conversation_hooks() = hooks; }

bool watch_conversation(int fd) {
  if (listen_fd() < 0) return false;
  return watch(listener(), fd);
}

std::string own_socket_path() { return listen_fd() >= 0 ? listener().path : std::string(); }

void unwatch_conversation(int fd) {
  if (listener().set) epoll_ctl(listener().set.get(), EPOLL_CTL_DEL, fd, nullptr);
}

std::optional<std::string> find_ole_publisher(uint8_t what, const std::string& name) {
  Request q;
  q.kind = RequestKind::serves;
  q.wparam = what;
  q.text = name;
  for (const std::string& path : other_sockets()) {
    std::optional<uint32_t> found = exchange(path, q);
    if (found && *found) return path;
  }
  return std::nullopt;
}

int open_conversation(const std::string& socket_path) {
  Request q;
  q.kind = RequestKind::converse;
  Fd fd = connect_to(socket_path);
  if (!fd || !write_all(fd.get(), encode_request(q))) return -1;
  std::optional<std::vector<uint8_t>> body =
      read_frame(fd.get(), Clock::now() + std::chrono::milliseconds(kReplyWaitMs));
  if (!body) return -1;
  std::optional<Reply> reply = decode_reply(*body);
  if (!reply || reply->kind != RequestKind::converse || reply->value != 1) return -1;
  int kept = fcntl(fd.get(), F_DUPFD_CLOEXEC, 0);
  return kept;
}

HWND find_remote_window(LPCSTR class_name, LPCSTR title) {
  if (class_name && IS_INTRESOURCE(class_name)) return 0;
  Request q;
  q.kind = RequestKind::find;
  q.has_class = class_name != nullptr;
  q.has_title = title != nullptr;
  if (class_name) q.class_name = class_name;
  if (title) q.title = title;
  for (const std::string& path : other_sockets()) {
    std::optional<uint32_t> found = exchange(path, q);
    if (found && *found) return proxy_for(path, HWND(*found));
  }
  return 0;
}

LRESULT send_remote(HWND proxy, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::optional<Request> q = message_request(RequestKind::send, msg, wParam, lParam);
  if (!q) return 0;
  std::optional<uint32_t> value = to_proxy(proxy, *q);
  return value ? LRESULT(int32_t(*value)) : 0;
}

BOOL post_remote(HWND proxy, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::optional<Request> q = message_request(RequestKind::post, msg, wParam, lParam);
  if (!q) return FALSE;
  std::optional<uint32_t> value = to_proxy(proxy, *q);
  return value && *value ? TRUE : FALSE;
}

BOOL remote_is_window(HWND proxy) {
  Request q;
  q.kind = RequestKind::is_window;
  std::optional<uint32_t> value = to_proxy(proxy, q);
  if (value && !*value) proxies().remove(proxy);
  return value && *value ? TRUE : FALSE;
}

BOOL remote_is_visible(HWND proxy) {
  Request q;
  q.kind = RequestKind::is_window;
  std::optional<uint32_t> value = to_proxy(proxy, q);
  if (value && !*value) proxies().remove(proxy);
  return value && (*value & 2) ? TRUE : FALSE;
}

void bring_remote_to_top(HWND proxy) {
  Request q;
  q.kind = RequestKind::bring_to_top;
  to_proxy(proxy, q);
}

}  // namespace w16::session

// The session socket: the private folder, a peer's garbage, and two processes that find
// each other's windows and hand each other command lines.
#include <gtest/gtest.h>

#include <w16/host.h>
#include <w16/windows.h>

#include "shell/session.h"
#include "shell/session_protocol.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace w16::session;

constexpr const char* kPeerVar = "W16_SESSION_PEER_READY_FD";
// A program's message whose lParam is a string, as a second start hands its command line over.
constexpr UINT kCommandLineMessage = WM_USER + 20;

// Every test has a session folder of its own inside its own layer home.
std::string private_session() {
  std::string dir = std::string(getenv("W16_HOME")) + "/session";
  mkdir(dir.c_str(), 0700);
  setenv("W16_SESSION_DIR", dir.c_str(), 1);
  return dir;
}

void start_screen() {
  W16ScreenSettings s{640, 480, 96, 96, 0, 1};
  w16_host_start(W16_HOST_HEADLESS, &s);
  w16_register_string_message(kCommandLineMessage);
}

struct Received {
  std::vector<std::string> texts;
  std::vector<LPARAM> numbers;
};
Received g_received;

LRESULT record_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kCommandLineMessage) {
    g_received.texts.push_back(l ? reinterpret_cast<const char*>(l) : "(null)");
    return 7;
  }
  if (m == WM_COMMAND) {
    g_received.numbers.push_back(l);
    return 0;
  }
  if (m == WM_WININICHANGE) {
    g_received.texts.push_back(l ? reinterpret_cast<const char*>(l) : "(null)");
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

HWND make_window(const char* cls, const char* title, WNDPROC proc) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = cls;
  RegisterClass(&wc);
  return CreateWindow(cls, title, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, 0, nullptr);
}

TEST(SessionFolder, OnlyAPrivateFolderOfOursIsUsed) {
  std::string home = getenv("W16_HOME");
  struct Case {
    const char* name;
    void (*make)(const std::string& path);
    bool usable;
  };
  const Case cases[] = {
      {"missing, so made", [](const std::string&) {}, true},
      {"private", [](const std::string& p) { mkdir(p.c_str(), 0700); }, true},
      {"open to the group", [](const std::string& p) { mkdir(p.c_str(), 0750); chmod(p.c_str(), 0750); }, false},
      {"open to all", [](const std::string& p) { mkdir(p.c_str(), 0777); chmod(p.c_str(), 0777); }, false},
      {"a file", [](const std::string& p) { close(creat(p.c_str(), 0600)); }, false},
      {"a link to a private folder",
       [](const std::string& p) {
         mkdir((p + ".real").c_str(), 0700);
         symlink((p + ".real").c_str(), p.c_str());
       },
       false},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string path = home + "/s" + std::to_string(n++);
    c.make(path);
    setenv("W16_SESSION_DIR", path.c_str(), 1);
    std::optional<std::string> folder = session_folder();
    EXPECT_EQ(folder.has_value(), c.usable) << c.name;
    if (c.usable) {
      struct stat st;
      ASSERT_EQ(lstat(path.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u) << c.name;
    }
  }
  EXPECT_FALSE(folder_is_private(home + "/s1", getuid() + 1));
}

TEST(SessionFolder, RuntimeFolderFirstThenThePrivateTemporaryOne) {
  std::string home = getenv("W16_HOME");
  mkdir((home + "/runtime").c_str(), 0700);
  mkdir((home + "/tmp").c_str(), 0700);
  unsetenv("W16_SESSION_DIR");
  setenv("TMPDIR", (home + "/tmp").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);
  EXPECT_EQ(session_folder(), home + "/runtime/w16-session");
  unsetenv("XDG_RUNTIME_DIR");
  std::string fallback = home + "/tmp/w16-session-" + std::to_string(geteuid());
  EXPECT_EQ(session_folder(), fallback);
  // Someone else's folder of that name would be open to others: it is not used.
  chmod(fallback.c_str(), 0777);
  EXPECT_FALSE(session_folder());
}

// Writes raw bytes to this process's own listener and lets it serve them.
class OwnListener : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = private_session();
    start_screen();
    ASSERT_GE(listen_fd(), 0);
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().extension() == ".sock") socket_path = e.path().string();
    ASSERT_FALSE(socket_path.empty());
  }

  // Sends the bytes, serves them, and answers what came back (empty: the connection was
  // closed without a reply).
  std::vector<uint8_t> exchange(const std::vector<uint8_t>& bytes) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    socket_path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    if (!bytes.empty()) {
      EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    shutdown(fd, SHUT_WR);
    serve_pending();
    std::vector<uint8_t> reply;
    uint8_t buf[64];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) reply.insert(reply.end(), buf, buf + n);
    close(fd);
    return reply;
  }

  std::string folder, socket_path;
};

TEST_F(OwnListener, GarbageIsDroppedAndTheListenerGoesOn) {
  HWND w = make_window("KvGarbage", "Garbage", record_proc);
  ASSERT_TRUE(w);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"nothing", {}},
      {"half a length", {5, 0}},
      {"empty body", {0, 0, 0, 0}},
      {"body beyond the limit", {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3}},
      {"body shorter than announced", {20, 0, 0, 0, 1, 0}},
      {"unknown kind", {1, 0, 0, 0, 42}},
      {"text running past the body", {11, 0, 0, 0, 2, uint8_t(w), uint8_t(w >> 8), 0x14, 4, 0, 0, 1, 0xFF, 0xFF, 'x'}},
  };
  for (const Case& c : cases) EXPECT_TRUE(exchange(c.bytes).empty()) << c.name;
  EXPECT_TRUE(g_received.texts.empty());

  Request find;
  find.kind = RequestKind::find;
  find.has_class = true;
  find.class_name = "KVGARBAGE";
  std::vector<uint8_t> reply = exchange(encode_request(find));
  ASSERT_EQ(reply.size(), 9u);
  EXPECT_EQ(reply[4], 0x81);
  EXPECT_EQ(reply[5] | reply[6] << 8, w);

  // A message whose lParam is a pointer here cannot be asked for from outside either.
  Request send;
  send.kind = RequestKind::send;
  send.window = w;
  send.message = kCommandLineMessage;
  send.lparam = 0x1234;
  reply = exchange(encode_request(send));
  ASSERT_EQ(reply.size(), 9u);
  EXPECT_EQ(reply[5], 0);
  EXPECT_TRUE(g_received.texts.empty());
  DestroyWindow(w);
}

// A request for a message off the allow-list is refused however its lParam came: the
// window procedure would take the number for a pointer.
TEST_F(OwnListener, OnlyKnownMessagesReachTheWindow) {
  HWND w = make_window("KvKnown", "Known", record_proc);
  ASSERT_TRUE(w);
  g_received = {};
  struct Case {
    UINT message;
    bool text;
    uint32_t value;
    bool delivered;
  };
  const Case kCases[] = {
      {WM_WININICHANGE, false, 0x1000, false},  // a number where a string belongs
      {WM_USER + 9, false, 0x1000, false},
      {1031, false, 0x1000, false},
      {WM_WININICHANGE, true, 0, true},
      {WM_WININICHANGE, false, 0, true},  // null: no section named
      {WM_COMMAND, false, 0x1000, true},
  };
  for (const Case& c : kCases) {
    Request send;
    send.kind = RequestKind::send;
    send.window = w;
    send.message = c.message;
    send.lparam_is_text = c.text;
    send.text = "intl";
    send.lparam = int32_t(c.value);
    size_t before = g_received.texts.size() + g_received.numbers.size();
    std::vector<uint8_t> reply = exchange(encode_request(send));
    EXPECT_EQ(reply.size(), 9u) << c.message;
    EXPECT_EQ(g_received.texts.size() + g_received.numbers.size() - before, c.delivered ? 1u : 0u)
        << c.message;
  }
  EXPECT_EQ(g_received.texts, (std::vector<std::string>{"intl", "(null)"}));
  DestroyWindow(w);
}

// The listener takes the bytes that have come and goes back to the message loop: a
// request that arrives in pieces is answered once whole, and one that takes longer than
// the frame's deadline is dropped.
TEST_F(OwnListener, ARequestInPiecesNeverHoldsTheLoop) {
  HWND w = make_window("KvPieces", "Pieces", record_proc);
  ASSERT_TRUE(w);
  Request find;
  find.kind = RequestKind::find;
  find.has_class = true;
  find.class_name = "KVPIECES";
  std::vector<uint8_t> frame = encode_request(find);
  auto connect_peer = [&] {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    socket_path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
  };
  auto readable = [](int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) == 1;
  };

  int fd = connect_peer();
  ASSERT_EQ(write(fd, frame.data(), 3), 3);
  serve_pending();
  EXPECT_FALSE(readable(fd, 0)) << "no answer to half a frame, and the line is kept";
  ASSERT_EQ(write(fd, frame.data() + 3, frame.size() - 3), ssize_t(frame.size() - 3));
  serve_pending();
  ASSERT_TRUE(readable(fd, 1000));
  uint8_t reply[16];
  EXPECT_EQ(read(fd, reply, sizeof reply), 9);
  EXPECT_EQ(reply[5] | reply[6] << 8, w);
  close(fd);

  // A byte now and then keeps no connection beyond the deadline. Once dropped, the
  // peer's writes fail.
  fd = connect_peer();
  auto put = [&](size_t at, size_t n) { send(fd, frame.data() + at, n, MSG_NOSIGNAL); };
  put(0, 1);
  serve_pending();
  for (size_t at = 1; at < 6; ++at) {
    usleep(450 * 1000);
    put(at, 1);
    serve_pending();
  }
  put(6, frame.size() - 6);
  serve_pending();
  ASSERT_TRUE(readable(fd, 1000));
  EXPECT_LE(read(fd, reply, sizeof reply), 0) << "dropped without an answer";
  close(fd);
  DestroyWindow(w);
}

TEST(Session, NothingIsFoundWhenNoOtherProcessListens) {
  private_session();
  start_screen();
  HWND w = make_window("KvAlone", "Alone", record_proc);
  EXPECT_EQ(find_remote_window("KvAlone", nullptr), 0);  // this process's own windows are USER's
  EXPECT_EQ(send_remote(kFirstProxy, kCommandLineMessage, 0, LPARAM("x")), 0);
  EXPECT_FALSE(post_remote(kFirstProxy, WM_CLOSE, 0, 0));
  EXPECT_FALSE(remote_is_window(kFirstProxy));
  DestroyWindow(w);
}

// A socket file that refuses connections: its process has ended without tidying up, or
// is starting and has bound it but not listened yet. Looking for windows removes the first
// and must leave the second, or the starting process could never be found.
TEST(Session, ARefusingSocketIsRemovedOnlyWhenItsProcessHasEnded) {
  std::string folder = private_session();
  start_screen();
  pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  waitpid(ended, nullptr, 0);
  struct Case {
    pid_t owner;
    bool kept;
  };
  for (Case c : {Case{getppid(), true}, Case{ended, false}}) {
    std::string path = folder + "/" + std::to_string(c.owner) + ".0.sock";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, path.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);  // bound, not listening
    EXPECT_EQ(find_remote_window("KvNowhere", nullptr), 0);
    EXPECT_EQ(fs::exists(path), c.kept) << "owner " << c.owner;
    close(fd);
    unlink(path.c_str());
  }
}

// The other process of the test below: shows a window, hands the parent a command line
// back while it handles the one it was given, and ends when it has been given one.
LRESULT peer_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kCommandLineMessage) {
    g_received.texts.push_back(reinterpret_cast<const char*>(l));
    HWND parent = find_remote_window("kvsessionparent", "SESSION PARENT");
    if (!parent) return 1;
    post_remote(parent, WM_COMMAND, 0, 99);
    return 1000 + send_remote(parent, kCommandLineMessage, 0, LPARAM("back from the peer"));
  }
  return DefWindowProc(h, m, w, l);
}

TEST(SessionPeerChild, AnswersAndCallsBack) {
  const char* ready = getenv(kPeerVar);
  if (!ready) GTEST_SKIP() << "started only by the two-process test";
  start_screen();
  HWND w = make_window("KvSessionPeer", "Peer Frame", peer_proc);
  ASSERT_TRUE(w);
  int fd = listen_fd();
  ASSERT_GE(fd, 0);
  int ready_fd = atoi(ready);
  ASSERT_EQ(write(ready_fd, "r", 1), 1);
  close(ready_fd);
  while (g_received.texts.empty()) {
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 20000), 1) << "the parent never called";
    serve_pending();
  }
  EXPECT_EQ(g_received.texts[0], "C:\\DATA\\SALES.KDF /P");
  DestroyWindow(w);
}

TEST(Session, TwoProcessesFindEachOtherAndHandOverCommandLines) {
  private_session();
  start_screen();
  HWND own = make_window("KvSessionParent", "Session Parent", record_proc);
  ASSERT_TRUE(own);
  ASSERT_GE(listen_fd(), 0);

  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  std::string self = fs::read_symlink("/proc/self/exe").string();
  setenv(kPeerVar, std::to_string(pipe_fds[1]).c_str(), 1);
  pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    execl(self.c_str(), self.c_str(), "--gtest_filter=SessionPeerChild.*", nullptr);
    _exit(127);
  }
  unsetenv(kPeerVar);
  close(pipe_fds[1]);
  ASSERT_GT(child, 0);
  char c;
  ASSERT_EQ(read(pipe_fds[0], &c, 1), 1) << "the peer did not start";
  close(pipe_fds[0]);

  EXPECT_EQ(find_remote_window("KvSessionPeer", "Another Title"), 0);
  EXPECT_EQ(find_remote_window(MAKEINTRESOURCE(0xC001), nullptr), 0);
  HWND peer = find_remote_window("KVSESSIONPEER", "peer frame");
  ASSERT_TRUE(is_proxy(peer));
  EXPECT_EQ(find_remote_window(nullptr, "Peer Frame"), peer);
  EXPECT_TRUE(remote_is_window(peer));
  // The peer's window was never shown (an activated server's is: the end-to-end tests).
  EXPECT_FALSE(IsWindowVisible(peer));
  int on_stack = 0;
  EXPECT_EQ(send_remote(peer, WM_USER + 9, 0, reinterpret_cast<LPARAM>(&on_stack)), 0);

  EXPECT_EQ(send_remote(peer, kCommandLineMessage, 0, LPARAM("C:\\DATA\\SALES.KDF /P")), 1007);
  EXPECT_EQ(g_received.texts, std::vector<std::string>{"back from the peer"});
  // The peer's posted message joined this process's queue, and is handled from there.
  EXPECT_TRUE(g_received.numbers.empty());
  w16_host_pump();
  EXPECT_EQ(g_received.numbers, std::vector<LPARAM>{99});

  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(remote_is_window(peer));
  EXPECT_EQ(find_remote_window("KvSessionPeer", nullptr), 0);
  DestroyWindow(own);
}

}  // namespace

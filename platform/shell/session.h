// The session: the top-level windows of the same user's other processes, reached through
// one private socket per process in a per-user folder.
//
// Windows of other processes are known here by proxy handles from a range of their own,
// above the numbers of this process's windows and below HWND_BROADCAST and its
// neighbours. USER's FindWindow, SendMessage, PostMessage, IsWindow, IsWindowVisible and
// BringWindowToTop hand proxies to the functions below; the message pump polls listen_fd()
// and calls serve_pending() when it is readable, so other processes reach this one's
// windows.
//
// Messages crossing to another process carry wParam and a 32-bit lParam; those whose
// lParam is a string (the layer's own, and the program's own named by
// w16_register_string_message) carry a copy of the string instead, and those
// whose lParam is any other pointer are not delivered.
#pragma once

#include <w16/wintypes.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

#pragma GCC visibility push(default)

namespace w16::session {

constexpr HWND kFirstProxy = 0xFF01;
constexpr HWND kLastProxy = 0xFFEF;

inline bool is_proxy(HWND hwnd) { return hwnd >= kFirstProxy && hwnd <= kLastProxy; }

// FindWindow's continuation: a proxy for the first top-level window of another process
// of this user whose class and title match (without regard to case; null matches any),
// or 0. A class given as an atom is this process's own and matches nothing elsewhere.
HWND find_remote_window(LPCSTR class_name, LPCSTR title);
// SendMessage to a proxy: the result of the other process's window procedure; 0 when the
// window is gone or the message cannot cross.
LRESULT send_remote(HWND proxy, UINT msg, WPARAM wParam, LPARAM lParam);
// PostMessage to a proxy: TRUE when the other process took the message.
BOOL post_remote(HWND proxy, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL remote_is_window(HWND proxy);
BOOL remote_is_visible(HWND proxy);
void bring_remote_to_top(HWND proxy);

// The server side. The descriptor to poll for reading (made on first call; -1 when the
// session folder cannot be used), and the call that answers every waiting request.
int listen_fd();
void serve_pending();

// OLE between processes. The socket of another process that publishes an OLE name (what:
// 1 a class, 2 a document), or nothing; a connection to a socket made into a kept
// conversation (its descriptor, -1 when refused); and the conversations' descriptors,
// polled together with the listener's, so the pump serves them too.
std::optional<std::string> find_ole_publisher(uint8_t what, const std::string& name);
int open_conversation(const std::string& socket_path);
bool watch_conversation(int fd);
// This process's own socket, once it listens (empty before).
std::string own_socket_path();
void unwatch_conversation(int fd);

// What the socket hands to the conversations kept above it: whether this process
// publishes a name, a connection that asked to stay open (the descriptor is the callee's
// from then on, closed by it on failure; 0 when refused), and the call the pump makes when
// something may have arrived. The conversations fill it as their library loads; until
// then this process publishes nothing and refuses to converse.
struct ConversationHooks {
  bool (*publishes)(uint8_t what, std::string_view name) = nullptr;
  uint32_t (*adopt)(int fd) = nullptr;
  void (*serve)() = nullptr;
};
void set_conversation_hooks(ConversationHooks hooks);

// The per-user folder: W16_SESSION_DIR, else XDG_RUNTIME_DIR/w16-session, else
// w16-session-UID in the system's temporary folder; made when missing and used only when
// it is a real folder owned by this user with no access for anyone else.
std::optional<std::string> session_folder();
bool folder_is_private(const std::string& path, uid_t owner);

// A peer is served only when it runs as the same user.
bool peer_is_trusted(uid_t peer_uid, uid_t own_uid);

}  // namespace w16::session

#pragma GCC visibility pop

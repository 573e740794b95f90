// The session clipboard. The process that last filled its clipboard writes its socket and a
// new mark into the session folder's holder file; another process opening its clipboard
// finds a mark it has not taken yet, asks the holder over a conversation for every block
// (registered formats by name, metafile pictures with their bits) and takes copies of them.
// Bitmaps and palettes are GDI objects of the holder and do not cross.
#include <w16/windows.h>

#include "ole/conversation.h"
#include "ole/ole_blocks.h"
#include "shell/session.h"
#include "user/clipboard_session.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace w16::ole {

namespace {

constexpr size_t kMaxHolderFile = 4096;

struct Seen {
  std::string holder;  // the holder file's contents last taken, or written by this process
};

Seen& seen() {
  static Seen s;
  return s;
}

std::optional<std::string> holder_path() {
  std::optional<std::string> folder = session::session_folder();
  if (!folder) return std::nullopt;
  return *folder + "/clipboard.holder";
}

std::optional<std::string> read_holder() {
  std::optional<std::string> path = holder_path();
  if (!path) return std::nullopt;
  int fd = open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::string text;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_size > 0 &&
      size_t(st.st_size) <= kMaxHolderFile) {
    text.resize(size_t(st.st_size));
    if (read(fd, text.data(), text.size()) != ssize_t(text.size())) text.clear();
  }
  close(fd);
  if (text.empty()) return std::nullopt;
  return text;
}

// "socket path\nmark\n"
std::string socket_of(const std::string& holder) { return holder.substr(0, holder.find('\n')); }

bool copyable(UINT format) {
  switch (format) {
    case CF_BITMAP:
    case CF_DSPBITMAP:
    case CF_PALETTE:
    case CF_OWNERDISPLAY:
      return false;
  }
  return !(format >= CF_PRIVATEFIRST && format <= CF_GDIOBJLAST);
}

void filled() {
  std::string own = session::own_socket_path();
  std::optional<std::string> path = holder_path();
  if (own.empty() || !path) return;
  static unsigned counter = 0;
  auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  std::string text = own + "\n" + std::to_string(getpid()) + "." + std::to_string(++counter) + "." +
                     std::to_string(now) + "\n";
  // Written beside and renamed, so a reader never sees half of it.
  std::string beside = *path + "." + std::to_string(getpid());
  int fd = open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
  close(fd);
  if (!ok || rename(beside.c_str(), path->c_str()) != 0) {
    unlink(beside.c_str());
    return;
  }
  seen().holder = text;
}

std::optional<std::vector<user::ClipboardCopy>> take_newer() {
  std::optional<std::string> holder = read_holder();
  if (!holder || *holder == seen().holder) return std::nullopt;
  std::string socket = socket_of(*holder);
  if (socket == session::own_socket_path()) return std::nullopt;
  seen().holder = *holder;
  int fd = session::open_conversation(socket);
  if (fd < 0) return std::nullopt;  // the holder is gone, and its clipboard with it
  ConversationId id = adopt(fd);
  if (!id) return std::nullopt;
  WireMessage q;
  q.op = WireOp::clipboard_fetch;
  std::optional<WireMessage> reply = call(id, q);
  hang_up(id);
  if (!reply) return std::nullopt;
  std::vector<user::ClipboardCopy> copies;
  for (const WireData& d : reply->data) {
    UINT format = format_of(d);
    if (!format || !copyable(format)) continue;
    if (HANDLE h = block_of_data(d)) copies.push_back({format, h});
  }
  return copies;
}

// The holder's side: every block it can copy.
WireMessage answer(ConversationId, const WireMessage&) {
  WireMessage reply;
  if (!OpenClipboard(0)) {
    reply.numbers[0] = OLE_BUSY;
    return reply;
  }
  for (UINT format = EnumClipboardFormats(0); format && reply.data.size() < 16;
       format = EnumClipboardFormats(format)) {
    if (!copyable(format)) continue;
    HANDLE h = GetClipboardData(format);
    if (!h) continue;
    if (std::optional<WireData> d = data_of_block(format, h)) reply.data.push_back(std::move(*d));
  }
  CloseClipboard();
  return reply;
}

struct Installer {
  Installer() {
    user::set_clipboard_session_hooks({take_newer, filled});
    set_clipboard_side({answer, nullptr, nullptr});
  }
} g_installer;

}  // namespace

}  // namespace w16::ole

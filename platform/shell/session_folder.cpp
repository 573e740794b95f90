// The session's per-user folder, and who may use it.
#include "shell/session.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace w16::session {

bool folder_is_private(const std::string& path, uid_t owner) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == owner &&
         (st.st_mode & 077) == 0;
}

std::optional<std::string> session_folder() {
  std::string path;
  if (const char* own = getenv("W16_SESSION_DIR"); own && *own) {
    path = own;
  } else if (const char* runtime = getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    path = std::string(runtime) + "/w16-session";
  } else {
    std::error_code ec;
    std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    if (ec) tmp = "/tmp";
    path = (tmp / ("w16-session-" + std::to_string(geteuid()))).string();
  }
  // An existing folder is never changed to fit: one that is not ours and private is left
  // alone and the session is not used.
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  if (!folder_is_private(path, geteuid())) return std::nullopt;
  return path;
}

bool peer_is_trusted(uid_t peer_uid, uid_t own_uid) { return peer_uid == own_uid; }

}  // namespace w16::session

/*
 * Lets one start of a program at a time run in the session, and answers session requests from the
 * message pump. hold_start_up keeps an flock through g_start_lock until start_up_done closes it.
 * start_session sets the flag that serve_session and session_fd test first.
 */
#include "host/session_pump.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "shell/session.h"
#include "user/host_backend.h"

namespace w16::host {

namespace {
bool g_started = false;
// The lock of this program's start in the session, held until it first waits for input.
int g_start_lock = -1;
}

void hold_start_up(const char* module) {
  std::string name;
  // Letters and digits are kept, in upper case: "my-app 2" locks MYAPP2.start, and no slash can
  // lead out of the folder.
  for (const char* p = module; p && *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name += char(std::toupper(static_cast<unsigned char>(*p)));
  std::optional<std::string> folder = w16::session::session_folder();
  if (name.empty() || !folder) return;
  std::string path = *folder + "/" + name + ".start";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  int r;
  // A signal can interrupt the wait for the lock, so it is taken up again.
  do r = flock(fd, LOCK_EX);
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    close(fd);
    return;
  }
  g_start_lock = fd;
}

void start_up_done() {
  if (g_start_lock < 0) return;
  close(g_start_lock);  // the lock goes with the descriptor
  g_start_lock = -1;
}

void start_session() { g_started = w16::session::listen_fd() >= 0; }

bool session_started() { return g_started; }

int session_fd() { return g_started ? w16::session::listen_fd() : -1; }

bool serve_session(int timeout_ms) {
  if (!g_started) return false;
  pollfd p{w16::session::listen_fd(), POLLIN, 0};
  if (p.fd < 0 || ::poll(&p, 1, timeout_ms) <= 0 || !(p.revents & POLLIN)) return false;
  w16::session::serve_pending();
  return true;
}

}  // namespace w16::host

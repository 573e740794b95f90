#include "host/session_pump.h"

#include <poll.h>

#include "shell/session.h"

namespace w16::host {

namespace {
bool g_started = false;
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

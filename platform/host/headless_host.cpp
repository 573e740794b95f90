// The headless host: no display, no events. Its own clock moves only when the program
// would wait for a timer or a test moves it on, so nothing in a test waits in real time;
// with the real clock (for peers in other processes) it follows the monotonic clock and
// sleeps in poll() on the ports and the session socket.
#include "host/host_settings.h"
#include "kernel/io_watch.h"
#include "host/session_pump.h"

#include <poll.h>
#include <time.h>

#include <vector>

namespace w16::host {

namespace {

DWORD monotonic_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return DWORD(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

class HeadlessBackend : public Backend {
 public:
  bool poll() override {
    follow_setting();
    io_watch::service();
    return serve_session(0);
  }
  bool wait(int ms) override {
    follow_setting();
    ++wakes_;
    io_watch::service();
    if (real_) return wait_real(ms);
    // With a session socket, another process may still send something.
    if (ms < 0) return session_started() ? (serve_session(-1), true) : false;
    serve_session(0);
    run_clock_callback(clock_, DWORD(ms));
    clock_ += DWORD(ms);
    return true;
  }
  DWORD now() override {
    follow_setting();
    return real_ ? clock_ + (monotonic_ms() - real_since_) : clock_;
  }
  bool clock_driven() const override { return !current_settings().real_clock; }
  bool headless() const override { return true; }
  void present() override {}
  void raise() override { ++raises_; }
  DWORD wakes() override { return wakes_; }

 private:
  // The clock goes on from where it was when the setting changes.
  void follow_setting() {
    const bool real = current_settings().real_clock;
    if (real == real_) return;
    if (real) {
      real_since_ = monotonic_ms();
    } else {
      clock_ += monotonic_ms() - real_since_;
    }
    real_ = real;
  }

  bool wait_real(int ms) {
    std::vector<pollfd> fds;
    if (session_fd() >= 0) fds.push_back({session_fd(), POLLIN, 0});
    io_watch::collect(fds);
    if (ms < 0 && fds.empty()) return false;
    ::poll(fds.data(), nfds_t(fds.size()), ms);
    serve_session(0);
    io_watch::service();
    return true;
  }

  DWORD clock_ = 1000;  // the virtual clock, or the real one's value at real_since_
  DWORD real_since_ = 0;
  bool real_ = false;
  DWORD wakes_ = 0;
  DWORD raises_ = 0;
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace w16::host

// The headless host: no display, no events; its clock moves only when the program would
// wait for a timer or a test moves it on, so nothing in a test waits in real time.
#include "host/host_settings.h"
#include "kernel/io_watch.h"
#include "host/session_pump.h"

namespace w16::host {

namespace {

class HeadlessBackend : public Backend {
 public:
  bool poll() override {
    io_watch::service();
    return serve_session(0);
  }
  bool wait(int ms) override {
    ++wakes_;
    io_watch::service();
    // With a session socket, another process may still send something.
    if (ms < 0) return session_started() ? (serve_session(-1), true) : false;
    serve_session(0);
    clock_ += DWORD(ms);
    return true;
  }
  DWORD now() override { return clock_; }
  bool clock_driven() const override { return true; }
  void present() override {}
  void raise() override { ++raises_; }
  DWORD wakes() override { return wakes_; }

 private:
  DWORD clock_ = 1000;
  DWORD wakes_ = 0;
  DWORD raises_ = 0;
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace w16::host

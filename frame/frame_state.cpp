/*
 * Keeps the frame's single state object, made at the first call of state(), and reads and shows
 * string resources through the instance stored in it. reset_state() replaces the object whole, so
 * a reference obtained from state() earlier dangles afterwards.
 */
#include "frame_state.h"

#include <memory>

namespace frame {
namespace {
std::unique_ptr<FrameState>& holder() {
  static std::unique_ptr<FrameState> s = std::make_unique<FrameState>();
  return s;
}
}  // namespace

FrameState& state() { return *holder(); }
void reset_state() { holder() = std::make_unique<FrameState>(); }

std::string load_string(UINT id) {
  char buf[256];
  int n = LoadString(state().instance, id, buf, sizeof buf);
  return n > 0 ? std::string(buf, n) : std::string();
}

int message_box(HWND owner, UINT id, const char* caption, UINT type, const char* argument) {
  std::string text = load_string(id);
  if (argument) {
    std::string out;
    size_t at = text.find("%s");
    out = at == std::string::npos ? text : text.substr(0, at) + argument + text.substr(at + 2);
    text = out;
  }
  return MessageBox(owner, text.c_str(), caption, type);
}

}  // namespace frame

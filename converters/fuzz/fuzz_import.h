// What the three reader fuzz targets share: the input goes to a file, the reader runs on
// it into the stand-in host (whose model touches every byte the reader hands over), and
// any message box a reader raises is closed at once.
#pragma once

#include "converter_library.h"
#include "host_session.h"

#include <w16/host.h>
#include <w16/windows.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace kvfuzz {

using Import = int16_t (*)(HINSTANCE, WORD, HFILE, void*, ConverterHostProc);

inline int close_box(HWND box, void*) {
  EndDialog(box, IDOK);
  return 1;
}

// The library lends its resources (strings, token table); the reader's code is the
// target's own, built with the fuzzer's coverage.
inline HINSTANCE library(const char* name) {
  static bool started = false;
  if (!started) {
    setenv("W16_HOST", "headless", 1);
    w16_host_on_modal(close_box, nullptr);
    started = true;
  }
  HINSTANCE instance = LoadLibrary(name);
  if (instance < 32) std::abort();
  return instance;
}

inline void run(HINSTANCE instance, Import import, const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/kvfuzz-converter-" + std::to_string(getpid());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  HFILE file = _lopen(kvhost::dos_path(path).c_str(), READ);
  if (file == HFILE_ERROR) std::abort();
  kvhost::HostSession session(true);
  import(instance, 0, file, &session, &kvhost::HostSession::host_proc);
  _lclose(file);
  session.finish();
}

}  // namespace kvfuzz

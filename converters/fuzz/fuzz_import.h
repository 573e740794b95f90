// What the three reader fuzz targets share: the input goes to a file, the reader runs on
// it into a host that reads every byte the reader hands over (in this file, so that the
// sanitizer checks those reads), and any message box a reader raises is closed at once.
#pragma once

#include "converter_library.h"

#include <w16/host.h>
#include <w16/windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

namespace kvfuzz {

using Import = int16_t (*)(HINSTANCE, WORD, HFILE, void*, ConverterHostProc);

// Answers like a host, with ids from a counter, and reads what each message points at.
inline int16_t touching_host(WORD, WORD message, void* host_data, int16_t word, LPARAM value) {
  auto& sum = *static_cast<uint32_t*>(host_data);
  auto bytes = [&](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) sum = sum * 31 + b[i];
  };
  const void* p = reinterpret_cast<const void*>(value);
  switch (message) {
    case HM_DEFINEFONT: bytes(p, std::strlen(static_cast<const char*>(p)) + 1); break;
    case HM_DEFINESTYLE: bytes(p, sizeof(StyleRecord)); break;
    case HM_DEFINETABS: if (word < 0) std::abort(); bytes(p, size_t(word) * sizeof(TabStop)); break;
    case HM_TEXT: if (word < 0) std::abort(); bytes(p, size_t(word)); break;
    case HM_PAGESIZE: bytes(p, sizeof(PageSizeRecord)); break;
    case HM_MARGINS: bytes(p, sizeof(MarginRecord)); break;
    default: break;
  }
  static int16_t next_id = 0;
  return int16_t(next_id++ & 0xFF);
}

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
  // One file, opened once: resolving a DOS path lists every folder on the way, which
  // would cost more than the reader. Each input is written over it and read from its start.
  static const std::string path = [] {
    char folder[] = "/tmp/kvfuzz.XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    return std::string(folder) + "/input";
  }();
  static HFILE file = [] {
    std::ofstream(path, std::ios::binary | std::ios::trunc).flush();
    HFILE f = _lopen(kvhost::dos_path(path).c_str(), READ);
    if (f == HFILE_ERROR) std::abort();
    return f;
  }();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  _llseek(file, 0, 0);
  uint32_t sum = 0;
  import(instance, 0, file, &sum, &touching_host);
}

}  // namespace kvfuzz

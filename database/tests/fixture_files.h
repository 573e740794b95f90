// Test helpers: the fixture files beside the tests, and a fresh module context.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db_context.h"
#include "db_document_header.h"

using namespace kvdbmn;

inline std::vector<uint8_t> fixtureBytes(const std::string& name) {
  const char* root = std::getenv("KV_SOURCE_DIR");
  std::string path = std::string(root ? root : ".") + "/database/tests/fixtures/" + name;
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::string testNotice() { return "Test notice"; }

// Every test starts with an empty, ready context and the test notice.
struct FreshContext {
  FreshContext() {
    setNoticeSource(testNotice);
    initContext();
  }
  ~FreshContext() { discardContext(); }
};

inline RECT rectOf(int16_t l, int16_t t, int16_t r, int16_t b) {
  RECT rect;
  rect.left = l;
  rect.top = t;
  rect.right = r;
  rect.bottom = b;
  return rect;
}


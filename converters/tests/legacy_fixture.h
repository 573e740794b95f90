// The legacy readers' test documents (written by make_legacy_fixtures.py), imported with
// the error box of the converter answered and recorded.
#pragma once

#include "import_helper.h"

#include <gtest/gtest.h>
#include <w16/host.h>
#include <w16/windows.h>

#include <string>
#include <vector>

namespace kvtest {

struct Boxes {
  int shown = 0;
  std::vector<std::string> texts;
};

inline int answer_box(HWND box, void* data) {
  auto* boxes = static_cast<Boxes*>(data);
  ++boxes->shown;
  char text[256];
  for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT))
    if (GetWindowText(item, text, sizeof text) > 0) boxes->texts.emplace_back(text);
  EndDialog(box, IDOK);
  return 1;
}

inline Imported import_fixture(const char* library, const std::string& name, Boxes& boxes) {
  w16_host_on_modal(answer_box, &boxes);
  Imported got = import_bytes(library, read_file(std::string(KV_LEGACY_FIXTURES) + "/" + name));
  w16_host_on_modal(nullptr, nullptr);
  return got;
}

inline constexpr char kUnreadable[] =
    "Unable to Read This File.\nUse the 'Save ASCII' command in your old word processor.";

}  // namespace kvtest

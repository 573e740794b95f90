// What the end-to-end OLE tests share: a container of the test's own (a client record that
// logs what it hears, a document registered with OLECLI, a memory stream), a chart file
// written with the module's own code, and the frames OLECLI starts as the test's children.
#pragma once

#include <gtest/gtest.h>

#include <w16/ole.h>
#include <w16/windows.h>

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ole_e2e {

inline constexpr const char* kProtocol = "StdFileEditing";

// Serves the session and pumps this process's queue for about ms milliseconds.
void serve_for(int ms);
// Serves until done answers true; false when ms pass first.
bool serve_until(const std::function<bool()>& done, int ms = 30000);

// The container's client record: every notification it hears, in order.
struct Client {
  OLECLIENT base;
  std::vector<int> heard;
  Client();
  bool has_heard(int what) const;
};

struct MemoryStream {
  OLESTREAM base;
  std::vector<uint8_t> bytes;
  size_t at = 0;
  MemoryStream();
};

// A bar chart of three categories and two series, written to path with the module's own
// file code; the path back.
std::string write_sales_chart(const std::string& path = "C:\\SALES.CHT");

// A chart's Native bytes and picture as the container's object holds them.
std::vector<uint8_t> native_of(LPOLEOBJECT object);
std::vector<uint8_t> picture_bits_of(LPOLEOBJECT object);

// Pixels of an object drawn by how into a 300 x 200 white bitmap.
struct Drawing {
  std::vector<uint32_t> pixels;
  OLESTATUS status = OLE_OK;
};
Drawing draw(LPOLEOBJECT o, const std::function<OLESTATUS(LPOLEOBJECT, HDC, const RECT*)>& how);
Drawing ole_draw(LPOLEOBJECT o);

// The frames this test started (its children still running), each waited for when it
// ended; frames_ended waits, serving, until none runs.
std::vector<pid_t> running_frames();
bool frames_ended(int ms = 30000);
void end_started_frames();

// The frame's window as this process reaches it (a proxy), 0 when none runs.
HWND frame_window();

// The installation's registry entries written, a client document registered.
class OleEndToEnd : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // An embedded copy of the chart file, its creation finished.
  LPOLEOBJECT embed_file(const std::string& path, const char* name = "chart");
  LHCLIENTDOC doc = 0;
  Client client;
};

}  // namespace ole_e2e

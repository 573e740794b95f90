// Charts embedded in a container of this process, served by the real frame that OLECLI
// starts from the registration database: a chart file embedded and drawn through the
// chart object handler as its picture draws it; the picture read by wmf2svg; damaged
// Native drawn from the picture.
#include <gtest/gtest.h>

#include <w16/host.h>
#include <w16/ole.h>
#include <w16/shellapi.h>
#include <w16/windows.h>
#include <w16/winexec.h>

#include "chart_block.h"
#include "chart_file.h"
#include "shell/session.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <string>
#include <csignal>
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr const char* kProtocol = "StdFileEditing";

void serve_for(int ms) {
  pollfd p{w16::session::listen_fd(), POLLIN, 0};
  poll(&p, 1, ms);
  w16::session::serve_pending();
  w16_host_pump();
}

bool serve_until(const std::function<bool()>& done, int ms = 30000) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    serve_for(20);
  }
  return true;
}

struct Client {
  OLECLIENT base;
  std::vector<int> heard;
};
int callback(LPOLECLIENT c, OLE_NOTIFICATION what, LPOLEOBJECT) {
  reinterpret_cast<Client*>(c)->heard.push_back(what);
  return TRUE;
}
OLECLIENTVTBL g_client_methods = {callback};

bool heard(const Client& c, int what) { return std::find(c.heard.begin(), c.heard.end(), what) != c.heard.end(); }

// A bar chart of three categories and two series, written with the module's own file code.
std::string chart_file() {
  using namespace kvchrt;
  std::vector<uint8_t> cells;
  CellTable t;
  t.rows = 3;
  t.columns = 4;
  append_text_cell(cells, "");
  for (const char* c : {"North", "South", "West"}) {
    append_text_cell(cells, c);
    t.category_labels.push_back(c);
  }
  for (int k = 0; k < 2; ++k) {
    t.series_labels.push_back(k ? "1994" : "1993");
    append_text_cell(cells, t.series_labels.back());
    for (int j = 0; j < 3; ++j) append_number_cell(cells, 10.0 * (j + 1) + 5 * k);
  }
  t.cells = cells;
  HGLOBAL block = buildChartBlock(0, t);
  set_chart_width(block, 4320);
  set_chart_height(block, 2880);
  EXPECT_TRUE(write_chart_file("C:\\SALES.CHT", block, ChartReference{}));
  GlobalFree(block);
  return "C:\\SALES.CHT";
}

// Frames this test started that are still running end with it.
void end_started_frames() {
  DIR* proc = opendir("/proc");
  if (!proc) return;
  while (dirent* e = readdir(proc)) {
    pid_t pid = atoi(e->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    int ppid = 0;
    char state = 0;
    if (sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid()) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  closedir(proc);
}

struct MemoryStream {
  OLESTREAM base;
  std::vector<uint8_t> bytes;
  size_t at;
};
DWORD stream_get(LPOLESTREAM s, void* out, DWORD n) {
  auto* m = reinterpret_cast<MemoryStream*>(s);
  size_t take = std::min<size_t>(n, m->bytes.size() - m->at);
  if (take) std::memcpy(out, m->bytes.data() + m->at, take);
  m->at += take;
  return DWORD(take);
}
DWORD stream_put(LPOLESTREAM s, const void* p, DWORD n) {
  auto* m = reinterpret_cast<MemoryStream*>(s);
  m->bytes.insert(m->bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
  return n;
}
OLESTREAMVTBL g_stream_methods = {stream_get, stream_put};

struct Drawing {
  std::vector<uint32_t> pixels;
  OLESTATUS status;
};

Drawing draw(LPOLEOBJECT o, const std::function<OLESTATUS(LPOLEOBJECT, HDC, const RECT*)>& how) {
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, 300, 200);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, bm);
  PatBlt(dc, 0, 0, 300, 200, WHITENESS);
  RECT bounds{0, 0, 300, 200};
  Drawing d;
  d.status = how(o, dc, &bounds);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) d.pixels.push_back(GetPixel(dc, x, y) & 0xFFFFFF);
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
  return d;
}

class ChartEmbedding : public testing::Test {
 protected:
  void SetUp() override {
    W16ScreenSettings s{1024, 768, 96, 96, 0, 1};
    w16_host_start(W16_HOST_HEADLESS, &s);
    // The installation's entries, written as the start command writes them.
    ASSERT_GE(WinExec("KVINSTALL", SW_HIDE), 32u);
    int status = 0;
    ASSERT_GT(waitpid(-1, &status, 0), 0);
    ASSERT_EQ(OleRegisterClientDoc("KvContainer", "C:\\BOOK.DOC", 0, &doc), OLE_OK);
    client.base.lpvtbl = &g_client_methods;
  }
  void TearDown() override { end_started_frames(); }
  LHCLIENTDOC doc = 0;
  Client client;
};

TEST_F(ChartEmbedding, AnEmbeddedChartFileDrawsThroughTheHandlerAsItsPictureDraws) {
  std::string path = chart_file();
  LPOLEOBJECT obj = nullptr;
  ASSERT_EQ(OleCreateFromFile(kProtocol, &client.base, "KVChart", path.c_str(), doc, "chart", &obj, olerender_draw, 0),
            OLE_WAIT_FOR_RELEASE);
  ASSERT_TRUE(serve_until([&] { return heard(client, OLE_RELEASE); }));
  EXPECT_EQ(OleQueryReleaseError(obj), OLE_OK);
  LONG type = 0;
  OleQueryType(obj, &type);
  EXPECT_EQ(type, OT_EMBEDDED);
  RECT bounds{};
  EXPECT_EQ(OleQueryBounds(obj, &bounds), OLE_OK);
  EXPECT_GT(bounds.right, 0);
  EXPECT_LT(bounds.bottom, 0);

  // Through the handler (OBJDRAW, the chart module loaded in this process) and through the
  // picture, the same chart.
  HINSTANCE chart_module = LoadLibrary("KVCHRT");
  ASSERT_GE(chart_module, 32);
  Drawing handler = draw(obj, [](LPOLEOBJECT o, HDC dc, const RECT* r) { return OleDraw(o, dc, r, nullptr, 0); });
  EXPECT_EQ(handler.status, OLE_OK);
  // The same object loaded by OLECLI's default, without the handler, draws its picture.
  MemoryStream stream{{&g_stream_methods}, {}, 0};
  ASSERT_EQ(OleSaveToStream(obj, &stream.base), OLE_OK);
  LPOLEOBJECT plain = nullptr;
  ASSERT_EQ(DefLoadFromStream(&stream.base, kProtocol, &client.base, doc, "plain", &plain), OLE_OK);
  Drawing picture = draw(plain, [](LPOLEOBJECT o, HDC dc, const RECT* r) { return OleDraw(o, dc, r, nullptr, 0); });
  EXPECT_EQ(OleDelete(plain), OLE_OK);
  EXPECT_EQ(picture.status, OLE_OK);
  size_t inked = 0, same = 0, by_handler = 0, by_picture = 0;
  for (size_t i = 0; i < handler.pixels.size(); ++i) {
    bool a = handler.pixels[i] != 0xFFFFFF, b = picture.pixels[i] != 0xFFFFFF;
    inked += a || b;
    same += a == b && (a || b);
    by_handler += a;
    by_picture += b;
  }
  EXPECT_GT(by_handler, 500u);
  EXPECT_GT(by_picture, 500u);
  EXPECT_GT(same * 10, inked * 8) << "the handler's drawing and the picture differ";

  EXPECT_EQ(OleDelete(obj), OLE_OK);
  FreeLibrary(chart_module);
}

}  // namespace

namespace {

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(ChartEmbedding, ThePictureReadsInWmf2svgAndDamagedNativeDrawsFromIt) {
  std::string path = chart_file();
  LPOLEOBJECT obj = nullptr;
  ASSERT_EQ(OleCreateFromFile(kProtocol, &client.base, "KVChart", path.c_str(), doc, "chart", &obj, olerender_draw, 0),
            OLE_WAIT_FOR_RELEASE);
  ASSERT_TRUE(serve_until([&] { return heard(client, OLE_RELEASE); }));

  // The picture as a .wmf file, read by an independent reader of the format.
  HANDLE h = 0;
  ASSERT_EQ(OleGetData(obj, CF_METAFILEPICT, &h), OLE_OK);
  METAFILEPICT pict = *static_cast<METAFILEPICT*>(GlobalLock(h));
  GlobalUnlock(h);
  HGLOBAL bits = GetMetaFileBits(CopyMetaFile(pict.hMF, nullptr));
  ASSERT_TRUE(bits);
  const std::string home = std::getenv("W16_HOME");
  const std::string wmf = home + "/chart.wmf", svg = home + "/chart.svg";
  {
    std::ofstream out(wmf, std::ios::binary);
    out.write(static_cast<const char*>(GlobalLock(bits)), std::streamsize(GlobalSize(bits)));
    GlobalUnlock(bits);
  }
  GlobalFree(bits);
  if (std::system("command -v wmf2svg > /dev/null") != 0) GTEST_SKIP() << "wmf2svg is not installed";
  ASSERT_EQ(std::system(("wmf2svg -o '" + svg + "' '" + wmf + "'").c_str()), 0);
  std::ifstream in(svg);
  std::stringstream text;
  text << in.rdbuf();
  for (const char* label : {">North<", ">South<", ">West<"}) EXPECT_NE(text.str().find(label), std::string::npos) << label;
  EXPECT_GE(count_of(text.str(), "<rect"), 6u) << "a filled shape per bar";

  // Native that fails the chart's check: the handler draws the picture instead, and the
  // server refuses it on activation.
  MemoryStream stream{{&g_stream_methods}, {}, 0};
  ASSERT_EQ(OleSaveToStream(obj, &stream.base), OLE_OK);
  // The record's Native follows its type and three names (all with 32-bit lengths).
  size_t at = 12;
  for (int name = 0; name < 3; ++name) at += 4 + (stream.bytes[at] | stream.bytes[at + 1] << 8);
  const size_t native = at + 4;
  stream.bytes[native + 4] = 0xFF;  // the block's total size (offset 4) beyond the data
  stream.bytes[native + 5] = 0x7F;
  LPOLEOBJECT damaged = nullptr;
  ASSERT_EQ(OleLoadFromStream(&stream.base, kProtocol, &client.base, doc, "damaged", &damaged), OLE_OK);
  Drawing through_handler = draw(damaged, [](LPOLEOBJECT o, HDC dc, const RECT* r) { return OleDraw(o, dc, r, nullptr, 0); });
  EXPECT_EQ(through_handler.status, OLE_OK);
  stream.at = 0;
  LPOLEOBJECT plain = nullptr;
  ASSERT_EQ(DefLoadFromStream(&stream.base, kProtocol, &client.base, doc, "plain", &plain), OLE_OK);
  Drawing picture = draw(plain, [](LPOLEOBJECT o, HDC dc, const RECT* r) { return OleDraw(o, dc, r, nullptr, 0); });
  EXPECT_EQ(through_handler.pixels, picture.pixels);
  EXPECT_EQ(OleDelete(plain), OLE_OK);
  EXPECT_EQ(OleDelete(damaged), OLE_OK);
  EXPECT_EQ(OleDelete(obj), OLE_OK);
}

}  // namespace

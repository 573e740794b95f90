// The object handlers in a container's process, with the real frame running in a
// process of its own (each test in its own session folder): a stored chart makes a frame
// that runs without its chart module load it, and the object draws through the module's
// OBJDRAW here; when the container frees the module the handler hears of it and binds it
// again at the next drawing, through the frame when one runs, else drawing the picture.
// The spreadsheet handler asks the same frame for its module alike.
#include <gtest/gtest.h>

#include <w16/host.h>
#include <w16/ole.h>
#include <w16/shellapi.h>
#include <w16/windows.h>

#include "chart_block.h"
#include "chart_module.h"
#include "chart_object.h"
#include "shell/session.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kProtocol = "StdFileEditing";
constexpr COLORREF kPictureBlue = RGB(0, 0, 255);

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

// Whether the process has the library mapped, as the kernel sees it.
bool maps_library(pid_t pid, const std::string& file) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.size() >= file.size() + 1 && line.compare(line.size() - file.size() - 1, std::string::npos, "/" + file) == 0)
      return true;
  return false;
}

HANDLE block_of(const void* bytes, size_t n) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(n));
  std::memcpy(GlobalLock(h), bytes, n);
  GlobalUnlock(h);
  return h;
}

// A bar chart of three categories and two series, laid out: the whole block, face count 0,
// as the chart server hands its Native.
std::vector<uint8_t> chart_native() {
  using namespace kvchrt;
  std::vector<uint8_t> cells;
  CellTable t;
  t.rows = 3;
  t.columns = 3;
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
  if (!chart_module().printer) chart_module().printer = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  HGLOBAL block = buildChartBlock(0, t);
  set_chart_width(block, 4320);
  set_chart_height(block, 2880);
  DWORD laid = chartObjectProc(block, CO_LAYOUT, 0, 0);
  if (object_block(laid)) block = object_block(laid);
  const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
  std::vector<uint8_t> bytes(p, p + GlobalSize(block));
  GlobalUnlock(block);
  GlobalFree(block);
  return bytes;
}

// A blue picture over the whole of its 1000 x 500 HIMETRIC: what the default draws.
HANDLE blue_picture() {
  HDC dc = CreateMetaFile(nullptr);
  SetWindowOrg(dc, 0, 0);
  SetWindowExt(dc, 10, 10);
  HBRUSH brush = CreateSolidBrush(kPictureBlue);
  SelectObject(dc, brush);
  SelectObject(dc, GetStockObject(NULL_PEN));
  Rectangle(dc, 0, 0, 11, 11);
  HMETAFILE mf = CloseMetaFile(dc);
  DeleteObject(brush);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(METAFILEPICT));
  *static_cast<METAFILEPICT*>(GlobalLock(h)) = METAFILEPICT{MM_ANISOTROPIC, 1000, 500, mf};
  GlobalUnlock(h);
  return h;
}

struct Client {
  OLECLIENT base;
};
int callback(LPOLECLIENT, OLE_NOTIFICATION, LPOLEOBJECT) { return TRUE; }
OLECLIENTVTBL g_client_methods = {callback};

struct MemoryStream {
  OLESTREAM base;
  std::vector<uint8_t> bytes;
  size_t at = 0;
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

std::vector<COLORREF> drawn(const std::function<OLESTATUS(HDC, const RECT*)>& how, OLESTATUS* status) {
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, 240, 160);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, bm);
  PatBlt(dc, 0, 0, 240, 160, WHITENESS);
  RECT bounds{0, 0, 240, 160};
  *status = how(dc, &bounds);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 240; ++x) pixels.push_back(GetPixel(dc, x, y) & 0xFFFFFF);
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
  return pixels;
}

size_t count_of(const std::vector<COLORREF>& pixels, COLORREF c) {
  return size_t(std::count(pixels.begin(), pixels.end(), c & 0xFFFFFF));
}

using ObjDraw = int (*)(HGLOBAL, HDC, const RECT*, const RECT*, HDC);

class HandlerWithFrame : public testing::Test {
 protected:
  void SetUp() override {
    W16ScreenSettings s{1024, 768, 96, 96, 0, 1};
    w16_host_start(W16_HOST_HEADLESS, &s);
    // The class's handler, as the installation registers it; no server command line, so
    // only a running frame can bind the module.
    RegSetValue(HKEY_CLASSES_ROOT, "KVChart\\protocol\\StdFileEditing\\handler", REG_SZ, "KVCTHD", 6);
    ASSERT_EQ(OleRegisterClientDoc("KvContainer", "C:\\BOOK.DOC", 0, &doc), OLE_OK);
    native = chart_native();
    ASSERT_GT(native.size(), 100u);
  }
  void TearDown() override {
    if (frame > 0) {
      kill(frame, SIGKILL);
      waitpid(frame, nullptr, 0);
    }
  }

  // The frame program itself, started plainly (not for embedding), up once its frame
  // window can be found from this process.
  void start_frame() {
    std::string program = std::string(std::getenv("KV_PROGRAM_DIR")) + "/KAVELDOR";
    frame = fork();
    if (frame == 0) {
      // A test that dies leaves no frame behind.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      setenv("W16_HOST", "headless", 1);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(frame, 0);
    ASSERT_TRUE(serve_until([] { return FindWindow("KAVELDOR", nullptr) != 0; })) << "the frame did not start";
  }

  // The chart as a container stores it: made by OLECLI's default from the clipboard (no
  // handler), saved to a stream.
  std::vector<uint8_t> stored_chart() {
    EXPECT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    SetClipboardData(RegisterClipboardFormat("Native"), block_of(native.data(), native.size()));
    static const char owner[] = "KVChart\0\0Chart\0";
    SetClipboardData(RegisterClipboardFormat("OwnerLink"), block_of(owner, sizeof owner));
    SetClipboardData(CF_METAFILEPICT, blue_picture());
    CloseClipboard();
    LPOLEOBJECT made = nullptr;
    EXPECT_EQ(DefCreateFromClip(kProtocol, &client.base, doc, "made", &made, olerender_draw, 0), OLE_OK);
    MemoryStream stream{{&g_stream_methods}, {}, 0};
    if (made) {
      EXPECT_EQ(OleSaveToStream(made, &stream.base), OLE_OK);
      EXPECT_EQ(OleDelete(made), OLE_OK);
    }
    return stream.bytes;
  }

  LPOLEOBJECT load(const std::vector<uint8_t>& bytes, const char* name) {
    MemoryStream stream{{&g_stream_methods}, bytes, 0};
    LPOLEOBJECT obj = nullptr;
    EXPECT_EQ(OleLoadFromStream(&stream.base, kProtocol, &client.base, doc, name, &obj), OLE_OK);
    return obj;
  }

  std::vector<COLORREF> drawn_by_ole(LPOLEOBJECT obj, OLESTATUS* status) {
    return drawn([obj](HDC dc, const RECT* r) { return OleDraw(obj, dc, r, nullptr, 0); }, status);
  }

  // The module's own drawing of the same Native, called directly.
  std::vector<COLORREF> drawn_by_module() {
    HMODULE module = GetModuleHandle("KVCHRT");
    EXPECT_TRUE(module);
    auto draw = module ? reinterpret_cast<ObjDraw>(GetProcAddress(module, "OBJDRAW")) : nullptr;
    EXPECT_TRUE(draw);
    HANDLE h = block_of(native.data(), native.size());
    OLESTATUS status = OLE_ERROR_GENERIC;
    std::vector<COLORREF> pixels =
        drawn([&](HDC dc, const RECT* r) { return draw ? OLESTATUS(draw(h, dc, r, nullptr, 0)) : OLE_ERROR_GENERIC; },
              &status);
    EXPECT_EQ(status, OLE_OK);
    GlobalFree(h);
    return pixels;
  }

  LHCLIENTDOC doc = 0;
  Client client{{&g_client_methods}};
  std::vector<uint8_t> native;
  pid_t frame = -1;
};

TEST_F(HandlerWithFrame, AStoredChartMakesTheFrameLoadItsChartModuleAndDrawsThroughIt) {
  std::vector<uint8_t> stored = stored_chart();
  ASSERT_FALSE(stored.empty());
  start_frame();
  EXPECT_FALSE(maps_library(frame, "KVCHRT.so")) << "a plain start keeps the chart module unloaded";
  EXPECT_FALSE(GetModuleHandle("KVCHRT"));

  LPOLEOBJECT obj = load(stored, "chart");
  ASSERT_TRUE(obj);
  EXPECT_TRUE(maps_library(frame, "KVCHRT.so")) << "the frame was asked for the chart module";
  ASSERT_TRUE(GetModuleHandle("KVCHRT")) << "and the handler loaded it here";

  OLESTATUS status = OLE_ERROR_GENERIC;
  std::vector<COLORREF> pixels = drawn_by_ole(obj, &status);
  EXPECT_EQ(status, OLE_OK);
  EXPECT_EQ(count_of(pixels, kPictureBlue), 0u) << "drawn from its picture, not through the module";
  EXPECT_GT(pixels.size() - count_of(pixels, RGB(255, 255, 255)), 500u);
  EXPECT_TRUE(pixels == drawn_by_module()) << "the object draws as the module draws its Native";

  RECT r{};
  EXPECT_EQ(OleQueryBounds(obj, &r), OLE_OK);
  EXPECT_EQ(r.right - r.left, 7620) << "the chart's 3 inches, not the picture's extents";
  EXPECT_EQ(OleDelete(obj), OLE_OK);
}

// The spreadsheet handler alike, through code 0: the frame loads the spreadsheet module,
// and the object draws through its OBJDRAW here.
TEST_F(HandlerWithFrame, ASheetObjectMakesTheFrameLoadTheSpreadsheetModule) {
  RegSetValue(HKEY_CLASSES_ROOT, "KVSS\\protocol\\StdFileEditing\\handler", REG_SZ, "KVSSHD", 6);
  start_frame();
  EXPECT_FALSE(maps_library(frame, "KVSS.so"));
  // The spreadsheet's Native: "KVSS", width and height in twips, a colour (red).
  static const char sheet[] = "KVSS\xA0\x05\xD0\x02\xFF\x00\x00";
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  SetClipboardData(RegisterClipboardFormat("Native"), block_of(sheet, sizeof sheet - 1));
  static const char owner[] = "KVSS\0\0Sheet1\0";
  SetClipboardData(RegisterClipboardFormat("OwnerLink"), block_of(owner, sizeof owner));
  SetClipboardData(CF_METAFILEPICT, blue_picture());
  CloseClipboard();
  LPOLEOBJECT obj = nullptr;
  ASSERT_EQ(OleCreateFromClip(kProtocol, &client.base, doc, "sheet", &obj, olerender_draw, 0), OLE_OK);
  EXPECT_TRUE(maps_library(frame, "KVSS.so")) << "the frame was asked for the spreadsheet module";
  EXPECT_TRUE(GetModuleHandle("KVSS"));
  OLESTATUS status = OLE_ERROR_GENERIC;
  std::vector<COLORREF> pixels = drawn_by_ole(obj, &status);
  EXPECT_EQ(status, OLE_OK);
  EXPECT_EQ(count_of(pixels, RGB(255, 0, 0)), pixels.size()) << "drawn by the module, not from the picture";
  EXPECT_EQ(OleDelete(obj), OLE_OK);
}

// After the container frees the chart module it loaded itself, the module's exit has told
// the handler, which binds again before it next draws: through the frame when one runs,
// else (no frame, no server registered) it draws the picture. Either way it never calls
// into the freed library.
class ChartModuleFreed : public HandlerWithFrame, public testing::WithParamInterface<bool> {};

TEST_P(ChartModuleFreed, TheNextDrawingBindsTheModuleAgainFirst) {
  const bool frame_runs = GetParam();
  std::vector<uint8_t> stored = stored_chart();
  if (frame_runs) start_frame();
  HINSTANCE own = LoadLibrary("KVCHRT");
  ASSERT_GE(own, 32);
  std::vector<COLORREF> by_module = drawn_by_module();

  LPOLEOBJECT obj = load(stored, "chart");
  ASSERT_TRUE(obj);
  if (frame_runs) {
    EXPECT_FALSE(maps_library(frame, "KVCHRT.so")) << "bound to the module found here";
  }
  OLESTATUS status = OLE_ERROR_GENERIC;
  EXPECT_TRUE(drawn_by_ole(obj, &status) == by_module);
  EXPECT_EQ(status, OLE_OK);

  FreeLibrary(own);
  ASSERT_FALSE(GetModuleHandle("KVCHRT"));
  std::vector<COLORREF> again = drawn_by_ole(obj, &status);
  EXPECT_EQ(status, OLE_OK);
  if (frame_runs) {
    EXPECT_TRUE(maps_library(frame, "KVCHRT.so")) << "the frame was asked for the module";
    EXPECT_TRUE(GetModuleHandle("KVCHRT"));
    EXPECT_TRUE(again == by_module);
  } else {
    EXPECT_FALSE(GetModuleHandle("KVCHRT"));
    EXPECT_EQ(count_of(again, kPictureBlue), again.size()) << "the default draws the picture";
  }
  EXPECT_EQ(OleDelete(obj), OLE_OK);
}

INSTANTIATE_TEST_SUITE_P(FrameRunningOrNot, ChartModuleFreed, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "FrameRuns" : "NothingRuns"; });

}  // namespace

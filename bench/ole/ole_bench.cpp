// OLE between processes. Native: the request and reply of 64 KB of Native data that
// OLECLI makes of a server over a conversation, against a bare socket pair carrying the
// same bytes between the same two processes. Drawing: the chart module's OBJDRAW, which
// the chart object handler draws with, against playing the metafile picture of the same
// chart.
#include <benchmark/benchmark.h>

#include <w16/host.h>
#include <w16/ole.h>
#include <w16/windows.h>

#include <kvchrt.h>
#include <kvutil.h>

#include "../common/paired_timing.h"
#include "chart_block.h"
#include "chart_module.h"
#include "chart_object.h"
#include "ole/conversation.h"
#include "shell/session.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Server, socket peer and client are all compiled from this constant, so the size sent and the
// size checked at the end agree.
constexpr size_t kNativeSize = 64 * 1024;
constexpr const char* kClass = "KvBench";

// The static flag lets main, serve and each benchmark call this freely; the host is started by the
// first call alone.
void start_screen() {
  static bool started = false;
  if (started) return;
  started = true;
  W16ScreenSettings s{640, 480, 96, 96, 0, 1};
  w16_host_start(W16_HOST_HEADLESS, &s);
}

// --- the server process: one document whose object gives 64 KB of Native ---

struct Doc {
  // Must stay the first member: get_object turns the server document pointer it is given back into
  // a Doc by a plain cast.
  OLESERVERDOC base;
  OLEOBJECT object;
};

// Gives the same 64 KB for whatever format is asked. A new block is allocated and filled on each
// request, so that cost is part of the OLE side's time.
OLESTATUS get_data(LPOLEOBJECT, OLECLIPFORMAT, HANDLE* out) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, kNativeSize);
  std::memset(GlobalLock(h), 0x5A, kNativeSize);
  GlobalUnlock(h);
  *out = h;
  return OLE_OK;
}
OLESTATUS ok_object(LPOLEOBJECT) { return OLE_OK; }
// The item name is not looked at; the one object in the document answers for it.
OLESTATUS get_object(LPOLESERVERDOC d, OLE_LPCSTR, LPOLEOBJECT* out, LPOLECLIENT) {
  *out = &reinterpret_cast<Doc*>(d)->object;
  return OLE_OK;
}
OLESTATUS ok_doc(LPOLESERVERDOC) { return OLE_OK; }

// The server role of this program, entered with --serve. The method tables are static, so entries
// not assigned here are null, and the captureless lambda in Create can reach doc. A failed
// registration returns 1, which the client notices only by finding no conversation.
int serve() {
  start_screen();
  static OLEOBJECTVTBL object_methods{};
  object_methods.GetData = get_data;
  object_methods.Release = ok_object;
  static OLESERVERDOCVTBL doc_methods{};
  doc_methods.GetObject = get_object;
  doc_methods.Release = ok_doc;
  static Doc doc{{&doc_methods}, {&object_methods}};
  static OLESERVERVTBL server_methods{};
  server_methods.Create = [](LPOLESERVER, LHSERVERDOC, OLE_LPCSTR, OLE_LPCSTR, LPOLESERVERDOC* out) {
    *out = &doc.base;
    return OLESTATUS(OLE_OK);
  };
  server_methods.Release = [](LPOLESERVER) { return OLESTATUS(OLE_OK); };
  static OLESERVER server{&server_methods};
  LHSERVER handle = 0;
  if (OleRegisterServer(kClass, &server, &handle, 0, OLE_SERVER_MULTI) != OLE_OK) return 1;
  // The 200 ms limit on poll lets the parent check run even when no request comes: once the
  // benchmark has gone and process 1 has adopted this process, the loop ends.
  for (;;) {
    pollfd p{w16::session::listen_fd(), POLLIN, 0};
    poll(&p, 1, 200);
    w16::session::serve_pending();
    if (getppid() == 1) return 0;
  }
}

// The bare peer: a 16-byte request in, the 64 KB reply out.
void echo(int fd) {
  // The 4 extra bytes make the reply 65,540 long. The reader's buffer must have the same size, or
  // bytes left in the socket would be taken for the next reply.
  std::vector<uint8_t> reply(kNativeSize + 4, 0x5A);
  uint8_t request[16];
  for (;;) {
    size_t got = 0;
    // A stream socket may hand over the request in pieces, so it is gathered until all 16 bytes
    // are in.
    while (got < sizeof request) {
      ssize_t n = read(fd, request + got, sizeof request - got);
      // Zero means that the benchmark has closed its end, which is how this process is told to
      // finish. _exit skips the exit handlers copied from the parent by fork.
      if (n <= 0) _exit(0);
      got += size_t(n);
    }
    size_t at = 0;
    while (at < reply.size()) {
      ssize_t n = write(fd, reply.data() + at, reply.size() - at);
      if (n <= 0) _exit(0);
      at += size_t(n);
    }
  }
}

// Set at the start of main; the server is started from this path, and the module folder is derived
// from it.
std::string g_self;

void BM_NativeAcrossProcesses(benchmark::State& state) {
  start_screen();
  // The server is executed afresh because a bare fork would copy a host already started, along
  // with the flag in start_screen. If the exec fails, the child leaves with 127 and the wait for a
  // conversation runs out.
  pid_t server = fork();
  if (server == 0) {
    execl(g_self.c_str(), g_self.c_str(), "--serve", nullptr);
    _exit(127);
  }
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
  pid_t peer = fork();
  if (peer == 0) {
    // Without this the peer would itself hold the other end open, and its read would never report
    // the end of the connection.
    close(pair[0]);
    echo(pair[1]);
  }
  // With the parent's copy closed, a read on pair[0] ends if the peer dies instead of blocking.
  close(pair[1]);
  w16::ole::ConversationId c = 0;
  // The server needs time to register its class. 200 tries with 20 ms before each give it at least
  // 4 seconds.
  for (int i = 0; i < 200 && !c; ++i) {
    usleep(20000);
    c = w16::ole::converse_with(w16::ole::NameKind::class_name, kClass);
  }
  if (!c) {
    state.SkipWithError("the server did not start");
    kill(server, SIGKILL);
    kill(peer, SIGKILL);
    return;
  }
  w16::ole::WireMessage open;
  open.op = w16::ole::WireOp::open_document;
  open.names = {kClass, "bench", ""};
  std::optional<w16::ole::WireMessage> reply = w16::ole::call(c, open);
  // The target in the reply to the open request addresses the two messages that follow; without a
  // reply it stays 0.
  uint32_t holder = reply ? reply->target : 0;
  w16::ole::WireMessage get_object;
  get_object.op = w16::ole::WireOp::get_object;
  get_object.target = holder;
  // Sent once ahead of the timing, so the rounds measure the data request alone.
  w16::ole::call(c, get_object);
  w16::ole::WireMessage get;
  get.op = w16::ole::WireOp::get_data;
  get.target = holder;
  w16::ole::WireData format;
  format.name = "Native";
  get.data.push_back(format);

  std::vector<uint8_t> buffer(kNativeSize + 4);
  kvbench::PairedTiming timing;
  size_t received = 0;
  for (auto _ : state) {
    timing.round(
        [&] {
          std::optional<w16::ole::WireMessage> r = w16::ole::call(c, get);
          // No reply, or one without data, counts as 0 bytes. Each round overwrites the value, so
          // the check after the loop judges the last round.
          received = r && !r->data.empty() ? r->data[0].bytes.size() : 0;
        },
        [&] {
          uint8_t request[16] = {};
          if (write(pair[0], request, sizeof request) != ssize_t(sizeof request)) return;
          size_t at = 0;
          // 64 KB seldom arrives in one read, so the loop goes on until the full reply is in or
          // the peer is gone.
          while (at < buffer.size()) {
            ssize_t n = read(pair[0], buffer.data() + at, buffer.size() - at);
            if (n <= 0) break;
            at += size_t(n);
          }
        });
  }
  if (received != kNativeSize) state.SkipWithError("the Native data did not arrive whole");
  timing.report(state, "socketpair");
  w16::ole::hang_up(c);
  // Closing this end makes the peer leave its loop, so the waitpid for it returns. The server
  // would go on as long as this process lives and is therefore killed.
  close(pair[0]);
  kill(server, SIGKILL);
  waitpid(server, nullptr, 0);
  waitpid(peer, nullptr, 0);
}
BENCHMARK(BM_NativeAcrossProcesses)->Unit(benchmark::kMicrosecond)->Iterations(300);

// A bar chart of 4 categories and 3 series, as Native: the whole block, face count 0.
HGLOBAL chart_native() {
  using namespace kvchrt;
  // The cells run row by row: an empty corner and four categories, then three rows of a series
  // label and four numbers. That makes the 4 rows by 5 columns given in the table.
  std::vector<uint8_t> cells;
  CellTable t;
  t.rows = 4;
  t.columns = 5;
  append_text_cell(cells, "");
  for (const char* c : {"North", "South", "East", "West"}) {
    append_text_cell(cells, c);
    t.category_labels.push_back(c);
  }
  // Series 1993 gets 10, 20, 30, 40; 1994 gets 15, 25, 35, 45; 1995 gets 20, 30, 40, 50.
  for (int k = 0; k < 3; ++k) {
    t.series_labels.push_back(std::to_string(1993 + k));
    append_text_cell(cells, t.series_labels.back());
    for (int j = 0; j < 4; ++j) append_number_cell(cells, 10.0 * (j + 1) + 5 * k);
  }
  t.cells = cells;
  // The layout measures text on the printer information context, as the module's does.
  if (!chart_module().printer) chart_module().printer = _GETPRINTERIC();
  HGLOBAL block = buildChartBlock(0, t);
  // The size is set before the layout that uses it. Its 4:3 shape is that of the 400 by 300 bitmap
  // drawn on below.
  set_chart_width(block, 5760);
  set_chart_height(block, 4320);
  DWORD laid = chartObjectProc(block, CO_LAYOUT, 0, 0);
  // The layout's result may carry a block, which then is the one to use; if it carries none, the
  // block built above is returned.
  return object_block(laid) ? object_block(laid) : block;
}

void BM_DrawThroughTheChartModuleAgainstThePicture(benchmark::State& state) {
  start_screen();
  HINSTANCE module = LoadLibrary("KVCHRT");
  // LoadLibrary reports failure as a value below 32, not only as 0.
  if (module < 32) {
    state.SkipWithError("KVCHRT did not load");
    return;
  }
  auto draw = reinterpret_cast<int (*)(HGLOBAL, HDC, const RECT*, const RECT*, HDC)>(GetProcAddress(module, "OBJDRAW"));
  HGLOBAL native = chart_native();
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  // Made compatible with the screen, not with dc: a new memory context holds a monochrome bitmap,
  // and a bitmap matched to it would be monochrome too.
  HBITMAP bm = CreateCompatibleBitmap(screen, 400, 300);
  ReleaseDC(0, screen);
  SelectObject(dc, bm);
  RECT bounds{0, 0, 400, 300};
  // The picture: the same drawing recorded.
  HDC meta = CreateMetaFile(nullptr);
  // Recorded by the same function with the same bounds, so both sides of the timing produce the
  // same picture.
  draw(native, meta, &bounds, nullptr, 0);
  HMETAFILE picture = CloseMetaFile(meta);
  int drawn = 0;
  kvbench::PairedTiming timing;
  for (auto _ : state) {
    timing.round([&] { drawn = draw(native, dc, &bounds, nullptr, 0); }, [&] { PlayMetaFile(dc, picture); });
  }
  // OBJDRAW returns 0 when it has drawn; the value tested is that of the last round.
  if (drawn != 0) state.SkipWithError("OBJDRAW refused the chart");
  timing.report(state, "metafile");
  DeleteMetaFile(picture);
  // The context goes before the bitmap, since a bitmap still selected into a context cannot be
  // deleted.
  DeleteDC(dc);
  DeleteObject(bm);
  GlobalFree(native);
}
BENCHMARK(BM_DrawThroughTheChartModuleAgainstThePicture)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
  g_self = std::filesystem::read_symlink("/proc/self/exe").string();
  // Decided before any folder is made: the server inherits W16_HOME and W16_SESSION_DIR from the
  // benchmark that started it, and so joins the same session.
  if (argc > 1 && std::string(argv[1]) == "--serve") return serve();
  if (!getenv("W16_HOME")) {
    static std::string home = (std::filesystem::temp_directory_path() / "w16bench.XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in the string itself, so home holds the real
    // folder afterwards.
    if (!mkdtemp(home.data())) return 2;
    setenv("W16_HOME", home.c_str(), 1);
    setenv("W16_SESSION_DIR", (home + "/session").c_str(), 1);
  }
  setenv("W16_HOST", "headless", 1);
  std::string folder = "Z:" + std::filesystem::path(g_self).parent_path().string() + "/";
  for (char& ch : folder) ch = ch == '/' ? '\\' : ch;
  start_screen();
  _INITUTILLIBRARY(0, folder.c_str(), 0x0A03, 0x0006);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}

/*
 * Gives the OLE tests a container that lives in the test process: notifications are logged in a
 * Client, and waits are written as conditions over that log or over the child processes. Waits go
 * through serve_until, which keeps answering the session and pumping messages, because the frames
 * are separate processes that talk to this one. Child processes are found through /proc rather
 * than from a list of starts, since OLECLI starts frames by itself. SetUp must have run before a
 * chart is embedded or linked.
 */
#include "ole_e2e_support.h"

#include <w16/host.h>
#include <w16/winexec.h>

#include "chart_block.h"
#include "chart_file.h"
#include "shell/session.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ole_e2e {

namespace {

// The cast relies on base being the first member of Client.
int callback(LPOLECLIENT c, OLE_NOTIFICATION what, LPOLEOBJECT) {
  reinterpret_cast<Client*>(c)->heard.push_back(what);
  return TRUE;
}
OLECLIENTVTBL g_client_methods = {callback};

// A read past the end is cut short: with 10 bytes held and at = 8, asking for 4 copies 2 and
// returns 2, and the next read returns 0.
DWORD stream_get(LPOLESTREAM s, void* out, DWORD n) {
  auto* m = reinterpret_cast<MemoryStream*>(s);
  size_t take = std::min<size_t>(n, m->bytes.size() - m->at);
  if (take) std::memcpy(out, m->bytes.data() + m->at, take);
  m->at += take;
  return DWORD(take);
}
// Appends at the end whatever the read position is, so at stays where reading left it.
DWORD stream_put(LPOLESTREAM s, const void* p, DWORD n) {
  auto* m = reinterpret_cast<MemoryStream*>(s);
  m->bytes.insert(m->bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
  return n;
}
OLESTREAMVTBL g_stream_methods = {stream_get, stream_put};

std::vector<uint8_t> bytes_of(HANDLE h) {
  std::vector<uint8_t> out;
  if (!h) return out;
  const auto* p = static_cast<const uint8_t*>(GlobalLock(h));
  if (p) out.assign(p, p + GlobalSize(h));
  GlobalUnlock(h);
  return out;
}

// The children of this process, alive or ended but not yet waited for.
std::vector<pid_t> children() {
  std::vector<pid_t> out;
  DIR* proc = opendir("/proc");
  if (!proc) return out;
  while (dirent* e = readdir(proc)) {
    pid_t pid = atoi(e->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The process name stands in parentheses and may itself hold spaces or ")", so the fields are
    // read after the last one. A process that vanished since readdir leaves an empty line and is
    // skipped.
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    int ppid = 0;
    char state = 0;
    if (sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid()) out.push_back(pid);
  }
  closedir(proc);
  return out;
}

}  // namespace

void serve_for(int ms) {
  pollfd p{w16::session::listen_fd(), POLLIN, 0};
  // Wakes early when the session has a request, so ms limits the wait, not the serving after it.
  poll(&p, 1, ms);
  w16::session::serve_pending();
  w16_host_pump();
}

bool serve_until(const std::function<bool()>& done, int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The condition is tested before the clock, so it runs at least once and a success at the last
  // moment still counts.
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    serve_for(20);
  }
  return true;
}

Client::Client() { base.lpvtbl = &g_client_methods; }

bool Client::has_heard(int what) const { return std::find(heard.begin(), heard.end(), what) != heard.end(); }

MemoryStream::MemoryStream() { base.lpstbl = &g_stream_methods; }

std::string write_sales_chart(const std::string& path) {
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
    // Cells go row by row, label first: 1993 gets 10, 20, 30 and 1994 gets 15, 25, 35, which with
    // the heading row makes 3 x 4 cells.
    for (int j = 0; j < 3; ++j) append_number_cell(cells, 10.0 * (j + 1) + 5 * k);
  }
  t.cells = cells;
  HGLOBAL block = buildChartBlock(0, t);
  set_chart_width(block, 4320);
  set_chart_height(block, 2880);
  EXPECT_TRUE(write_chart_file(path.c_str(), block, ChartReference{}));
  GlobalFree(block);
  return path;
}

std::vector<uint8_t> native_of(LPOLEOBJECT object) {
  HANDLE h = 0;
  if (OleGetData(object, RegisterClipboardFormat("Native"), &h) != OLE_OK) return {};
  return bytes_of(h);
}

std::vector<uint8_t> picture_bits_of(LPOLEOBJECT object) {
  HANDLE h = 0;
  if (OleGetData(object, CF_METAFILEPICT, &h) != OLE_OK || !h) return {};
  METAFILEPICT pict = *static_cast<METAFILEPICT*>(GlobalLock(h));
  GlobalUnlock(h);
  // GetMetaFileBits takes over the metafile it is given, so it gets a memory copy and the object's
  // own picture stays usable.
  HGLOBAL bits = GetMetaFileBits(CopyMetaFile(pict.hMF, nullptr));
  std::vector<uint8_t> out = bytes_of(bits);
  if (bits) GlobalFree(bits);
  return out;
}

Drawing draw(LPOLEOBJECT o, const std::function<OLESTATUS(LPOLEOBJECT, HDC, const RECT*)>& how) {
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen, as a new memory DC would yield a monochrome bitmap.
  HBITMAP bm = CreateCompatibleBitmap(screen, 300, 200);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, bm);
  PatBlt(dc, 0, 0, 300, 200, WHITENESS);
  RECT bounds{0, 0, 300, 200};
  Drawing d;
  d.status = how(o, dc, &bounds);
  // Row by row: pixel (10, 2) lands at index 2 * 300 + 10 = 610.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) d.pixels.push_back(GetPixel(dc, x, y) & 0xFFFFFF);
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
  return d;
}

Drawing ole_draw(LPOLEOBJECT o) {
  return draw(o, [](LPOLEOBJECT obj, HDC dc, const RECT* r) { return OleDraw(obj, dc, r, nullptr, 0); });
}

std::vector<pid_t> running_frames() {
  std::vector<pid_t> alive;
  for (pid_t pid : children()) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) continue;  // it ended: waited for now
    alive.push_back(pid);
  }
  return alive;
}

bool frames_ended(int ms) {
  return serve_until([] { return running_frames().empty(); }, ms);
}

void end_started_frames() {
  for (pid_t pid : children()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

HWND frame_window() { return FindWindow("KAVELDOR", nullptr); }

void OleEndToEnd::SetUp() {
  W16ScreenSettings s{1024, 768, 96, 96, 0, 1};
  w16_host_start(W16_HOST_HEADLESS, &s);
  // The installation's entries, written as the start command writes them.
  ASSERT_GE(WinExec("KVINSTALL", SW_HIDE), 32u);
  int status = 0;
  // Waits for the installer, so that its entries exist before OLECLI needs them and it is not
  // later counted as a frame.
  ASSERT_GT(waitpid(-1, &status, 0), 0);
  ASSERT_EQ(OleRegisterClientDoc("KvContainer", "C:\\BOOK.DOC", 0, &doc), OLE_OK);
}

void OleEndToEnd::TearDown() { end_started_frames(); }

LPOLEOBJECT OleEndToEnd::embed_file(const std::string& path, const char* name) {
  LPOLEOBJECT obj = nullptr;
  EXPECT_EQ(OleCreateFromFile(kProtocol, &client.base, "KVChart", path.c_str(), doc, name, &obj, olerender_draw, 0),
            OLE_WAIT_FOR_RELEASE);
  EXPECT_TRUE(serve_until([&] { return client.has_heard(OLE_RELEASE); }));
  EXPECT_EQ(OleQueryReleaseError(obj), OLE_OK);
  // Forgets this OLE_RELEASE, or the next wait for one would succeed at once.
  client.heard.clear();
  return obj;
}

}  // namespace ole_e2e

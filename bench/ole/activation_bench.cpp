// Activating a chart object with the frame not running: OleActivate with the Edit verb
// until the server has shown the chart's window (the activation's OLE_RELEASE, which the
// server sends once its DoVerb with show has returned). OLECLI starts the frame from the
// registration database with " -Embedding", waits for the chart class to be served, opens
// the document with the object's Native and carries out the verb.
//
// Peer: the frame's own cold start, KAVELDOR started until its frame window answers a
// message from this process (found across the session and its message loop running).
//
// Rounds alternate which side goes first; after each side its frame is killed and reaped,
// so every start is cold as far as the program goes (the page cache stays warm for both).
#include <benchmark/benchmark.h>

#include <w16/host.h>
#include <w16/ole.h>
#include <w16/shellapi.h>
#include <w16/windows.h>
#include <w16/winexec.h>

#include <kvutil.h>

#include "chart_block.h"
#include "chart_module.h"
#include "chart_object.h"
#include "shell/session.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kProtocol = "StdFileEditing";
constexpr int kWaitMs = 60000;

std::string g_self;

void start_screen() {
  static bool started = false;
  if (started) return;
  started = true;
  W16ScreenSettings s{1024, 768, 96, 96, 0, 1};
  w16_host_start(W16_HOST_HEADLESS, &s);
}

bool serve_until(const std::function<bool()>& done) {
  Clock::time_point until = Clock::now() + std::chrono::milliseconds(kWaitMs);
  while (!done()) {
    if (Clock::now() > until) return false;
    pollfd p{w16::session::listen_fd(), POLLIN, 0};
    poll(&p, 1, 2);
    w16::session::serve_pending();
    w16_host_pump();
  }
  return true;
}

// Every child of this process (the frames it started) killed and reaped.
void end_children() {
  DIR* proc = opendir("/proc");
  if (!proc) return;
  while (dirent* e = readdir(proc)) {
    pid_t pid = atoi(e->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t close = line.rfind(')');
    int ppid = 0;
    char state = 0;
    if (close != std::string::npos && sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 &&
        ppid == getpid()) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  closedir(proc);
}

struct Client {
  OLECLIENT base;
  bool released = false;
  bool closed = false;
};
int callback(LPOLECLIENT c, OLE_NOTIFICATION what, LPOLEOBJECT) {
  auto* client = reinterpret_cast<Client*>(c);
  if (what == OLE_RELEASE) client->released = true;
  if (what == OLE_CLOSED) client->closed = true;
  return TRUE;
}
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

HANDLE block_of(const void* bytes, size_t n) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(n));
  std::memcpy(GlobalLock(h), bytes, n);
  GlobalUnlock(h);
  return h;
}

// A bar chart of four categories and three series, laid out, as the chart server's Native.
HGLOBAL chart_native() {
  using namespace kvchrt;
  std::vector<uint8_t> cells;
  CellTable t;
  t.rows = 4;
  t.columns = 4;
  append_text_cell(cells, "");
  for (const char* c : {"North", "South", "East", "West"}) {
    append_text_cell(cells, c);
    t.category_labels.push_back(c);
  }
  for (int k = 0; k < 3; ++k) {
    t.series_labels.push_back(std::to_string(1993 + k));
    append_text_cell(cells, t.series_labels.back());
    for (int j = 0; j < 4; ++j) append_number_cell(cells, 10.0 * (j + 1) + 5 * k);
  }
  t.cells = cells;
  if (!chart_module().printer) chart_module().printer = _GETPRINTERIC();
  HGLOBAL block = buildChartBlock(0, t);
  set_chart_width(block, 5760);
  set_chart_height(block, 4320);
  DWORD laid = chartObjectProc(block, CO_LAYOUT, 0, 0);
  return object_block(laid) ? object_block(laid) : block;
}

// The embedded chart as a container's document stores it: made by OLECLI's default from
// the clipboard, saved to a stream.
std::vector<uint8_t> stored_chart(LHCLIENTDOC doc, Client& client) {
  HGLOBAL native = chart_native();
  if (!OpenClipboard(0)) return {};
  EmptyClipboard();
  SetClipboardData(RegisterClipboardFormat("Native"), native);
  static const char owner[] = "KVChart\0\0Chart\0";
  SetClipboardData(RegisterClipboardFormat("OwnerLink"), block_of(owner, sizeof owner));
  CloseClipboard();
  LPOLEOBJECT made = nullptr;
  MemoryStream stream{{&g_stream_methods}, {}, 0};
  if (DefCreateFromClip(kProtocol, &client.base, doc, "made", &made, olerender_none, 0) != OLE_OK) return {};
  OleSaveToStream(made, &stream.base);
  OleDelete(made);
  return stream.bytes;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Ours: the stored object loaded, then timed from OleActivate to the server's release.
bool activate_once(LHCLIENTDOC doc, const std::vector<uint8_t>& stored, double& took) {
  Client client{{&g_client_methods}};
  MemoryStream stream{{&g_stream_methods}, stored, 0};
  LPOLEOBJECT obj = nullptr;
  // OLECLI's default loads it: the chart handler would bind its module, and so start the
  // frame, at the load already.
  if (DefLoadFromStream(&stream.base, kProtocol, &client.base, doc, "chart", &obj) != OLE_OK) return false;
  Clock::time_point start = Clock::now();
  OLESTATUS status = OleActivate(obj, 1, TRUE, TRUE, 0, nullptr);
  bool ok = status == OLE_OK || (status == OLE_WAIT_FOR_RELEASE && serve_until([&] { return client.released; }) &&
                                 OleQueryReleaseError(obj) == OLE_OK);
  took = seconds_since(start);
  if (!ok) fprintf(stderr, "activation: status %d, then %d\n", status, OleQueryReleaseError(obj));
  end_children();
  serve_until([&] { return client.closed || OleQueryReleaseStatus(obj) != OLE_BUSY; });
  OleDelete(obj);
  return ok;
}

// The peer: the frame started plainly until its window answers.
bool cold_start_once(double& took) {
  std::string program = std::filesystem::path(g_self).parent_path().string() + "/KAVELDOR";
  Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  HWND frame = 0;
  bool ok = pid > 0 && serve_until([&] { return (frame = FindWindow("KAVELDOR", nullptr)) != 0; });
  if (ok) SendMessage(frame, WM_NULL, 0, 0);
  took = seconds_since(start);
  if (!ok) fprintf(stderr, "cold start: the frame (process %d) did not answer\n", int(pid));
  end_children();
  return ok;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

void BM_ActivateWithTheFrameNotRunning(benchmark::State& state) {
  start_screen();
  // The installation's entries: the chart class's server command line among them.
  if (WinExec("KVINSTALL", SW_HIDE) < 32 || waitpid(-1, nullptr, 0) <= 0) {
    state.SkipWithError("the registration entries could not be written");
    return;
  }
  LHCLIENTDOC doc = 0;
  OleRegisterClientDoc("KvBench", "C:\\BENCH.DOC", 0, &doc);
  Client maker{{&g_client_methods}};
  std::vector<uint8_t> stored = stored_chart(doc, maker);
  if (stored.empty()) {
    state.SkipWithError("the chart object could not be made");
    return;
  }
  std::vector<double> ours, peer;
  bool ok = true;
  for (auto _ : state) {
    double a = 0, b = 0;
    if (ours.size() % 2) {
      ok = cold_start_once(b) && activate_once(doc, stored, a) && ok;
    } else {
      ok = activate_once(doc, stored, a) && cold_start_once(b) && ok;
    }
    ours.push_back(a);
    peer.push_back(b);
    state.SetIterationTime(a);
  }
  if (!ok) state.SkipWithError("an activation or a start failed");
  double o = median(ours), p = median(peer);
  state.counters["ours_ms"] = o * 1e3;
  state.counters["cold_start_ms"] = p * 1e3;
  state.counters["ratio_cold_start"] = p > 0 ? o / p : 0;
  OleRevokeClientDoc(doc);
}
BENCHMARK(BM_ActivateWithTheFrameNotRunning)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  g_self = std::filesystem::read_symlink("/proc/self/exe").string();
  if (!getenv("W16_HOME")) {
    static std::string home = (std::filesystem::temp_directory_path() / "w16bench.XXXXXX").string();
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
  end_children();
  return 0;
}

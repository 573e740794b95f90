// The terminal on a line, as a user runs it: the real frame headless on the real clock,
// COM1 a pseudo-terminal of the layer, lrzsz or cat on its far end. Bytes a second of wall
// time with the CPU time of this process (a spinning wait shows there):
// - 1 MB in each binary protocol and direction, beside lrzsz against itself on a socat
//   pseudo-terminal pair;
// - the intake of 4 MB a peer writes as fast as it can, beside 19200 baud and cat reading
//   the same through a socat pair;
// - a 1 MB plain text send without line delay, beside cat writing it through the pair.
#include <benchmark/benchmark.h>

#include <w16/host.h>
#include <w16/wincomm.h>
#include <w16/windows.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "frame/frame_start.h"
#include "frame/frame_state.h"
#include "term_ids.h"

namespace {

namespace fs = std::filesystem;
// Index of the terminal in the frame's module table, where terminal() finds its window.
constexpr int kTerminal = 5;

std::string g_home, g_link;
// Replies for the modal boxes still to come, first in first out: a benchmark queues them before
// the keystroke that opens the boxes, and answer() takes one per box.
std::vector<std::function<void(HWND)>> g_answers;

// User and system time of this process alone; RUSAGE_SELF leaves out running children, so what
// lrzsz, cat and socat use is not counted.
double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the command through sh in the folder and returns at once. Callers begin the command with
// exec, so the program takes over the shell's process and the pid is the one to kill or wait for.
pid_t shell(const fs::path& folder, const std::string& command) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    // Inherited descriptors, such as the held far end of the line, would otherwise stay open in
    // the peer for as long as it runs.
    for (int fd = 3; fd < 256; ++fd) close(fd);
    if (chdir(folder.c_str()) != 0) _exit(126);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Waits for a peer program until the deadline; one that has not ended by then is killed
// (lrzsz can wait for ever on a line that lost a byte), and the answer is false.
bool reap(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  // WNOHANG answers 0 only while the peer still runs. The exit status is not asked for, so true
  // means ended, not succeeded.
  while (waitpid(pid, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return false;
    }
    usleep(10000);
  }
  return true;
}

// Counted from the start of a run, not per program: both peers of a pair share one deadline.
constexpr auto kPeerLimit = std::chrono::seconds(120);

// The reply is copied and taken off the queue before it runs, because it may press OK and so open
// another box, whose call has to find the next reply in front. With nothing queued the box gets
// Enter.
int answer(HWND box, void*) {
  if (!g_answers.empty()) {
    auto next = g_answers.front();
    g_answers.erase(g_answers.begin());
    next(box);
  } else {
    w16_host_key(VK_RETURN, 0);
  }
  return 0;
}

// Does the work of a message loop: after the injected input it drains the queue, trying the
// current accelerator table, or the frame's own if there is none. TranslateAccelerator has already
// carried out the command when it returns nonzero, so that message must not be dispatched as well.
void frameInput(const std::function<void()>& inject) {
  inject();
  frame::FrameState& f = frame::state();
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    HACCEL table = f.current_accel ? f.current_accel : f.frame_accel;
    if (f.frame_window && table && TranslateAccelerator(f.frame_window, table, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  w16_host_pump();
}

HWND terminal() { return frame::state().modules.entries[kTerminal].window; }

std::string className(HWND window) {
  char name[40] = {};
  GetClassName(window, name, sizeof name);
  return name;
}

// Each edit control directly in the box gets the name, the class being compared without regard to
// case; then OK is sent and handled before this returns.
void nameTheFile(HWND box, const std::string& name) {
  for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT))
    if (lstrcmpi(className(item).c_str(), "edit") == 0) SetWindowText(item, name.c_str());
  SendMessage(box, WM_COMMAND, IDOK, 0);
}

// Holds the far end open between peers, -1 until setUp() has opened it. Without a holder the line
// would see a hangup when a peer exits; nothing is read or written through it.
int g_far = -1;

// The frame started, the terminal open and connected, a holder on the far end.
bool setUp() {
  // -1 is not tried, 0 failed, 1 ready. It goes to 0 before the work starts, so an early return
  // leaves a lasting failure and later benchmarks skip instead of trying again.
  static int ready = -1;
  if (ready >= 0) return ready == 1;
  ready = 0;
  const std::string dir = g_home + "/program";
  fs::create_directories(dir);
  const char* bin = std::getenv("KV_PROGRAM_DIR");
  if (!bin || !fs::exists(fs::path(bin) / "kaveldor.ini")) return false;
  for (const auto& e : fs::directory_iterator(bin))
    if (e.path().extension() == ".so") fs::create_symlink(e.path(), dir + "/" + e.path().filename().string());
  // The settings are copied, not linked like the modules, because a section is appended to them
  // below.
  fs::copy_file(std::string(bin) + "/kaveldor.ini", dir + "/kaveldor.ini");
  fs::copy_file(std::string(bin) + "/master.dat", dir + "/master.dat");
  std::ofstream(dir + "/kaveldor.ini", std::ios::app) << "\r\n[Terminal]\r\nDLPath=C:\\DL\r\n";
  fs::create_directories(g_home + "/drive_c/dl");
  // This and W16_COM1 have to be in place before the frame starts: K: is the folder just filled,
  // and g_link is the path by which peers reach the far end of COM1.
  setenv("W16_DRIVE_K", dir.c_str(), 1);
  g_link = g_home + "/com1";
  setenv("W16_COM1", ("pty:" + g_link).c_str(), 1);
  // Set before the frame starts, so that a box shown during the start is answered too.
  w16_host_on_modal(answer, nullptr);
  if (!frame::start_frame(GetModuleHandle("KAVELDOR"), "", "K:\\")) return false;
  w16_host_pump();
  RECT icon;
  GetWindowRect(terminal(), &icon);
  w16_host_double_click((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2, 1);
  w16_host_pump();
  frameInput([] { w16_host_key('N', W16_MOD_CTRL | W16_MOD_ALT); });
  // Opened only after the terminal has connected. Without O_CREAT a missing link is a failure, and
  // O_NOCTTY keeps the line from becoming the controlling terminal.
  g_far = open(g_link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (g_far < 0) return false;
  termios t{};
  tcgetattr(g_far, &t);
  // Raw mode belongs to the pseudo-terminal, not to this descriptor, so peers that open the link
  // later find it: no echo, no CR or LF translation, no control character taken out of the stream.
  cfmakeraw(&t);
  tcsetattr(g_far, TCSANOW, &t);
  fs::create_directories(g_home + "/far");
  ready = 1;
  return true;
}

// Text comes in lines of 64 bytes, 62 letters and CR LF; the letters follow the index, so byte 64
// is 'a' + 12, an 'm'. Binary data runs through all 256 values, control characters included, and
// shifts by one every 512 bytes: byte 0 is 0, byte 512 is 1.
void writeData(const fs::path& path, size_t size, bool text) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i)
    data[i] = text ? (i % 64 == 62 ? '\r' : i % 64 == 63 ? '\n' : char('a' + i % 26)) : char(i * 131 + (i >> 9));
  std::ofstream(path, std::ios::binary) << data;
}

// Bytes and seconds are totals over the iterations. 100 percent is one core busy throughout, so
// 0.5 s of CPU in 2 s gives 25; the pair benchmarks pass 0 because they do not measure it.
void report(benchmark::State& state, double bytes, double seconds, double cpu) {
  state.counters["bytes_per_second"] = bytes / seconds;
  state.counters["cpu_percent"] = 100.0 * cpu / seconds;
}

// Receive File or Send File of 1 MB with the protocol, lrzsz on the far end.
void BM_Terminal(benchmark::State& state) {
  if (!setUp()) {
    state.SkipWithError("the frame or the terminal could not be started");
    return;
  }
  const bool receiving = state.range(0) != 0;
  const int protocol = int(state.range(1));
  const fs::path far = g_home + "/far", drive_c = g_home + "/drive_c";
  double seconds = 0, cpu = 0;
  for (auto _ : state) {
    // The file lies with whichever side sends: the peer's folder for a receive, drive C: for a
    // send.
    writeData((receiving ? far : drive_c) / "file.bin", 1 << 20, false);
    std::string peer = receiving ? (protocol == 104 ? "sb -q file.bin" : "sx -q file.bin")
                                 : (protocol == 104 ? "rb -q -y" : protocol == 103 ? "rx -q -c -y file.bin" : "rx -q -y file.bin");
    // The peer is started before the keystroke, with the line as both its input and its output.
    const pid_t pid = shell(far, "exec " + peer + " <" + g_link + " >" + g_link);
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpuSeconds();
    // The replies must be queued in the order the boxes appear, protocol first. The list position
    // is the protocol number less 101, so 104, the YMODEM entry, selects 3.
    g_answers.push_back([protocol](HWND box) {
      SendDlgItemMessage(box, IDC_PROTOCOL, CB_SETCURSEL, WPARAM(protocol - 101), 0);
      SendMessage(box, WM_COMMAND, IDOK, 0);
    });
    // A YMODEM receive gets no name reply, as the sender transmits the name.
    if (!(receiving && protocol == 104)) g_answers.push_back([](HWND box) { nameTheFile(box, "C:\\FILE.BIN"); });
    frameInput([receiving] { w16_host_key(receiving ? VK_NEXT : VK_PRIOR, W16_MOD_CTRL); });
    // The clock stops when the command returns, so the time the peer takes to exit is left out.
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += cpuSeconds() - cpu_start;
    waitpid(pid, nullptr, 0);
    for (int i = 0; i < 3; ++i) {
      w16_host_advance_time(100);
      w16_host_pump();
    }
    // Clears the download folder for the next run; removing a file that is not there is no error.
    fs::remove(drive_c / "dl" / "file.bin");
  }
  report(state, double(1 << 20) * double(state.iterations()), seconds, cpu);
}
BENCHMARK(BM_Terminal)
    ->ArgsProduct({{1, 0}, {102, 103, 104}})
    ->ArgNames({"receive", "protocol"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// lrzsz against itself on a socat pseudo-terminal pair: the line's own pace.
void BM_LrzszPair(benchmark::State& state) {
  const bool ymodem = state.range(0) != 0;
  const fs::path a = g_home + "/pair_a", b = g_home + "/pair_b";
  double seconds = 0;
  for (auto _ : state) {
    // Links left from an earlier run would satisfy the wait below before the new socat is ready.
    fs::remove_all(a);
    fs::remove_all(b);
    fs::create_directories(a);
    fs::create_directories(b);
    writeData(a / "file.bin", 1 << 20, false);
    // raw and echo=0 on both sides keep the terminal layer from altering or echoing the binary
    // blocks.
    const pid_t relay = shell(g_home, "exec socat pty,link=" + (a / "line").string() + ",raw,echo=0 pty,link=" +
                                          (b / "line").string() + ",raw,echo=0");
    // Waits up to 100 times 10 ms, one second, for both links to appear.
    for (int i = 0; i < 100 && !(fs::exists(a / "line") && fs::exists(b / "line")); ++i) usleep(10000);
    const auto start = std::chrono::steady_clock::now();
    const pid_t receiver = shell(b, std::string("exec ") + (ymodem ? "rb -q" : "rx -q -c file.bin") + " <line >line");
    const pid_t sender = shell(a, std::string("exec ") + (ymodem ? "sb -q" : "sx -q") + " file.bin <line >line");
    const bool sent = reap(sender, start + kPeerLimit);
    // The receiver is reaped first in the condition, so it is collected even when the sender has
    // failed.
    if (!(reap(receiver, start + kPeerLimit) && sent)) state.SkipWithError("lrzsz did not finish within two minutes");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The relay is not waited for to end by itself; it is stopped once both peers are gone.
    kill(relay, SIGTERM);
    waitpid(relay, nullptr, 0);
  }
  report(state, double(1 << 20) * double(state.iterations()), seconds, 0);
}
BENCHMARK(BM_LrzszPair)->Arg(0)->Arg(1)->ArgName("ymodem")->Iterations(1)->Unit(benchmark::kMillisecond);

// 4 MB written by a peer as fast as the line takes them, shown on the screen.
void BM_Intake(benchmark::State& state) {
  if (!setUp()) {
    state.SkipWithError("the frame or the terminal could not be started");
    return;
  }
  constexpr size_t kSize = 4u << 20;
  const fs::path far = g_home + "/far";
  writeData(far / "text.txt", kSize, true);
  double seconds = 0, cpu = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpuSeconds();
    const pid_t pid = shell(far, "exec cat text.txt >" + g_link);
    int status = 0;
    // The terminal reads only while the host is pumped here. A blocking wait would stall both
    // sides, with cat stuck on a full line.
    while (waitpid(pid, &status, WNOHANG) == 0) {
      w16_host_advance_time(10);
      w16_host_pump();
    }
    // What the line still holds is read at the next ticks.
    for (int quiet = 0; quiet < 3;) {
      COMSTAT s{};
      GetCommError(0, &s);
      quiet = s.cbInQue == 0 ? quiet + 1 : 0;
      w16_host_advance_time(10);
      w16_host_pump();
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += cpuSeconds() - cpu_start;
  }
  report(state, double(kSize) * double(state.iterations()), seconds, cpu);
  // 19200 baud at ten bits a byte is 1920 bytes a second, so 4 MB in 2 s gives about 1092. The
  // size is taken once, which fits the single iteration registered below.
  state.counters["x_19200_baud"] = double(kSize) / seconds / 1920.0;
}
BENCHMARK(BM_Intake)->Iterations(1)->Unit(benchmark::kMillisecond);

// cat writing through a socat pair to cat reading: the pseudo-terminal's own pace.
void BM_CatPair(benchmark::State& state) {
  constexpr size_t kSize = 4u << 20;
  const fs::path a = g_home + "/cat_a";
  double seconds = 0;
  for (auto _ : state) {
    fs::remove_all(a);
    fs::create_directories(a);
    writeData(a / "text.txt", kSize, true);
    const pid_t relay = shell(g_home, "exec socat pty,link=" + (a / "x").string() + ",raw,echo=0 pty,link=" +
                                          (a / "y").string() + ",raw,echo=0");
    for (int i = 0; i < 100 && !(fs::exists(a / "x") && fs::exists(a / "y")); ++i) usleep(10000);
    const auto start = std::chrono::steady_clock::now();
    // head stops by itself after the exact count; a cat here would go on waiting, since the relay
    // keeps the line open.
    const pid_t reader = shell(a, "exec head -c " + std::to_string(kSize) + " <y >got.txt");
    const pid_t writer = shell(a, "exec cat text.txt >x");
    const bool written = reap(writer, start + kPeerLimit);
    if (!(reap(reader, start + kPeerLimit) && written)) state.SkipWithError("cat did not finish within two minutes");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    kill(relay, SIGTERM);
    waitpid(relay, nullptr, 0);
  }
  report(state, double(kSize) * double(state.iterations()), seconds, 0);
}
BENCHMARK(BM_CatPair)->Iterations(1)->Unit(benchmark::kMillisecond);

// A 1 MB plain text send without line delay, read on the far end.
void BM_TextSend(benchmark::State& state) {
  if (!setUp()) {
    state.SkipWithError("the frame or the terminal could not be started");
    return;
  }
  constexpr size_t kSize = 1u << 20;
  const fs::path far = g_home + "/far", drive_c = g_home + "/drive_c";
  writeData(drive_c / "text.txt", kSize, true);
  double seconds = 0, cpu = 0;
  for (auto _ : state) {
    const pid_t pid = shell(far, "exec head -c " + std::to_string(kSize) + " <" + g_link + " >got.txt");
    // Gives the reader time to open the line, outside the measured time.
    usleep(50000);
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpuSeconds();
    // Position 0 is the plain text entry; the file name box comes second, as in the binary sends.
    g_answers.push_back([](HWND box) {
      SendDlgItemMessage(box, IDC_PROTOCOL, CB_SETCURSEL, 0, 0);
      SendMessage(box, WM_COMMAND, IDOK, 0);
    });
    g_answers.push_back([](HWND box) { nameTheFile(box, "C:\\TEXT.TXT"); });
    frameInput([] { w16_host_key(VK_PRIOR, W16_MOD_CTRL); });
    int status = 0;
    // The text send needs host ticks to go on after the keystroke, and the run is over when head
    // has counted as many bytes as the file holds.
    while (waitpid(pid, &status, WNOHANG) == 0) {
      w16_host_advance_time(10);
      w16_host_pump();
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += cpuSeconds() - cpu_start;
  }
  report(state, double(kSize) * double(state.iterations()), seconds, cpu);
}
BENCHMARK(BM_TextSend)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // A write to a peer that has gone then fails with an error instead of ending the benchmark.
  signal(SIGPIPE, SIG_IGN);
  std::string home = (fs::temp_directory_path() / "kvbench.XXXXXX").string();
  if (!mkdtemp(home.data())) return 2;
  g_home = home;
  // The environment is set before the first benchmark starts the host. Only the session folder
  // gives way to a value the caller has already set.
  setenv("W16_HOME", home.c_str(), 1);
  setenv("W16_SESSION_DIR", (home + "/session").c_str(), 0);
  setenv("W16_HOST", "headless", 1);
  setenv("W16_CLOCK", "real", 1);
  if (!std::getenv("KV_PROGRAM_DIR")) {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    setenv("KV_PROGRAM_DIR", self.parent_path().c_str(), 1);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_far >= 0) close(g_far);
  // There is a terminal window only if setUp() got that far. The frame is closed and pumped before
  // its home folder is deleted.
  if (terminal()) SendMessage(frame::state().frame_window, WM_CLOSE, 0, 0);
  w16_host_pump();
  std::error_code error;
  fs::remove_all(home, error);
  return 0;
}

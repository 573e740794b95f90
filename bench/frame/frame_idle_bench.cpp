// The frame started for real, with the database module opened at start (a program folder
// of its own whose kaveldor.ini has the database window in the saved desktop), left alone
// and measured from outside: resident set size once it has settled, and wake-ups per
// second (voluntary context switches) over an idle stretch.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A copy of the program folder whose settings open the database module at start.
std::string make_program_folder(const std::string& top) {
  std::string dir = top + "/program";
  fs::create_directories(dir);
  for (const auto& e : fs::directory_iterator(KV_PROGRAM_DIR)) {
    std::string name = e.path().filename().string();
    if (name == "kaveldor.ini") continue;
    if (name == "KAVELDOR")
      fs::copy_file(e.path(), dir + "/" + name);  // its own folder is the program folder
    else
      fs::create_symlink(e.path(), dir + "/" + name);
  }
  std::ifstream in(std::string(KV_PROGRAM_DIR) + "/kaveldor.ini");
  std::stringstream text;
  text << in.rdbuf();
  // The saved desktop opens the database module's window, normal size, at start.
  std::string ini = std::regex_replace(text.str(), std::regex("KVDBMN0=3,7,[-0-9,]*"),
                                       "KVDBMN0=3,5,20,20,620,420");
  std::ofstream(dir + "/kaveldor.ini") << ini;
  return dir;
}

long status_field(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  size_t n = strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0) return atol(line.c_str() + n + 1);
  return -1;
}

// Starts a virtual X server on a free display; answers its number, or -1.
int start_xvfb(pid_t& pid) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid = fork();
  if (pid == 0) {
    dup2(fds[1], 3);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char buf[16] = "";
  ssize_t got = read(fds[0], buf, sizeof buf - 1);
  close(fds[0]);
  return got > 0 ? atoi(buf) : -1;
}

void measure(benchmark::State& state, const char* host) {
  char tmpl[] = "/tmp/kvbench.XXXXXX";
  if (!mkdtemp(tmpl)) return state.SkipWithError("no temporary folder");
  std::string top = tmpl;
  std::string program = make_program_folder(top) + "/KAVELDOR";
  pid_t xvfb = 0;
  std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  if (std::string(host) == "sdl" && display.empty()) {
    int n = start_xvfb(xvfb);
    if (n < 0) return state.SkipWithError("no display and no Xvfb");
    display = ":" + std::to_string(n);
  }
  double rss_mb = 0, wakes_per_s = 0;
  for (auto _ : state) {
    pid_t pid = fork();
    if (pid == 0) {
      setenv("W16_HOME", (top + "/home").c_str(), 1);
      setenv("W16_SESSION_DIR", (top + "/session").c_str(), 1);
      if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
      std::string option = std::string("--w16-host=") + host;
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl(program.c_str(), program.c_str(), option.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));  // started, module open, settled
    long before = status_field(pid, "voluntary_ctxt_switches");
    constexpr int kIdleSeconds = 3;
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
    long after = status_field(pid, "voluntary_ctxt_switches");
    rss_mb = double(status_field(pid, "VmRSS")) / 1024.0;
    wakes_per_s = double(after - before) / kIdleSeconds;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (before < 0 || after < 0) state.SkipWithError("the frame did not stay up");
  }
  state.counters["rss_mb"] = rss_mb;
  state.counters["wakeups_per_s"] = wakes_per_s;
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
  std::error_code ec;
  fs::remove_all(top, ec);
}

void BM_FrameIdleHeadless(benchmark::State& state) { measure(state, "headless"); }
void BM_FrameIdleSdl(benchmark::State& state) { measure(state, "sdl"); }

BENCHMARK(BM_FrameIdleHeadless)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_FrameIdleSdl)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

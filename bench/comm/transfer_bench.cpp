// 1 MB files sent and received with XMODEM (checksum, CRC) and YMODEM against lrzsz, in
// bytes a second of wall time, with the CPU time of our side (a spinning wait shows there);
// lrzsz against itself on the same pipes is the line's own pace.
#include <benchmark/benchmark.h>

#include "binary_transfer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
// A whole number of 128 byte blocks, 8192 of them, so XMODEM has no last block to pad.
constexpr size_t kSize = 1 << 20;
// Set in main before the benchmarks run; it lies inside the temporary home and is deleted with it.
fs::path gFolder;

// Starts a program with the two descriptors as its standard input and output; the caller keeps its
// own copies and has to close them.
pid_t spawn(const std::vector<std::string>& args, int in, int out, const fs::path& dir) {
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in, 0);
    dup2(out, 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    // A leftover copy of a pipe's write end in the child would keep the reader from ever seeing
    // end of file.
    for (int fd = 3; fd < 256; ++fd) close(fd);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Turns an absolute path into the DOS form the transfer routines are given: /tmp/got.bin becomes
// Z:\tmp\got.bin.
std::string dos(const fs::path& p) {
  std::string d = "Z:" + p.string();
  for (char& c : d) c = c == '/' ? '\\' : c;
  return d;
}

// The order matters: values up to kRecvYmodem receive, those from kLrzszXmodem on run lrzsz on
// both sides, and the registration runs from the first to the last.
enum Variant { kRecvChecksum, kRecvCrc, kRecvYmodem, kSendChecksum, kSendCrc, kSendYmodem, kLrzszXmodem, kLrzszYmodem };

void BM_Transfer(benchmark::State& state) {
  const int variant = int(state.range(0));
  fs::path far = gFolder / "far", near = gFolder / "near";
  double cpu = 0, seconds = 0;
  for (auto _ : state) {
    // Fresh folders each time, so no file from an earlier run is in the way.
    fs::remove_all(far);
    fs::remove_all(near);
    fs::create_directories(far);
    fs::create_directories(near);
    {
      std::vector<char> data(kSize);
      for (size_t i = 0; i < kSize; ++i) data[i] = char(i * 131 + (i >> 9));
      std::ofstream(far / "file.bin", std::ios::binary).write(data.data(), std::streamsize(kSize));
      std::ofstream(near / "file.bin", std::ios::binary).write(data.data(), std::streamsize(kSize));
    }
    // Pipe a carries what we send to the peer and b what it answers; with lrzsz on both sides a
    // runs from sender to receiver.
    int a[2], b[2];
    if (pipe(a) || pipe(b)) state.SkipWithError("pipe");
    auto start = std::chrono::steady_clock::now();
    double cpu_start = cpuSeconds();
    if (variant >= kLrzszXmodem) {
      bool y = variant == kLrzszYmodem;
      pid_t s = spawn(y ? std::vector<std::string>{"sb", "-q", "file.bin"} : std::vector<std::string>{"sx", "-q", "file.bin"},
                      b[0], a[1], far);
      pid_t r = spawn(y ? std::vector<std::string>{"rb", "-q"} : std::vector<std::string>{"rx", "-q", "-c", "file.bin"},
                      a[0], b[1], near);
      // With the parent's copies closed, the exit of one program reaches the other as end of file
      // or a failed write.
      for (int fd : {a[0], a[1], b[0], b[1]}) close(fd);
      waitpid(s, nullptr, 0);
      waitpid(r, nullptr, 0);
    } else {
      bool receive = variant <= kRecvYmodem;
      std::vector<std::string> args;
      switch (variant) {
        case kRecvChecksum:
        // One sender serves both cases, since in XMODEM the receiver asks for checksum or CRC.
        case kRecvCrc: args = {"sx", "-q", "file.bin"}; break;
        case kRecvYmodem: args = {"sb", "-q", "file.bin"}; break;
        case kSendChecksum: args = {"rx", "-q", "file.bin"}; break;
        case kSendCrc: args = {"rx", "-q", "-c", "file.bin"}; break;
        default: args = {"rb", "-q"}; break;
      }
      pid_t peer = spawn(args, a[0], b[1], receive ? far : near);
      close(a[0]);
      close(b[1]);
      int out = a[1], in = b[0];
      std::vector<uint8_t> buffer;
      size_t at = 0;
      kvterm::TransferPort port;
      // A pipe may take only part of a block, so the rest is written in turn; an error, such as a
      // peer that has gone, gives false.
      port.write = [&](const uint8_t* bytes, size_t count) {
        while (count) {
          ssize_t n = ::write(out, bytes, count);
          if (n <= 0) return false;
          bytes += n;
          count -= size_t(n);
        }
        return true;
      };
      // Waits in poll rather than spinning, so an idle line costs no CPU; a wait of 10 ticks is
      // 1000 ms. Timeout, end of file and error all give -1.
      port.read_byte = [&](int ticks) {
        if (at == buffer.size()) {
          buffer.resize(4096);
          at = 0;
          pollfd p{in, POLLIN, 0};
          ssize_t n = poll(&p, 1, ticks * 100) > 0 ? ::read(in, buffer.data(), buffer.size()) : 0;
          // Cut to what was really read. After a failure the buffer is empty and at is 0, so the
          // next call polls again.
          buffer.resize(n > 0 ? size_t(n) : 0);
          if (n <= 0) return -1;
        }
        return int(buffer[at++]);
      };
      // Tenths of a second, the same unit read_byte takes for its wait.
      port.ticks = [] {
        using namespace std::chrono;
        return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() / 100);
      };
      port.running = [] { return true; };
      std::string here = dos((receive ? near : far) / "file.bin");
      fs::path source = near / "file.bin";
      int code = 0;
      switch (variant) {
        // XMODEM carries no file name, so the receiver is given a full path; the YMODEM receiver
        // below is given only the folder.
        case kRecvChecksum: code = kvterm::receiveXmodem(port, dos(near / "got.bin").c_str(), false); break;
        case kRecvCrc: code = kvterm::receiveXmodem(port, dos(near / "got.bin").c_str(), true); break;
        case kRecvYmodem: fs::remove(near / "file.bin"); code = kvterm::receiveYmodem(port, dos(near).c_str()); break;
        case kSendChecksum: fs::remove(near / "file.bin"); code = kvterm::sendXmodem(port, dos(far / "file.bin").c_str(), false); break;
        case kSendCrc: fs::remove(near / "file.bin"); code = kvterm::sendXmodem(port, dos(far / "file.bin").c_str(), true); break;
        default: fs::remove(near / "file.bin"); code = kvterm::sendYmodem(port, dos(far / "file.bin").c_str()); break;
      }
      // Closed before the wait, so a peer still reading after a failed transfer gets end of file
      // and can exit.
      close(out);
      close(in);
      waitpid(peer, nullptr, 0);
      if (code != 0) state.SkipWithError(("transfer failed: " + std::to_string(code)).c_str());
    }
    // The peers' CPU time is not in here; for the two lrzsz variants this is only the cost of
    // starting and waiting for them.
    cpu += cpuSeconds() - cpu_start;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["bytes_per_second"] = double(kSize) * double(state.iterations()) / seconds;
  state.counters["our_cpu_ms"] = cpu * 1e3 / double(state.iterations());
}
// Wall time is reported, because much of a transfer is spent waiting for the other process.
BENCHMARK(BM_Transfer)
    ->ArgName("variant")
    ->DenseRange(kRecvChecksum, kLrzszYmodem)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Without this, writing to a peer that has exited would end the benchmark instead of making
  // port.write return false.
  signal(SIGPIPE, SIG_IGN);
  std::string home = (fs::temp_directory_path() / "kvterm-bench.XXXXXX").string();
  if (!mkdtemp(home.data())) return 2;
  // Set before any transfer routine runs.
  setenv("W16_HOME", home.c_str(), 1);
  gFolder = fs::path(home) / "lines";
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(home, ec);
  return 0;
}

// Running the test container from a test: its step file written on drive C:, the program
// started from the program directory with the real clock, its log read back, and the
// bitmaps it writes read as pixels. The test process takes in every process its children
// start (the frames OLECLI starts for the container), so that it can wait for them or
// end them.
#pragma once

#include <gtest/gtest.h>

#include <w16/byte_io.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace container_run {

inline std::string drive_c() { return std::string(std::getenv("W16_HOME")) + "/drive_c"; }

inline std::string read_text(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Run {
  int exit_code = -1;
  std::vector<std::string> log;

  bool has(const std::string& line) const {
    for (const std::string& l : log)
      if (l == line) return true;
    return false;
  }
  // The lines that begin with `prefix`.
  std::vector<std::string> starting(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& l : log)
      if (l.compare(0, prefix.size(), prefix) == 0) found.push_back(l);
    return found;
  }
  std::string all() const {
    std::string text;
    for (const std::string& l : log) text += l + "\n";
    return text;
  }
};

// Processes whose parent is this one.
inline std::vector<pid_t> children() {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (dirent* e = readdir(proc)) {
    pid_t pid = atoi(e->d_name);
    if (pid <= 0) continue;
    std::string line = read_text("/proc/" + std::string(e->d_name) + "/stat");
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    int ppid = 0;
    char state = 0;
    if (sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid() && state != 'Z')
      found.push_back(pid);
  }
  closedir(proc);
  return found;
}

inline void reap() {
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

// Waits until no child is left running; false after `ms`.
inline bool children_end_within(int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    reap();
    if (children().empty()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

inline void end_children() {
  for (pid_t pid : children()) kill(pid, SIGKILL);
  children_end_within(5000);
}

// Orphans of the container's children come to this process instead of init.
inline void adopt_orphans() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

// Writes the steps to C:\<name>.TXT and runs the container on them, its log at C:\<name>.LOG.
inline Run run_container(const std::string& name, const std::string& steps, int timeout_ms = 240000) {
  Run run;
  const std::string lower = [&] {
    std::string s = name;
    for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
  }();
  {
    std::filesystem::create_directories(drive_c());
    std::ofstream out(drive_c() + "/" + lower + ".txt", std::ios::binary);
    out << steps;
  }
  std::remove((drive_c() + "/" + lower + ".log").c_str());
  const std::string program = std::string(std::getenv("KV_PROGRAM_DIR")) + "/OLECONT";
  const std::string steps_path = "C:\\" + name + ".TXT", log_path = "C:\\" + name + ".LOG";
  pid_t pid = fork();
  if (pid == 0) {
    execl(program.c_str(), program.c_str(), "--w16-clock=real", steps_path.c_str(), log_path.c_str(), nullptr);
    _exit(127);
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  for (;;) {
    pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) break;
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the container did not end within " << timeout_ms << " ms";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  std::istringstream log(read_text(drive_c() + "/" + lower + ".log"));
  for (std::string line; std::getline(log, line);) run.log.push_back(line);
  return run;
}

// A .bmp the container wrote: 24-bit rows, bottom-up.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, top row first

  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

inline std::optional<Picture> read_bitmap(const std::string& host_path) {
  std::string bytes = read_text(host_path);
  w16::ByteReader r{std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())};
  if (r.u16() != 0x4D42) return std::nullopt;
  r.skip(8);
  uint32_t offset = r.u32();
  r.skip(4);
  Picture p;
  p.width = r.i32();
  p.height = r.i32();
  r.skip(2);
  uint16_t bits = r.u16();
  if (!r.ok || bits != 24 || p.width <= 0 || p.height <= 0 || p.width > 4096 || p.height > 4096) return std::nullopt;
  const size_t stride = (size_t(p.width) * 3 + 3) & ~size_t(3);
  if (!r.seek(offset) || r.left() < stride * size_t(p.height)) return std::nullopt;
  p.pixels.resize(size_t(p.width) * size_t(p.height));
  for (int row = 0; row < p.height; ++row) {
    const uint8_t* line = r.bytes.data() + offset + stride * size_t(p.height - 1 - row);
    for (int x = 0; x < p.width; ++x)
      p.pixels[size_t(row) * size_t(p.width) + size_t(x)] =
          uint32_t(line[3 * x + 2]) << 16 | uint32_t(line[3 * x + 1]) << 8 | line[3 * x];
  }
  return p;
}

// The container's grid: object n (1-based) is drawn in this cell.
struct Cell {
  int left, top, right, bottom;
};
inline Cell cell_of(int n) {
  int i = n - 1;
  int x = 10 + (i % 3) * 230, y = 10 + (i / 3) * 160;
  return {x, y, x + 220, y + 150};
}

// The chart's filled shapes in a cell, by colour: pixels whose 5 x 5 neighbourhood is all
// that one colour, not white. Lines and text are too thin to count.
inline std::map<uint32_t, size_t> filled_pixels(const Picture& p, const Cell& c) {
  std::map<uint32_t, size_t> by_colour;
  for (int y = std::max(c.top, 2); y < std::min(c.bottom, p.height - 2); ++y)
    for (int x = std::max(c.left, 2); x < std::min(c.right, p.width - 2); ++x) {
      uint32_t v = p.at(x, y);
      if (v == 0xFFFFFF) continue;
      bool solid = true;
      for (int dy = -2; dy <= 2 && solid; ++dy)
        for (int dx = -2; dx <= 2 && solid; ++dx) solid = p.at(x + dx, y + dy) == v;
      if (solid) ++by_colour[v];
    }
  return by_colour;
}

// Bars of two series: two colours each filling a good part of the cell.
inline bool has_bars_of_two_series(const Picture& p, const Cell& c) {
  size_t colours = 0;
  for (const auto& [colour, n] : filled_pixels(p, c)) colours += n > 500;
  return colours >= 2;
}

}  // namespace container_run

/*
 * Builds a throwaway directory tree for a fuzzing process and tells the rest of the program about
 * it through environment variables. The directory's path is kept in one static string, which the
 * file helpers prefix to their names and the exit handler deletes. start_home has to run first,
 * because until then that string is empty and host paths would begin at the file system's root.
 * split_input stands apart from this state and only cuts views out of the caller's bytes.
 */
#include "fuzz_home.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace w16::fuzz {
namespace {

std::string& home() {
  static std::string path;
  return path;
}

void remove_home() {
  std::error_code ec;
  if (!home().empty()) std::filesystem::remove_all(home(), ec);
}

}  // namespace

void start_home() {
  const char* base = getenv("KV_FUZZ_TMP");
  std::string tmpl = (base && *base ? std::string(base) : std::filesystem::temp_directory_path().string()) +
                     "/w16fuzz.XXXXXX";
  // mkdtemp replaces the X's in place, so from here tmpl holds the real directory name.
  if (!mkdtemp(tmpl.data())) std::abort();
  home() = tmpl;
  std::atexit(remove_home);
  setenv("W16_HOME", tmpl.c_str(), 1);
  setenv("W16_SESSION_DIR", (tmpl + "/session").c_str(), 1);
  setenv("W16_HOST", "headless", 1);
  // The suite's libraries lie beside the fuzz program, as beside the test programs.
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) setenv("KV_PROGRAM_DIR", self.parent_path().c_str(), 0);
  std::filesystem::create_directories(tmpl + "/drive_c");
}

std::string host_path(std::string_view name) { return home() + "/drive_c/" + std::string(name); }

std::string dos_path(std::string_view name) { return "C:\\" + std::string(name); }

void write_file(std::string_view name, std::span<const uint8_t> bytes) {
  std::ofstream out(host_path(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void remove_file(std::string_view name) {
  std::error_code ec;
  std::filesystem::remove(host_path(name), ec);
}

std::vector<std::span<const uint8_t>> split_input(std::span<const uint8_t> data, size_t parts) {
  std::vector<std::span<const uint8_t>> out;
  // With parts = 3 the head is 4 bytes. Lengths 2 and 5 before 4 bytes of content give pieces of
  // 2, 2 (cut to what is left) and 0 bytes.
  size_t head = parts ? 2 * (parts - 1) : 0;
  if (data.size() < head) {
    out.assign(parts, {});
    return out;
  }
  std::span<const uint8_t> rest = data.subspan(head);
  for (size_t i = 0; i + 1 < parts; ++i) {
    size_t want = size_t(data[2 * i]) | size_t(data[2 * i + 1]) << 8;
    size_t n = want < rest.size() ? want : rest.size();
    out.push_back(rest.first(n));
    rest = rest.subspan(n);
  }
  if (parts) out.push_back(rest);
  return out;
}

}  // namespace w16::fuzz

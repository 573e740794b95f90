// The DT_NEEDED reader against binutils' readelf, and on damaged files.
#include "kernel/elf_needed.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string program_dir() { return getenv("KV_PROGRAM_DIR") ? getenv("KV_PROGRAM_DIR") : "."; }

// "0x0000000000000001 (NEEDED)  Shared library: [libw16.so]" -> "libw16.so", in order.
std::vector<std::string> readelf_needed(const std::string& path) {
  std::vector<std::string> names;
  std::string command = "readelf -d '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return names;
  char line[1024];
  while (fgets(line, sizeof line, pipe)) {
    std::string s(line);
    if (s.find("(NEEDED)") == std::string::npos) continue;
    // The name runs from the first opening bracket to the last closing one, so brackets inside a
    // name would stay part of it.
    size_t open = s.find('['), close = s.rfind(']');
    if (open != std::string::npos && close > open) names.push_back(s.substr(open + 1, close - open - 1));
  }
  pclose(pipe);
  return names;
}

TEST(ElfNeeded, AgreesWithReadelf) {
  if (std::system("readelf --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "readelf is not installed";
  std::string dir = program_dir();
  for (std::string file : {"ktdep.so", "ktone.so", "libw16.so", "w16_kernel_elf_tests"}) {
    std::string path = dir + "/" + file;
    std::vector<std::string> expected = readelf_needed(path);
    // An empty list here means readelf gave no names, for instance because the file is missing.
    // Without this stop, two empty lists would count as agreement.
    ASSERT_FALSE(expected.empty()) << path;
    EXPECT_EQ(w16::elf_needed(path), expected) << path;
  }
}

TEST(ElfNeeded, DamagedOrForeignFilesGiveNothingOrAPrefix) {
  std::string source = program_dir() + "/ktdep.so";
  std::ifstream in(source, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fixed cut sizes below go up to 1000, so a source above 4096 bytes makes each of them a
  // real truncation.
  ASSERT_GT(bytes.size(), 4096u);
  std::vector<std::string> whole = w16::elf_needed(source);
  std::string path = std::string(getenv("W16_HOME")) + "/cut.so";
  // The temporary stream closes at the end of the statement, so the content is on disk before
  // elf_needed opens the path. Opening it again drops what the previous round wrote.
  auto write = [&](const std::string& content) { std::ofstream(path, std::ios::binary) << content; };
  for (size_t size : {size_t(0), size_t(4), size_t(63), size_t(64), size_t(200), size_t(1000), bytes.size() / 2,
                      bytes.size() - 1}) {
    write(bytes.substr(0, size));
    std::vector<std::string> got = w16::elf_needed(path);
    // This must stop the test when it fails, because the loop below indexes whole by positions in
    // got.
    ASSERT_LE(got.size(), whole.size()) << size;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], whole[i]) << size;
  }
  std::string foreign = bytes;
  // Byte 4 of an ELF file holds its class, and 1 means 32-bit. The other bytes stay intact, so a
  // refusal can come from this byte alone.
  foreign[4] = 1;  // a 32-bit file
  write(foreign);
  EXPECT_TRUE(w16::elf_needed(path).empty());
  write("#!/bin/sh\necho not a library\n");
  EXPECT_TRUE(w16::elf_needed(path).empty());
  EXPECT_TRUE(w16::elf_needed(path + ".missing").empty());
}

}  // namespace

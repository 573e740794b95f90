// KVUTIL started as the frame starts it, on a program directory of its own that holds the
// symbol libraries (and receives the settings file).
#pragma once

#include <kvutil.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string to_dos_path(const std::string& host) {
  std::string dos = "Z:" + host;
  for (char& c : dos) c = c == '/' ? '\\' : c;
  return dos;
}

class StartedLibrary : public testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    home_ = std::getenv("W16_HOME");
    program_ = home_ + "/program";
    fs::create_directories(program_);
    const char* from_env = std::getenv("KV_PROGRAM_DIR");
    const fs::path bin = from_env ? fs::path(from_env) : fs::current_path();
    for (const char* f : {"zelsyme", "zelsymem", "zelsymb", "zelsyma"}) {
      fs::create_symlink(bin / (std::string(f) + ".so"), fs::path(program_) / (std::string(f) + ".so"));
    }
    ASSERT_TRUE(_INITUTILLIBRARY(0, (to_dos_path(program_) + "\\").c_str(), 0x0A03, 0x0006));
  }
  void TearDown() override { _DESTROYUTILLIBRARY(0); }
  std::string home_;
  std::string program_;
};

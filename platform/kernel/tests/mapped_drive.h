// A fixture that maps drive D: to a fresh empty host folder and makes it current.
#pragma once

#include <gtest/gtest.h>

#include "kernel/dos_path.h"
#include "kernel/drive_table.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class MappedDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = w16::dos::layer_home() + "/drive_d.XXXXXX";
    // mkdtemp replaces the X's in place, so tmpl holds the real folder name only after this call,
    // and root_ is copied from it afterwards.
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    root_ = tmpl;
    setenv("W16_DRIVE_D", root_.c_str(), 1);
    // The table has to be reloaded after the variable is set, or D: would not lead to the new
    // folder. Drive 3 is D, counting A as 1.
    w16::dos::reload_drive_table();
    w16::dos::set_current_drive(3);
  }

  void TearDown() override {
    unsetenv("W16_DRIVE_D");
    w16::dos::reload_drive_table();
    // The error code overload keeps a failed removal from throwing out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  std::string host(const std::string& relative) const { return root_ + "/" + relative; }

  void make_file(const std::string& relative, const std::string& content = "") const {
    // An output stream does not create missing folders, so the parents come first.
    std::filesystem::create_directories(std::filesystem::path(host(relative)).parent_path());
    std::ofstream(host(relative), std::ios::binary) << content;
  }

  void make_folder(const std::string& relative) const {
    std::filesystem::create_directories(host(relative));
  }

  std::string read_file(const std::string& relative) const {
    std::ifstream in(host(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  bool exists(const std::string& relative) const { return std::filesystem::exists(host(relative)); }

  std::string root_;
};

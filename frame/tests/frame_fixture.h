// A program directory of its own for each test: the suite's libraries linked in, the test
// modules installed under chosen indexes, and its own kaveldor.ini and master.dat.
#pragma once

#include <gtest/gtest.h>
#include <w16/windows.h>

#include <functional>
#include <string>
#include <vector>

#include "module_trace.h"

struct InstalledModule {
  std::string key;         // FRMTESTA, FRMTESTB, KVSS or a library that does not exist
  std::string title;
  int icon;
  std::string type_name;   // master.dat sample
};

class FrameFixture : public testing::Test {
 public:
  void record_box(const std::string& texts) { boxes_.push_back(texts); }
  void run_on_dialog(HWND box) {
    if (on_dialog_) on_dialog_(box);
  }

 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes kaveldor.ini ([Installed Applications], [Info] with `module`, and `windows` lines
  // for [Windows]) and master.dat.
  void install(const std::vector<InstalledModule>& modules, int module_value,
               const std::vector<std::string>& windows, int max_main = 1);
  void write_file(const std::string& name, const std::string& bytes);
  std::string read_setting(const char* section, const char* key);
  // DOS path of a file in the program directory.
  std::string dos(const std::string& name) const { return "K:\\" + name; }
  bool start(const char* command_line = "");
  void pump();
  // Closes the frame and runs the shut-down; answers whether the frame window went away.
  bool close_and_shut_down();
  // Messages of the trace, "MODULE:number" each, for the given numbers only.
  std::vector<std::string> messages(std::vector<UINT> which) const;

  // Modal dialogs and message boxes: their texts are recorded, on_dialog runs, then IDOK.
  std::vector<std::string> boxes_;
  std::function<void(HWND)> on_dialog_;

  std::string dir_;
  HINSTANCE instance_ = 0;
  bool shut_ = false;
};

// A document whose header carries the type name; `size` bytes in all.
std::string document_bytes(const std::string& type_name, size_t size = 106);

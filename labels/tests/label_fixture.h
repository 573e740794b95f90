// A frame window and MDI client of the test's own, with KVUTIL started on a program
// directory of its own and the label maker's resources taken from the built library; the
// module runs from the test's copy of its code, so that its state is at hand.
#pragma once

#include <kvutil.h>
#include <module_protocol.h>
#include <w16/host.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "label_ids.h"
#include "label_module.h"

namespace labels_test {

namespace fs = std::filesystem;

std::string dosPath(const std::string& host);
std::string windowText(HWND window);
std::string run(const std::string& command);
// A database of the database module, made through its own definition model: NAME and AGE.
void makeDatabase(const std::string& path, const std::vector<std::pair<std::string, int>>& people);

// Answers each modal dialog or box in turn: a step per dialog, the box's caption and texts
// kept; without a step, OK (Cancel for dialogs with an edit field would change nothing).
struct ModalScript {
  ModalScript() = default;
  ModalScript(std::vector<std::function<void(HWND)>> s) : steps(std::move(s)) {}
  std::vector<std::function<void(HWND)>> steps;
  std::vector<std::string> seen;  // "caption: texts"
  size_t next = 0;
};
ModalScript& modal();
void click(HWND dialog, int id);

class LabelModule : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // AM_INIT and AM_CREATEWINDOW as the frame sends them; the document window.
  HWND start();
  void command(UINT id);
  void key(UINT vk, UINT modifiers = 0);
  bool menuEnabled(UINT id);
  void usePdfPrinter();
  // The control strip the frame shows.
  HWND shownStrip() const;

  HINSTANCE util_ = 0;
  HINSTANCE resources_ = 0;
  HWND frame_ = 0;
  HWND client_ = 0;
  HMENU window_popup_ = 0, help_popup_ = 0;
  std::string program_;  // host path
  std::string data_;     // host path
  std::map<WORD, WORD> strip_state_;
  std::vector<std::pair<UINT, WPARAM>> frame_messages_;
  std::vector<LPARAM> help_topics_;  // the topic of each FM_HELP, in order
  HDC printer_ = 0;
};

}  // namespace labels_test

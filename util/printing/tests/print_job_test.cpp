// Print jobs through the layer's PDF printer: the callback's order over copies, passes,
// pages and bands, the callback ending the run, Cancel, and the PDF read back by poppler.
#include "testing/print_started_library.h"

#include <kvutil.h>
#include <w16/host.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Call {
  int page, pass, copy;
  bool operator==(const Call& o) const { return page == o.page && pass == o.pass && copy == o.copy; }
};

// What page_callback() is to do and what it has seen. The page fields start at -1, which matches
// no page, as the tests count pages from 0.
struct Script {
  std::vector<Call> calls;
  int last_page = -1;        // the callback returns nonzero on this page
  int cancel_on_page = -1;   // the callback presses Cancel on this page
  int nested_result = -1;    // what a second _PRINT from inside the callback gave
  bool try_nested = false;
};
// The callback has no parameter for user data, so the fixture publishes its script here for the
// length of a test.
Script* g_script = nullptr;

int page_callback(int page, HDC dc, BANDINFOSTRUCT*, int pass, int copy);

int page_callback(int page, HDC dc, BANDINFOSTRUCT* band, int pass, int copy) {
  g_script->calls.push_back({page, pass, copy});
  char text[64];
  const int length = wsprintf(text, "Page %d pass %d copy %d", page, pass, copy);
  TextOut(dc, 1440, 1440, text, length);
  if (g_script->try_nested) {
    // Cleared before the nested call, so a callback reached from the nested job could not start
    // yet another one.
    g_script->try_nested = false;
    BANDINFOSTRUCT nested_band{};
    g_script->nested_result = _PRINT(0, "", "Nested", page_callback, &nested_band, 0, 0, 0, 0, 1);
    (void)band;
  }
  if (page == g_script->cancel_on_page) {
    const HWND box = FindWindow(nullptr, "Cancel Job");
    // Posted rather than sent: the press waits in the queue until messages are next dispatched, so
    // the page being printed is finished first.
    if (box) PostMessage(box, WM_COMMAND, IDCANCEL, 0);
  }
  // Nonzero ends the pages of the current pass, not the whole job: the first test still gets its
  // later passes and copies.
  return page == g_script->last_page ? 1 : 0;
}

// Returns the command's standard output, or an empty string when it cannot be started; pclose runs
// on leaving the scope.
std::string run(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

// A field of pdfinfo's report, its value without the padding.
std::string pdf_field(const std::string& info, const std::string& name) {
  // Takes the rest of the line after "name:" and its padding, so "Pages:          12" gives "12";
  // a missing field gives an empty string.
  const size_t at = info.find(name + ":");
  if (at == std::string::npos) return {};
  size_t start = info.find_first_not_of(' ', at + name.size() + 1);
  const size_t end = info.find('\n', start);
  return info.substr(start, end - start);
}

// The printer asks for the output file of a FILE: job: its proposed name is taken.
int accept_output_file(HWND dialog, void*) {
  SendMessage(dialog, WM_COMMAND, IDOK, 0);
  return 1;
}

// Sets up one installed printer as the Windows default, writing to a file, and answers the modal
// dialogs of the job. Tests fill script_ before they call print().
class PrintJob : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    // The PDF printer writes FILE: jobs into the home folder under the job's name.
    setenv("HOME", home_.c_str(), 1);
    WriteProfileString("devices", "Kaveldor PDF Printer", "KVPDF,FILE:");
    // The Windows default is what the job falls back on without a printer in the settings file;
    // NoPrinterFailsSilently deletes this key.
    WriteProfileString("windows", "device", "Kaveldor PDF Printer,KVPDF,FILE:");
    g_script = &script_;
    w16_host_on_modal(accept_output_file, nullptr);
  }
  void TearDown() override {
    // The hook and the script pointer are withdrawn before the library shuts down, so neither
    // outlives the test.
    w16_host_on_modal(nullptr, nullptr);
    g_script = nullptr;
    StartedLibrary::TearDown();
  }
  int print(const char* job, int first_page, int last_page, UINT first_pass, UINT last_pass, int copies) {
    BANDINFOSTRUCT band{};
    return _PRINT(0, "Detail", job, page_callback, &band, first_page, last_page, first_pass, last_pass, copies);
  }
  std::string pdf(const char* job) const { return home_ + "/" + job + ".pdf"; }
  Script script_;
};

TEST_F(PrintJob, CopiesPassesAndPagesInOrder) {
  // The page range is open (0 to 30000) and the callback ends each pass at page 2: 2 copies x 2
  // passes x 3 pages make 12 calls and 12 PDF pages.
  script_.last_page = 2;
  ASSERT_EQ(print("Order", 0, 30000, 0, 1, 2), 0);
  std::vector<Call> expected;
  for (int copy = 0; copy < 2; ++copy)
    for (int pass = 0; pass <= 1; ++pass)
      for (int page = 0; page <= 2; ++page) expected.push_back({page, pass, copy});
  EXPECT_EQ(script_.calls, expected);
  ASSERT_TRUE(fs::exists(pdf("Order")));
  if (!fs::exists("/usr/bin/pdfinfo")) GTEST_SKIP() << "poppler-utils is not installed";
  const std::string info = run("pdfinfo '" + pdf("Order") + "'");
  EXPECT_EQ(pdf_field(info, "Pages"), "12") << info;
  const std::string text = run("pdftotext -layout '" + pdf("Order") + "' -");
  // Each search starts where the previous line was found, so the pages must follow one another in
  // the PDF in the order of the calls.
  size_t at = 0;
  for (const Call& c : expected) {
    const std::string line = "Page " + std::to_string(c.page) + " pass " + std::to_string(c.pass) +
                             " copy " + std::to_string(c.copy);
    const size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << text;
    at = found;
  }
}

TEST_F(PrintJob, TheCallbackEndsTheRunAfterPageThree) {
  script_.last_page = 3;
  ASSERT_EQ(print("Three", 0, 30000, 0, 0, 1), 0);
  // Pages 0 to 3: the page on which the callback returns nonzero is still printed, hence four
  // pages in the PDF too.
  ASSERT_EQ(script_.calls.size(), 4u);
  EXPECT_EQ(script_.calls.back(), (Call{3, 0, 0}));
  if (!fs::exists("/usr/bin/pdfinfo")) GTEST_SKIP() << "poppler-utils is not installed";
  const std::string info = run("pdfinfo '" + pdf("Three") + "'");
  EXPECT_EQ(pdf_field(info, "Pages"), "4") << info;
  EXPECT_EQ(pdf_field(info, "Title"), "Three") << info;
}

TEST_F(PrintJob, AKnownLastPageEndsTheRun) {
  // last_page of the script stays -1, so the callback never ends the run; the range 0 to 2 does,
  // after three calls.
  ASSERT_EQ(print("Known", 0, 2, 0, 0, 1), 0);
  EXPECT_EQ(script_.calls.size(), 3u);
}

TEST_F(PrintJob, CancelGivesOneAndNoFile) {
  script_.cancel_on_page = 1;
  EXPECT_EQ(print("Cancel Job", 0, 30000, 0, 0, 1), 1);
  // Cancel is pressed on page 1, the second call. The posted press may be seen one page late,
  // which allows a third call.
  EXPECT_LE(script_.calls.size(), 3u);
  EXPECT_FALSE(fs::exists(pdf("Cancel Job")));
}

TEST_F(PrintJob, ASecondJobIsRefusedWhileOneRuns) {
  script_.try_nested = true;
  // Ends the outer job after its first page, so the single recorded call is the outer job's own.
  script_.last_page = 0;
  EXPECT_EQ(print("Outer", 0, 30000, 0, 0, 1), 0);
  EXPECT_EQ(script_.nested_result, 1);
  EXPECT_EQ(script_.calls.size(), 1u);  // the nested job called nothing
}

TEST_F(PrintJob, NoPrinterFailsSilently) {
  // A null value deletes the key; the printer stays listed under "devices" but is no longer the
  // default.
  WriteProfileString("windows", "device", nullptr);
  EXPECT_EQ(print("Nothing", 0, 3, 0, 0, 1), 1);
  EXPECT_TRUE(script_.calls.empty());
}

}  // namespace

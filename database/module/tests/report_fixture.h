// A database of numbered people with a report on it, the module's resources loaded, and
// every message box answered in turn (OK unless a test queues another answer).
#pragma once

#include <w16/host.h>
#include <w16/windows.h>

#include <kvutil.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "../../tests/sample_database.h"
#include "module_state.h"
#include "report_file.h"
#include "report_pages.h"
#include "report_print.h"

using namespace kvdbmn;

namespace report_test {

// The static inside an inline function is one queue for all the files that include this header. It
// outlives each test, so SetUp empties it.
inline std::deque<int>& boxAnswers() {
  static std::deque<int> answers;
  return answers;
}
// The texts of the message boxes shown, in order.
inline std::vector<std::string>& boxTexts() {
  static std::vector<std::string> texts;
  return texts;
}

// Runs as the modal hook while a box is open. It joins the texts of the box's child windows, each
// followed by a bar, then takes the next queued answer, or OK when the queue is empty.
inline int answerBox(HWND box, void*) {
  std::string texts;
  for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
    char text[400] = {};
    GetWindowText(item, text, sizeof text);
    texts += text;
    texts += "|";
  }
  boxTexts().push_back(texts);
  int answer = IDOK;
  if (!boxAnswers().empty()) {
    answer = boxAnswers().front();
    boxAnswers().pop_front();
  }
  // The answer is sent as a button's command, so it must be the ID of a button on the box, such as
  // IDYES or IDNO.
  SendMessage(box, WM_COMMAND, answer, 0);
  return 1;
}

// Looks for part of a text in all the boxes since SetUp, not only in the last one.
inline bool shown(const std::string& text) {
  for (const std::string& t : boxTexts())
    if (t.find(text) != std::string::npos) return true;
  return false;
}

struct ReportFixture : SampleDatabase {
  HINSTANCE module = 0;
  void SetUp() override {
    SampleDatabase::SetUp();
    module = LoadLibrary("KVDBMN");
    // On 16-bit Windows a LoadLibrary result below 32 is an error code and not a handle.
    ASSERT_GE(module, 32);
    ModuleState& m = moduleState();
    m.module_instance = module;
    std::snprintf(m.title, sizeof m.title, "Database");
    std::snprintf(m.caption, sizeof m.caption, "Database");
    _NFLOADINTERNALFORMATS();
    boxAnswers().clear();
    boxTexts().clear();
    w16_host_on_modal(answerBox, nullptr);
    ASSERT_EQ(initReportDef(&c.report), 1);
    letter();
  }
  // This also runs when SetUp stopped at a failed assertion, hence the check before FreeLibrary.
  // The database goes last, in the reverse order of SetUp.
  void TearDown() override {
    w16_host_on_modal(nullptr, nullptr);
    pageJob() = PageJob{};
    moduleState() = ModuleState{};
    if (module >= 32) FreeLibrary(module);
    SampleDatabase::TearDown();
  }
  // Twips, 1440 to the inch: 15840 by 12240 is 11 by 8.5 inches, and the margins are half an inch.
  void letter() {
    REPORTDEF& r = c.report;
    r.pageHeight = 15840;
    r.pageWidth = 12240;
    r.leftMargin = r.topMargin = r.rightMargin = r.bottomMargin = 720;
  }
  // People "P01" to "Pnn" aged 1 to n.
  void people(int n) {
    for (int i = 1; i <= n; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "P%02d", i);
      append({name, i, "19600101"});
    }
  }
  void column(const char* formula, int justification, int format, int width, RECT rect, int footer = 0) {
    ASSERT_EQ(addReportColumn(&c.report, formula, uint16_t(justification), uint8_t(format), uint16_t(width), &rect,
                              uint16_t(footer)),
              0)
        << formula;
    // addReportColumn doesn't count footer fields, so it is done here to keep the report
    // consistent.
    if (footer) ++c.report.footerFieldCount;
  }
  void text(const char* t, RECT rect, int header = 0, int footer = 0) {
    ASSERT_EQ(addTextObject(reportTextHead(&c.report), &c.report.textCount, t, rect, uint16_t(header),
                            uint16_t(footer)),
              0);
    if (header) ++c.report.headerCount;
  }
  void title(const std::string& t) { ASSERT_EQ(setReportTitle(&c.report, t.data(), uint16_t(t.size())), 0); }
  // The records 1 to n in order.
  static std::vector<uint32_t> numbers(uint32_t n) {
    std::vector<uint32_t> list;
    for (uint32_t i = 1; i <= n; ++i) list.push_back(i);
    return list;
  }
};

// A memory context mapped to twips with a 12-point font (line height about 240 twips).
struct TwipsContext {
  HDC dc = CreateCompatibleDC(0);
  // The negative height asks for a character height of 240 twips, which is 12 points at 20 twips
  // each.
  HFONT font = CreateFont(-240, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0x31, "");
  HGDIOBJ old = 0;
  TwipsContext() {
    SetMapMode(dc, MM_ANISOTROPIC);
    // 1440 logical units map to one inch of device pixels on each axis, which makes a unit a twip.
    SetWindowExt(dc, 1440, 1440);
    SetViewportExt(dc, GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY));
    old = SelectObject(dc, font);
  }
  ~TwipsContext() {
    // A font must not be deleted while it is selected into a context, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
  }
};

inline std::vector<std::string> itemTexts() {
  std::vector<std::string> texts;
  for (const PageItem& item : pageJob().items) texts.push_back(item.text);
  return texts;
}

// Returns the first item whose whole text matches, or null. The pointer goes into the page job's
// own list, so use it before the job is rebuilt or reset.
inline const PageItem* itemWith(const std::string& text) {
  for (const PageItem& item : pageJob().items)
    if (item.text == text) return &item;
  return nullptr;
}

}  // namespace report_test


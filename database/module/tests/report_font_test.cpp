// The report font: the printer's faces and default font after a printer change, and the
// Character dialog storing the chosen face, size and style into a report.
#include "report_print.h"

#include <w16/commdlg.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "report_fixture.h"

using namespace kvdbmn;

using namespace report_test;

namespace {

using ReportFont = ReportFixture;

TEST_F(ReportFont, TheCharacterDialogStoresFaceSizeAndStyle) {
  resetPrinterFont(0);
  // The dialog opens on the report's font; 14 points in bold are chosen.
  std::string face, size;
  std::pair<std::string*, std::string*> seen{&face, &size};
  w16_host_on_modal(
      [](HWND dialog, void* data) {
        auto* seen = static_cast<std::pair<std::string*, std::string*>*>(data);
        char text[64] = {};
        GetDlgItemText(dialog, cmb1, text, sizeof text);
        *seen->first = text;
        GetDlgItemText(dialog, cmb3, text, sizeof text);
        *seen->second = text;
        SetDlgItemText(dialog, cmb3, "14");
        HWND styles = GetDlgItem(dialog, cmb2);
        const int n = int(SendMessage(styles, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
          char name[40] = {};
          SendMessage(styles, CB_GETLBTEXT, WPARAM(i), LPARAM(name));
          if (std::string(name) == "Bold") {
            SendMessage(styles, CB_SETCURSEL, WPARAM(i), 0);
            SendMessage(dialog, WM_COMMAND, cmb2, MAKELONG(styles, CBN_SELCHANGE));
          }
        }
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
        return 1;
      },
      &seen);
  REPORTDEF& r = c.report;
  ASSERT_EQ(chooseReportFont(0, &r), 1);
  EXPECT_EQ(face, "Arial");
  EXPECT_EQ(size, "10");
  EXPECT_STREQ(r.faceName, "Arial");
  EXPECT_EQ(r.pointSize, 14);
  EXPECT_EQ(r.styleBits & KV_STYLE_BOLD, KV_STYLE_BOLD);

  // Cancel leaves the report as it was.
  w16_host_on_modal(
      [](HWND dialog, void*) {
        SetDlgItemText(dialog, cmb3, "20");
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        return 1;
      },
      nullptr);
  EXPECT_EQ(chooseReportFont(0, &r), 0);
  EXPECT_EQ(r.pointSize, 14);
}

}  // namespace


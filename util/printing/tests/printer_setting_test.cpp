// The suite's printer: the setting and its fallback, the printer's name, the information
// context in twips, and the Printer Setup dialog.
#include "printing/printer_setting.h"
#include "testing/print_started_library.h"

#include <kvutil.h>
#include <w16/host.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(PrinterSettingText, SplitsAtTheFirstTwoCommas) {
  struct Case {
    const char* text;
    bool ok;
    const char* device;
    const char* driver;
    const char* port;
  };
  // The split stops after two commas, so "A,B,C,D" leaves "C,D" as the port. An empty device or
  // port fails just like a missing comma.
  const Case cases[] = {
      {"Kaveldor PDF Printer,KVPDF,FILE:", true, "Kaveldor PDF Printer", "KVPDF", "FILE:"},
      {"Laser,  KVPDF,   LPT1:", true, "Laser", "KVPDF", "LPT1:"},
      {"A,B,C,D", true, "A", "B", "C,D"},
      {"Laser,KVPDF", false, "", "", ""},
      {"Laser,KVPDF,", false, "", "", ""},
      {",KVPDF,FILE:", false, "", "", ""},
      {"", false, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    kvutil::PrinterSetting s;
    EXPECT_EQ(kvutil::parse_printer_setting(c.text, &s), c.ok);
    // After a failed parse the fields are not checked, as callers may not rely on them.
    if (!c.ok) continue;
    EXPECT_EQ(s.device, c.device);
    EXPECT_EQ(s.driver, c.driver);
    EXPECT_EQ(s.port, c.port);
  }
  // The first field is the driver and not a port. The blank between "LPT1:" and its comma is
  // dropped too.
  EXPECT_EQ(kvutil::device_ports("KVPDF, FILE:,LPT1: , None"),
            (std::vector<std::string>{"FILE:", "LPT1:", "None"}));
  EXPECT_EQ(kvutil::device_driver("KVPDF,FILE:"), "KVPDF");
}

TEST(PrinterSettingText, SplitsANameFromItsPortAtTheLastOn) {
  std::string name, port;
  // The name itself contains " on ": a split at the first match would give "Printer" and "Desk on
  // LPT2:".
  ASSERT_TRUE(kvutil::split_printer_entry("Printer on Desk on  LPT2:", " on ", &name, &port));
  EXPECT_EQ(name, "Printer on Desk");
  EXPECT_EQ(port, "LPT2:");
  EXPECT_FALSE(kvutil::split_printer_entry("Nothing here", " on ", &name, &port));
}

// Installs two devices with three ports between them, but sets no current printer; each test
// chooses its own.
class PrinterSetting : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    WriteProfileString("devices", "Kaveldor PDF Printer", "KVPDF,FILE:, None");
    WriteProfileString("devices", "Printer on Desk", "KVPDF,LPT2:");
  }
  void TearDown() override {
    // The hook's data points at locals of the test that has just ended, so it must be withdrawn
    // here.
    w16_host_on_modal(nullptr, nullptr);
    StartedLibrary::TearDown();
  }
};

// The driver's own setup dialog, closed with Cancel.
int cancel_dialog(HWND dialog, void* data) {
  ++*static_cast<int*>(data);
  EndDialog(dialog, IDCANCEL);
  return 1;
}

TEST_F(PrinterSetting, SelectedOnlyForAListedUsablePort) {
  int driver_dialogs = 0;
  w16_host_on_modal(cancel_dialog, &driver_dialogs);
  struct Case {
    const char* suite;    // [printer] device of the settings file, or null
    const char* windows;  // [windows] device of WIN.INI, or null
    BOOL selected;
    const char* name;
  };
  // A port must be listed for the device and be usable: "None" is listed but not selected, COM3:
  // is not listed at all. The name is reported even then. "broken" has no commas, so the Windows
  // default takes over.
  const Case cases[] = {
      {nullptr, "Kaveldor PDF Printer,KVPDF,FILE:", TRUE, "Kaveldor PDF Printer on FILE:"},
      {"Kaveldor PDF Printer, KVPDF, FILE:", nullptr, TRUE, "Kaveldor PDF Printer on FILE:"},
      {"Kaveldor PDF Printer,KVPDF,None", "Kaveldor PDF Printer,KVPDF,FILE:", FALSE,
       "Kaveldor PDF Printer on None"},
      {"Kaveldor PDF Printer,KVPDF,COM3:", nullptr, FALSE, "Kaveldor PDF Printer on COM3:"},
      {"Missing Printer,KVPDF,FILE:", nullptr, FALSE, "Missing Printer on FILE:"},
      {"broken", "Kaveldor PDF Printer,KVPDF,FILE:", TRUE, "Kaveldor PDF Printer on FILE:"},
      {nullptr, nullptr, FALSE, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.suite ? c.suite : "-") << " / " << (c.windows ? c.windows : "-"));
    // A null value deletes the key, so no row sees the setting of the row before.
    _WRITEPRIVATEPROFILESTRING("printer", "device", c.suite);
    WriteProfileString("windows", "device", c.windows);
    EXPECT_EQ(_PRINTERSELECTED(), c.selected);
    // Starts as "x", so the last row proves that an empty name is really written when there is no
    // printer.
    char name[80] = "x";
    EXPECT_EQ(_GETCURRENTPRINTERNAME(name) != 0, c.name[0] != '\0');
    EXPECT_STREQ(name, c.name);
    // The hook's counter runs on over the rows; the difference shows that the driver's dialog
    // opened once for a selected printer and not at all otherwise.
    const int before = driver_dialogs;
    EXPECT_EQ(_GETPRINTERSETUP(0), c.selected);
    EXPECT_EQ(driver_dialogs - before, c.selected ? 1 : 0);
  }
}

TEST_F(PrinterSetting, TheInformationContextIsInTwips) {
  // The null row removes the default printer; a context is still expected then, and it has the
  // same mapping.
  for (const char* device : {"Kaveldor PDF Printer,KVPDF,FILE:", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(device ? device : "display");
    WriteProfileString("windows", "device", device);
    const HDC ic = _GETPRINTERIC();
    ASSERT_NE(ic, 0);
    // 1440 twips are one inch, so the two points must end up LOGPIXELSX and LOGPIXELSY device
    // units apart, with y growing downwards as x grows to the right.
    POINT inch[2] = {{0, 0}, {1440, 1440}};
    LPtoDP(ic, inch, 2);
    EXPECT_EQ(inch[1].x - inch[0].x, GetDeviceCaps(ic, LOGPIXELSX));
    EXPECT_EQ(inch[1].y - inch[0].y, GetDeviceCaps(ic, LOGPIXELSY));
    // A fixed resolution is expected from the PDF printer alone: 300 per inch. The display's may
    // be anything.
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), device ? 300 : GetDeviceCaps(ic, LOGPIXELSX));
    DeleteDC(ic);
  }
}

// Carries both ways: the test sets choose, and answer_setup() fills in the entries and the state
// of the Setup button.
struct SetupAnswer {
  std::vector<std::string> entries;
  std::string choose;  // the entry to choose, or empty for Cancel
  bool setup_enabled = false;
};

int answer_setup(HWND dialog, void* data) {
  auto* answer = static_cast<SetupAnswer*>(data);
  const HWND list = GetDlgItem(dialog, 101);
  const int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  // Read before any entry is selected below, so it shows the state the dialog itself started with.
  answer->setup_enabled = IsWindowEnabled(GetDlgItem(dialog, 100));
  for (int i = 0; i < count; ++i) {
    char text[128] = {};
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    answer->entries.emplace_back(text);
    // Selecting by message does not notify the dialog; it works because the dialog asks the list
    // for its selection when OK arrives.
    if (answer->choose == text) SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
  }
  SendMessage(dialog, WM_COMMAND, answer->choose.empty() ? IDCANCEL : IDOK, 0);
  return 1;
}

// The owner that the dialog tells of a printer change.
int g_devmode_changes = 0;
// Stands in for an application window: it counts the notices, so the test can tell one change from
// none or two.
LRESULT owner_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DEVMODECHANGE) ++g_devmode_changes;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(PrinterSetting, TheSetupDialogListsPortsAndWritesTheChoice) {
  WNDCLASS wc{};
  wc.lpfnWndProc = owner_proc;
  wc.lpszClassName = "PrinterSetupOwner";
  RegisterClass(&wc);
  const HWND owner = CreateWindow("PrinterSetupOwner", "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, 0, nullptr);
  ASSERT_NE(owner, 0);
  WriteProfileString("windows", "device", "Kaveldor PDF Printer,KVPDF,FILE:");
  g_devmode_changes = 0;

  SetupAnswer pick;
  pick.choose = "Printer on Desk on LPT2:";
  w16_host_on_modal(answer_setup, &pick);
  _PRINTERMODE(owner);
  // Compared in sorted order, so the test does not depend on how the list box orders its entries.
  std::vector<std::string> sorted = pick.entries;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"Kaveldor PDF Printer on FILE:", "Kaveldor PDF Printer on None",
                                              "Printer on Desk on LPT2:"}));
  EXPECT_TRUE(pick.setup_enabled);  // the current printer's entry is selected
  char setting[80] = {};
  _GETPRIVATEPROFILESTRING("printer", "device", "", setting, sizeof setting);
  // The list entry shows no driver: the middle field has been looked up in the device's entry
  // under "devices".
  EXPECT_STREQ(setting, "Printer on Desk,KVPDF,LPT2:");
  EXPECT_EQ(g_devmode_changes, 1);

  // Cancel, and OK on the current entry, write nothing.
  _WRITEPRIVATEPROFILESTRING("printer", "device", nullptr);
  // With the suite's setting deleted, the Windows default is current again, so its entry on FILE:
  // is the initial one in both runs below.
  SetupAnswer cancel;
  w16_host_on_modal(answer_setup, &cancel);
  _PRINTERMODE(owner);
  SetupAnswer same;
  same.choose = "Kaveldor PDF Printer on FILE:";
  w16_host_on_modal(answer_setup, &same);
  _PRINTERMODE(owner);
  _GETPRIVATEPROFILESTRING("printer", "device", "", setting, sizeof setting);
  EXPECT_STREQ(setting, "");
  // Still the one notice of the first run: neither Cancel nor an unchanged choice tells the owner.
  EXPECT_EQ(g_devmode_changes, 1);
  DestroyWindow(owner);
}

}  // namespace

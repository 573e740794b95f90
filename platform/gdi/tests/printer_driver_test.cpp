// The printer driver library: found by LoadLibrary under its .DRV name, its setup dialog
// and EXTDEVICEMODE keeping the choices in WIN.INI, where printer DCs find them.
#include <w16/host.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Holds the driver library loaded for the length of a test. Handles below 32 are LoadLibrary error
// codes, so only real ones are freed.
struct Driver {
  HINSTANCE lib = LoadLibrary("KVPDF.DRV");
  ~Driver() {
    if (lib >= 32) FreeLibrary(lib);
  }
  // Nothing checks F against the export, so the caller must name the right signature. The pointer
  // is good only while this Driver lives.
  template <typename F>
  F proc(const char* name) const {
    return reinterpret_cast<F>(GetProcAddress(lib, name));
  }
};

// The device name is also the WIN.INI section under which the driver keeps its settings.
char kDevice[] = "Kaveldor PDF Printer";
char kPort[] = "FILE:";

// Opens a new information context for each query, so the answer reflects the settings saved by
// then.
int ic_cap(int index) {
  HDC ic = CreateIC("KVPDF", kDevice, kPort, nullptr);
  int v = GetDeviceCaps(ic, index);
  DeleteDC(ic);
  return v;
}

TEST(PrinterDriver, ExtDeviceModeReadsAndKeepsTheSettings) {
  Driver d;
  ASSERT_GE(d.lib, 32);
  ASSERT_NE(nullptr, d.proc<LPFNDEVMODE>("DEVICEMODE"));
  auto ext = d.proc<LPFNDEVMODEEX>("EXTDEVICEMODE");
  ASSERT_NE(nullptr, ext);
  // With mode 0 the call does no work and returns the size of the DEVMODE a caller must provide.
  EXPECT_EQ(int(sizeof(DEVMODE)), ext(0, d.lib, nullptr, kDevice, kPort, nullptr, nullptr, 0));

  DEVMODE in{};
  in.dmSize = sizeof in;
  // dmFields tells the driver which members of the input to take.
  in.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_COPIES;
  in.dmPaperSize = DMPAPER_A5;
  in.dmOrientation = DMORIENT_LANDSCAPE;
  in.dmCopies = 3;
  DEVMODE out{};
  // DM_UPDATE is what saves the merged settings; the profile and page size checks below depend on
  // it.
  EXPECT_EQ(IDOK, ext(0, d.lib, &out, kDevice, kPort, &in, nullptr, DM_IN_BUFFER | DM_OUT_BUFFER | DM_UPDATE));
  EXPECT_STREQ(kDevice, out.dmDeviceName);
  EXPECT_EQ(DMPAPER_A5, out.dmPaperSize);
  EXPECT_EQ(DMORIENT_LANDSCAPE, out.dmOrientation);
  EXPECT_EQ(3, out.dmCopies);
  char value[16];
  GetProfileString(kDevice, "paper", "", value, sizeof value);
  EXPECT_STREQ("11", value);
  // A5 landscape: 210 x 148 mm at 300 dots per inch, less the margins.
  EXPECT_EQ(2480 - 150, ic_cap(HORZRES));
  EXPECT_EQ(1748 - 150, ic_cap(VERTRES));

  // Values the driver does not offer change nothing.
  DEVMODE bad = in;
  bad.dmPaperSize = 333;
  bad.dmOrientation = 7;
  bad.dmCopies = -4;
  EXPECT_EQ(IDOK, ext(0, d.lib, &out, kDevice, kPort, &bad, nullptr, DM_IN_BUFFER | DM_OUT_BUFFER));
  EXPECT_EQ(DMPAPER_A5, out.dmPaperSize);
  EXPECT_EQ(DMORIENT_LANDSCAPE, out.dmOrientation);
  EXPECT_EQ(3, out.dmCopies);
}

struct Choice {
  int paper_index;  // in the dialog's list
  bool landscape;
  const char* copies;
  UINT button;
};
// Passes the test's choice to answer_setup, which leaves its context pointer unused.
Choice g_choice;

// Runs while the setup dialog is up: it fills in the controls, then sends the button's command to
// close it as a user would.
int answer_setup(HWND dialog, void*) {
  SendDlgItemMessage(dialog, 101, CB_SETCURSEL, WPARAM(g_choice.paper_index), 0);
  CheckRadioButton(dialog, 102, 103, g_choice.landscape ? 103 : 102);
  SetDlgItemText(dialog, 104, g_choice.copies);
  SendMessage(dialog, WM_COMMAND, g_choice.button, 0);
  return 1;
}

TEST(PrinterDriver, SetupDialogKeepsTheChoicesOnOkOnly) {
  Driver d;
  auto setup = d.proc<LPFNDEVMODE>("DEVICEMODE");
  ASSERT_NE(nullptr, setup);
  w16_host_on_modal(answer_setup, nullptr);
  // Cancel goes first, while Letter portrait is still in force: 8.5 inches * 300 is 2550. After
  // OK, the long side of A4 gives 297 / 25.4 * 300 = 3508.
  g_choice = {2, true, "2", IDCANCEL};  // A4 landscape, cancelled
  setup(0, d.lib, kDevice, kPort);
  EXPECT_EQ(2550 - 150, ic_cap(HORZRES)) << "Cancel keeps Letter portrait";
  g_choice = {2, true, "2", IDOK};
  setup(0, d.lib, kDevice, kPort);
  // Removes the hook so that later modal dialogs are not answered with this choice.
  w16_host_on_modal(nullptr, nullptr);
  EXPECT_EQ(3508 - 150, ic_cap(HORZRES));
  EXPECT_EQ(2, int(GetProfileInt(kDevice, "copies", 0)));
  EXPECT_EQ(DMORIENT_LANDSCAPE, int(GetProfileInt(kDevice, "orientation", 0)));
}

}  // namespace

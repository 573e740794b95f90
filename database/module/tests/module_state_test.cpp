// The module's state as its later windows and dialogs set it, driven through the module's
// code linked in directly.
#include <kvdbmn.h>
#include <module_protocol.h>

#include <gtest/gtest.h>

#include "db_lifecycle.h"
#include "module_state.h"

using namespace kvdbmn;

namespace {

// At 96 pixels per inch one pixel is 1440 / 96 = 15 twips, so a handle of 7 pixels measures 105,
// and its half is rounded down from 52.5 to 52.
TEST(ModuleState, TheSelectionHandleIsAnOddNumberOfPixelsInTwips) {
  HDC screen = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(screen, 0);
  const int dx = GetDeviceCaps(screen, LOGPIXELSX), dy = GetDeviceCaps(screen, LOGPIXELSY);
  DeleteDC(screen);
  // The expected numbers hold for this resolution alone, so on another display the test is skipped
  // and not failed.
  if (dx != 96 || dy != 96) GTEST_SKIP() << "the display is not 96 pixels per inch";

  ModuleState& m = moduleState();
  createHandleBitmap();
  ASSERT_NE(m.handle_bitmap, 0);
  EXPECT_EQ(m.twips_per_pixel_x, 15);
  EXPECT_EQ(m.twips_per_pixel_y, 15);
  EXPECT_EQ(m.handle_width, 105);  // 7 pixels
  EXPECT_EQ(m.handle_height, 105);
  EXPECT_EQ(m.handle_half_width, 52);
  EXPECT_EQ(m.handle_half_height, 52);
  BITMAP bm{};
  ASSERT_NE(GetObject(m.handle_bitmap, sizeof bm, &bm), 0);
  EXPECT_EQ(bm.bmWidth, 105);
  EXPECT_EQ(bm.bmHeight, 105);
  deleteHandleBitmap();
  EXPECT_EQ(m.handle_bitmap, 0);
}

// F1 and the dialog's Help button get the context of the running dialog, while menu and module
// requests get the general 5000 even as a dialog runs.
TEST(ModuleState, TheRunningDialogsHelpContextAnswersKindsFourAndFive) {
  ModuleState& m = moduleState();
  m.help_context = 5031;  // the Set Index dialog runs
  EXPECT_EQ(_SENDAPP(0, AM_HELPCONTEXT, HELPKIND_F1, 0), 5031);
  EXPECT_EQ(_SENDAPP(0, AM_HELPCONTEXT, HELPKIND_DIALOG, 0), 5031);
  EXPECT_EQ(_SENDAPP(0, AM_HELPCONTEXT, HELPKIND_MENU, 0), 5000);
  EXPECT_EQ(_SENDAPP(0, AM_HELPCONTEXT, HELPKIND_MODULE, 0), 5000);
}

// Without a database window the Close command changes nothing, so the modes decide.
TEST(ModuleState, CloseQueryRefusesAnOpenDatabaseAndACancelledEndDefine) {
  struct Case {
    bool open, define, cancelled, may_close;
  };
  // The columns are open, define, cancelled and the expected answer. An open database refuses by
  // itself; a cancelled flag refuses only together with define mode, as the fourth and fifth rows
  // show.
  const Case cases[] = {
      {false, false, false, true}, {true, false, false, false}, {false, true, false, true},
      {false, true, true, false},  {false, false, true, true},  {true, true, false, false},
  };
  ModuleState& m = moduleState();
  for (const Case& c : cases) {
    markDatabaseOpen(c.open);
    m.define_mode = c.define;
    m.define_cancelled = c.cancelled;
    EXPECT_EQ(_SENDAPP(0, AM_QUERYCLOSE, 0, 0), c.may_close ? 1 : 0)
        << c.open << c.define << c.cancelled;
  }
  markDatabaseOpen(false);
}

// The windows' records start as the module's globals did: a reset must give the same
// starting values, and keep the classes that stay registered.
TEST(ModuleState, AResetStartsEveryWindowAfreshAndKeepsTheRegisteredClasses) {
  // Every field is first given a value unlike its starting one, so a field the reset forgets shows
  // up. The handles are plain numbers that are only stored and compared.
  ModuleState& m = moduleState();
  m.module_instance = HINSTANCE(7);
  m.list.position = 4;
  m.list.lines = {"a line"};
  m.recordDialogs.findFromStart = true;
  m.reportPrinting.mode = kPrintList;
  m.reportRun.geometry.width = 1;
  m.criteria.exportDirections = 0;
  m.criteria.exportSort[1] = 2;
  m.dateFormatWidths.byTag[31] = 8;
  m.digitEdits.push_back({HWND(3), DefWindowProc});
  // The two class entries must survive the reset, because the window classes themselves stay
  // registered with Windows and the saved procedure is still needed.
  m.classes.editProcedure = DefWindowProc;
  m.classes.rulersRegisteredFor = HINSTANCE(9);
  resetModuleState();

  EXPECT_EQ(m.module_instance, 0);
  EXPECT_EQ(m.list.position, -1);
  EXPECT_TRUE(m.list.lines.empty());
  EXPECT_FALSE(m.recordDialogs.findFromStart);
  EXPECT_EQ(m.reportPrinting.mode, kPrintReport);
  EXPECT_EQ(m.reportRun.geometry.width, 12240);  // Letter
  EXPECT_EQ(m.reportRun.geometry.height, 15840);
  EXPECT_EQ(m.criteria.exportDirections, 0x07);  // every key ascending
  for (uint8_t key : m.criteria.exportSort) EXPECT_EQ(key, 0xFF);
  for (int width : m.dateFormatWidths.byTag) EXPECT_EQ(width, -1);
  EXPECT_TRUE(m.digitEdits.empty());
  EXPECT_EQ(m.openDialogs.field, nullptr);
  EXPECT_EQ(m.classes.editProcedure, WNDPROC(DefWindowProc));
  EXPECT_EQ(m.classes.rulersRegisteredFor, HINSTANCE(9));
  // Since the reset keeps this part, the made-up values have to be cleared by hand, or later tests
  // in the same process would take the rulers for registered.
  m.classes = ModuleClasses{};
}

}  // namespace


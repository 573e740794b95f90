/*
 * Starts and ends the whole frame against small recording test modules, then checks which messages
 * they got, in what order, and what the shared frame state holds afterwards. A test first installs
 * modules and window entries, then starts the frame and usually clears the trace, so that the
 * expected list covers just the step under test. Requests go in through messages to the frame
 * window or through open_document. A trace line is the module key and the decimal message number,
 * so one expected list pins both the receiver and the order.
 */
#include "frame_start.h"

#include <module_protocol.h>

#include <filesystem>

#include "frame_fixture.h"
#include "frame_services.h"
#include "frame_state.h"
#include "module_calls.h"
#include "util_bindings.h"

namespace {
const InstalledModule kA{"FRMTESTA", "Alpha", 5000, "KAVELDOR TA"};
const InstalledModule kB{"FRMTESTB", "Beta", 5000, "KAVELDOR TB"};
// KVNONE stands in the settings like the other modules but has no library, so loading it fails.
const InstalledModule kMissing{"KVNONE", "None", 5000, "KAVELDOR NO"};
}  // namespace

class FrameStart : public FrameFixture {};

TEST_F(FrameStart, StartsAndEndsWithTheModulesInOrder) {
  // The module value 1 counts from one and picks index 0, so FRMTESTA is opened and FRMTESTB is
  // not loaded at all. That is why no FRMTESTB line appears in the lists below.
  install({kA, kB}, 1, {"FRMTESTA=0", "FRMTESTB=1"});
  ASSERT_TRUE(start());
  EXPECT_EQ(messages({AM_INIT, AM_CREATEWINDOW, AM_STARTED}),
            (std::vector<std::string>{"FRMTESTA:1026", "FRMTESTA:1024", "FRMTESTA:1033"}));
  EXPECT_EQ(frame_test::setting("FRMTESTA", "init.index"), 0);
  EXPECT_EQ(frame_test::setting("FRMTESTA", "init.frame"), frame::state().frame_window);
  EXPECT_EQ(frame_test::setting("FRMTESTA", "init.client"), frame::state().mdi_client);
  EXPECT_EQ(frame_test::setting("FRMTESTA", "init.window_popup"), frame::state().window_popup);
  // The first trace entry is the one for AM_INIT. Its text joins the program directory and the
  // captions of the two frame popups with bars.
  EXPECT_EQ(frame_test::trace()[0].text, "K:\\|&Window|&Help");
  EXPECT_EQ(frame_test::setting("FRMTESTA", "init.versions"),
            MAKELONG(frame::state().windows_version, frame::state().dos_version));
  EXPECT_EQ(frame_test::trace()[0].instance, frame::state().instance);
  frame_test::trace().clear();
  EXPECT_TRUE(close_and_shut_down());
  // The question comes before the termination, so a module can still refuse while nothing has been
  // torn down.
  EXPECT_EQ(messages({AM_QUERYCLOSE, AM_TERMINATE}),
            (std::vector<std::string>{"FRMTESTA:1029", "FRMTESTA:1027"}));
}

TEST_F(FrameStart, QueryCloseStopsAtTheFirstRefusal) {
  // These entries carry a show value and a rectangle, and both modules get loaded although the
  // module value names the first; the terminate list at the end shows both.
  install({kA, kB}, 1, {"FRMTESTA0=0,5,0,0,100,100", "FRMTESTB0=1,5,0,0,100,100"});
  ASSERT_TRUE(start());
  frame_test::set_setting("FRMTESTA", "refuse_close", 1);
  frame_test::trace().clear();
  SendMessage(frame::state().frame_window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(frame::state().frame_window));
  // FRMTESTB is loaded too but is not asked, because the round ends with the refusal of FRMTESTA
  // and the frame window stays.
  EXPECT_EQ(messages({AM_QUERYCLOSE}), (std::vector<std::string>{"FRMTESTA:1029"}));
  frame_test::set_setting("FRMTESTA", "refuse_close", 0);
  frame_test::trace().clear();
  EXPECT_TRUE(close_and_shut_down());
  EXPECT_EQ(messages({AM_TERMINATE}), (std::vector<std::string>{"FRMTESTA:1027", "FRMTESTB:1027"}));
}

TEST_F(FrameStart, BroadcastsReachOnlyModulesWithAWindow) {
  install({kA, kB}, 1, {"FRMTESTA=0", "FRMTESTB=1"});
  ASSERT_TRUE(start());
  // wParam is the module index and the request loads that module on demand. 7000 plus the message
  // number is the test module's own answer, so 10030 proves that the request arrived.
  ASSERT_EQ(SendMessage(frame::state().frame_window, 3030, 1, 5), 7000 + 3030);  // loads B
  frame_test::trace().clear();
  SendMessage(frame::state().frame_window, WM_FONTCHANGE, 0, 0);
  // FRMTESTB is loaded by now but has no window of its own, so the broadcast passes it by.
  EXPECT_EQ(messages({AM_FONTCHANGE}), (std::vector<std::string>{"FRMTESTA:1028"}));
  frame_test::trace().clear();
  EXPECT_TRUE(close_and_shut_down());
  // Every loaded module is asked and terminated, with a window or without.
  EXPECT_EQ(messages({AM_QUERYCLOSE, AM_TERMINATE}),
            (std::vector<std::string>{"FRMTESTA:1029", "FRMTESTB:1029", "FRMTESTA:1027",
                                      "FRMTESTB:1027"}));
}

TEST_F(FrameStart, RequestToAMissingLibraryAnswersZero) {
  install({kA, kMissing}, 1, {"FRMTESTA=0"});
  ASSERT_TRUE(start());
  // Index 1 is installed but cannot be loaded, and index 9 lies beyond the two installed modules.
  // Both give the same answer, 0.
  EXPECT_EQ(SendMessage(frame::state().frame_window, 3030, 1, 0), 0);
  EXPECT_EQ(SendMessage(frame::state().frame_window, 3030, 9, 0), 0);
}

TEST_F(FrameStart, MissingSettingsFileOrModuleStops) {
  EXPECT_FALSE(start());
  install({kMissing}, 1, {"KVNONE=0"});
  // The frame state is shared and outlasts a start that failed, so it is put back before the
  // second attempt.
  frame::reset_state();
  EXPECT_FALSE(start());
}

TEST_F(FrameStart, TheDataDirectoryIsMadeAtTheFirstStart) {
  install({kA}, 1, {"FRMTESTA=0"});
  // This has to follow install, which writes kaveldor.ini. The path is two levels deep, and both
  // are made below the directory that serves as drive K, in lower case.
  ASSERT_TRUE(WritePrivateProfileString("Info", "Path", "K:\\DATA\\SUITE\\", dos("kaveldor.ini").c_str()));
  ASSERT_TRUE(start());
  EXPECT_EQ(frame::state().data_directory, "K:\\DATA\\SUITE\\");  // kept as given: names are joined to it
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/data/suite"));
}

TEST_F(FrameStart, AllTwentySixNamesBind) {
  install({kA}, 1, {"FRMTESTA=0"});
  ASSERT_TRUE(start());
  HINSTANCE util = GetModuleHandle("KVUTIL");
  ASSERT_NE(util, 0);
  int bound = 0;
  for (int i = 0; i < frame::util::kEntryCount; ++i) {
    auto e = static_cast<frame::util::Entry>(i);
    // Whatever case the export table uses, the frame finds what KVUTIL has.
    EXPECT_EQ(frame::util::entry(e), GetProcAddress(util, frame::util::entry_name(e)));
    if (frame::util::entry(e)) ++bound;
  }
  EXPECT_GE(bound, 19);  // the start-up, settings and international entries
}

TEST_F(FrameStart, ModuleCommandsReachTheActiveChild) {
  install({kA}, 1, {"FRMTESTA=0"});
  ASSERT_TRUE(start());
  frame::FrameState& f = frame::state();
  ASSERT_EQ(frame_test::children("FRMTESTA").size(), 1u);
  HWND child = frame_test::children("FRMTESTA")[0];
  EXPECT_EQ(f.active_child, child);
  EXPECT_EQ(f.active_module, 0);
  // Activating the child has put its module's accelerator table, menu and control strip into the
  // frame state.
  EXPECT_EQ(f.current_accel, frame_test::setting("FRMTESTA", "accel"));
  EXPECT_EQ(f.present_menu, frame_test::setting("FRMTESTA", "menu"));
  EXPECT_EQ(f.control_strip, frame_test::strip("FRMTESTA"));
  frame_test::trace().clear();
  // 7040 is not one of the frame's own commands, so it is passed on to the active child; 273 is
  // WM_COMMAND.
  SendMessage(f.frame_window, WM_COMMAND, 7040, 0);
  EXPECT_EQ(messages({WM_COMMAND}), (std::vector<std::string>{"FRMTESTA:273"}));
  // A menu for a child that is not active changes nothing.
  SendMessage(f.frame_window, FM_SETMENU, 999, MAKELPARAM(f.frame_menu, 0));
  EXPECT_EQ(f.present_menu, frame_test::setting("FRMTESTA", "menu"));
  // lParam names the module that asks. Module 1 is not the active one, so the zero table is
  // ignored; the same message with lParam 0 would switch to the frame's own table.
  SendMessage(f.frame_window, FM_SETACCEL, 0, 1);
  EXPECT_EQ(f.current_accel, frame_test::setting("FRMTESTA", "accel"));
}

TEST_F(FrameStart, DroppedDocumentReachesItsModule) {
  install({kA, kB}, 1, {"FRMTESTA=0"});
  write_file("b.doc", document_bytes("KAVELDOR TB"));
  ASSERT_TRUE(start());
  frame_test::trace().clear();
  // The module is found through the type name in the document's header, which matches the
  // master.dat sample of FRMTESTB. That module has no window entry and is loaded for the document.
  ASSERT_TRUE(frame::open_document(dos("b.doc")));
  ASSERT_FALSE(frame_test::trace().empty());
  auto opened = messages({AM_INIT, AM_CREATEWINDOW, AM_OPENFILE, AM_STARTED});
  // The new module is initialized, given a window and handed the file before AM_STARTED goes out.
  // That last message reaches both loaded modules, so FRMTESTA gets it again after its own start.
  EXPECT_EQ(opened, (std::vector<std::string>{"FRMTESTB:1026", "FRMTESTB:1024", "FRMTESTB:1039",
                                              "FRMTESTA:1033", "FRMTESTB:1033"}));
}

/*
 * Checks how the frame opens its windows from kaveldor.ini and how Save Setup writes them back. A
 * start in single-module mode opens one module, while desktop mode follows the numbered entries;
 * modules that are not opened get a stub icon, which loads its library when it is restored. The
 * tests install settings, start the frame, look at stubs, children and the module table, and drive
 * the setup dialog through on_dialog_. Embedding and a document on the command line change which
 * modules are loaded or opened.
 */
#include <module_protocol.h>

#include <fstream>
#include <iterator>

#include "frame_fixture.h"
#include "frame_ids.h"
#include "frame_services.h"
#include "frame_state.h"

namespace {
const InstalledModule kA{"FRMTESTA", "Alpha", 5000, "KAVELDOR TA"};
const InstalledModule kB{"FRMTESTB", "Beta", 5000, "KAVELDOR TB"};
const InstalledModule kS{"KVSS", "Sheet", 3000, "KAVELDOR SS"};

// Tells a stub from a module window by the start of its class name, so names with something after
// mdiStub count as well. The zeroed buffer makes a null window an empty name and the answer false.
bool is_stub(HWND w) {
  char cls[16] = {};
  GetClassName(w, cls, sizeof cls);
  return std::string(cls).rfind("mdiStub", 0) == 0;
}
}  // namespace

class WindowSetup : public FrameFixture {};

TEST_F(WindowSetup, SingleModuleOpensItsModuleAndStubsTheRest) {
  // The value 2 counts from one and picks index 1, FRMTESTB.
  install({kA, kB, kS}, 2, {"FRMTESTA=0", "FRMTESTB=1", "KVSS=2"});
  ASSERT_TRUE(start());
  frame::FrameState& f = frame::state();
  EXPECT_TRUE(is_stub(f.modules.entries[0].window));
  EXPECT_TRUE(is_stub(f.modules.entries[2].window));
  // A stub stands for its module without loading the library.
  EXPECT_FALSE(f.modules.entries[0].loaded);
  ASSERT_EQ(frame_test::children("FRMTESTB").size(), 1u);
  EXPECT_EQ(f.active_child, frame_test::children("FRMTESTB")[0]);
}

// What Save Setup writes in desktop mode...
TEST_F(WindowSetup, DesktopSaveWritesEveryWindow) {
  // The value -1 picks the first entry as listed, which here is FRMTESTB, not module 0. In 16 bits
  // -32763 is 0x8005, the top bit plus show value 5, and that window comes up maximized. The entry
  // with 7 becomes a stub.
  install({kA, kB}, -1,
          {"FRMTESTB0=1,-32763,10,10,200,150", "FRMTESTA0=0,7,0,0,0,0"});
  ASSERT_TRUE(start());
  frame::FrameState& f = frame::state();
  ASSERT_EQ(frame_test::children("FRMTESTB").size(), 1u);
  HWND b = frame_test::children("FRMTESTB")[0];
  EXPECT_EQ(f.active_child, b);
  EXPECT_TRUE(IsZoomed(b));
  EXPECT_TRUE(is_stub(f.modules.entries[0].window));

  // The dialog is modal, so the choice must be in place before the command is sent; the fixture
  // then answers OK.
  on_dialog_ = [](HWND box) { SendMessage(box, WM_COMMAND, IDC_SETUP_DESKTOP, 0); };
  SendMessage(f.frame_window, WM_COMMAND, CMD_SAVE_SETUP, 0);
  // Entries go in module order: the stub of module 0 first, so the active one is entry 1.
  EXPECT_EQ(read_setting("Info", "module"), "-2");
  // Just the module index and show value are compared, since the icon's position depends on the
  // layout.
  EXPECT_EQ(read_setting("Windows", "FRMTESTA0").substr(0, 4), "0,7,");
  std::string b0 = read_setting("Windows", "FRMTESTB0");
  EXPECT_EQ(b0.substr(0, 9), "1,-32763,") << b0;
  // Saving must not restore the window it describes.
  EXPECT_TRUE(IsZoomed(b));
}

// ...comes back at the next start (each start runs in a process of its own).
TEST_F(WindowSetup, DesktopRestoreOfASavedSetup) {
  // The value -2 picks the second entry, so FRMTESTB becomes active although the stub of FRMTESTA
  // is listed first.
  install({kA, kB}, -2, {"FRMTESTA0=0,7,21,617,53,649", "FRMTESTB0=1,-32763,0,0,300,200"});
  ASSERT_TRUE(start());
  frame::FrameState& f = frame::state();
  ASSERT_EQ(frame_test::children("FRMTESTB").size(), 1u);
  EXPECT_EQ(f.active_child, frame_test::children("FRMTESTB")[0]);
  EXPECT_TRUE(IsZoomed(frame_test::children("FRMTESTB")[0]));
  EXPECT_TRUE(is_stub(f.modules.entries[0].window));
  EXPECT_EQ(f.start_entry_module, 1);
}

TEST_F(WindowSetup, DesktopNumberBeyondTheEntriesStartsWithTheFirst) {
  // -7 asks for the seventh of two entries. The start falls back to the first, so FRMTESTA opens
  // and FRMTESTB gets no child window.
  install({kA, kB}, -7, {"FRMTESTA0=0", "FRMTESTB0=1"});
  ASSERT_TRUE(start());
  EXPECT_EQ(frame_test::children("FRMTESTA").size(), 1u);
  EXPECT_TRUE(frame_test::children("FRMTESTB").empty());
}

TEST_F(WindowSetup, SingleModuleSaveWritesEveryModule) {
  install({kA, kB}, 1, {"FRMTESTA=0"});
  ASSERT_TRUE(start());
  on_dialog_ = [](HWND box) {
    SendDlgItemMessage(box, IDC_SETUP_MODULES, CB_SETCURSEL, 1, 0);
    // CB_SETCURSEL does not notify the dialog by itself, so the selection change is sent by hand.
    SendMessage(box, WM_COMMAND, IDC_SETUP_MODULES, MAKELPARAM(0, CBN_SELCHANGE));
    SendMessage(box, WM_COMMAND, IDC_SETUP_MAXIMIZE, 0);
  };
  SendMessage(frame::state().frame_window, WM_COMMAND, CMD_SAVE_SETUP, 0);
  // List position 1 is saved as 2 because the setting counts from one.
  EXPECT_EQ(read_setting("Info", "module"), "2");
  EXPECT_EQ(read_setting("Info", "maxMain"), "0");
  EXPECT_EQ(read_setting("Windows", "FRMTESTA"), "0");
  // FRMTESTB had no entry before; saving writes one for it, with its module index as the value.
  EXPECT_EQ(read_setting("Windows", "FRMTESTB"), "1");
}

TEST_F(WindowSetup, EntriesNamingNoModuleAreSkipped) {
  // 7 and -3 are not indexes of the one installed module. The start must pass over them and still
  // open FRMTESTA.
  install({kA}, 1, {"FRMTESTA=0", "BOGUS=7", "OTHER=-3"});
  ASSERT_TRUE(start());
  EXPECT_EQ(frame_test::children("FRMTESTA").size(), 1u);
}

TEST_F(WindowSetup, StubRestoreOpensTheModule) {
  install({kA, kB}, 1, {"FRMTESTA=0", "FRMTESTB=1"});
  ASSERT_TRUE(start());
  frame::FrameState& f = frame::state();
  HWND stub = f.modules.entries[1].window;
  ASSERT_TRUE(is_stub(stub));
  // The answer 0 keeps the icon from being opened as a window. The module is opened in its place
  // by a later message, which is why the test pumps before looking.
  EXPECT_EQ(SendMessage(stub, WM_QUERYOPEN, 0, 0), 0);
  pump();
  EXPECT_FALSE(IsWindow(stub));
  ASSERT_EQ(frame_test::children("FRMTESTB").size(), 1u);
  auto created = messages({AM_CREATEWINDOW});
  EXPECT_EQ(created.back(), "FRMTESTB:1024");
}

TEST_F(WindowSetup, StubOfAMissingLibraryShowsTheModuleError) {
  install({kA, {"KVNONE", "Nothing", 5000, "X"}}, 1, {"FRMTESTA=0", "KVNONE=1"});
  // The start succeeds because the missing library is not touched until its stub is restored.
  ASSERT_TRUE(start());
  frame::FrameState& f = frame::state();
  HWND stub = f.modules.entries[1].window;
  SendMessage(stub, WM_QUERYOPEN, 0, 0);
  pump();
  ASSERT_FALSE(boxes_.empty());
  EXPECT_NE(boxes_.back().find("Error initializing module!"), std::string::npos);
  EXPECT_EQ(f.modules.entries[1].window, 0);  // no destroyed window stays recorded
}

TEST_F(WindowSetup, EmbeddingLoadsChartAndSheetWithStubsOnly) {
  install({kA, kB, kS}, 1, {"FRMTESTA=0", "FRMTESTB=1", "KVSS=2"});
  ASSERT_TRUE(start("-Embedding"));
  frame::FrameState& f = frame::state();
  EXPECT_TRUE(f.embedding);
  // An embedded start keeps the frame hidden; the modules at indexes 1 and 2 are loaded, but the
  // start module FRMTESTA stays a stub.
  EXPECT_FALSE(IsWindowVisible(f.frame_window));
  EXPECT_TRUE(f.modules.entries[1].loaded);
  EXPECT_TRUE(f.modules.entries[2].loaded);
  EXPECT_TRUE(frame_test::children("FRMTESTA").empty());
  EXPECT_TRUE(is_stub(f.modules.entries[0].window));
  // The stand-in spreadsheet answers requests with 0 and lets the frame close.
  EXPECT_EQ(SendMessage(f.frame_window, 3030, 2, 0), 0);
  EXPECT_TRUE(close_and_shut_down());
}

TEST_F(WindowSetup, CommandLineDocumentOpensItsModule) {
  install({kA, kB}, 1, {"FRMTESTA=0"});
  write_file("b.doc", document_bytes("KAVELDOR TB"));
  // The type name in the document leads to module 1, which overrides the module value 1 that would
  // open FRMTESTA.
  ASSERT_TRUE(start("K:\\b.doc"));
  auto opened = messages({AM_CREATEWINDOW, AM_OPENFILE});
  // The document's module is the start entry; the setup's only entry becomes an icon.
  EXPECT_EQ(opened, (std::vector<std::string>{"FRMTESTB:1024", "FRMTESTB:1039"}));
  EXPECT_EQ(frame_test::trace().back().text, "K:\\b.doc");
  EXPECT_TRUE(is_stub(frame::state().modules.entries[0].window));
}

// The settings file and master.dat the build installs start the frame with an icon per
// module, whichever module libraries are built.
TEST_F(WindowSetup, InstalledSetupStartsWithAnIconPerModule) {
  std::string bin = getenv("KV_PROGRAM_DIR");
  for (const char* name : {"kaveldor.ini", "master.dat"}) {
    // Binary mode matters for master.dat, whose bytes must arrive unchanged.
    std::ifstream in(bin + "/" + name, std::ios::binary);
    write_file(name, std::string(std::istreambuf_iterator<char>(in), {}));
  }
  ASSERT_TRUE(start());
  frame::FrameState& f = frame::state();
  // A wrong count ends the test here, before the entries are read by index.
  ASSERT_EQ(f.modules.count(), 6);
  EXPECT_EQ(f.modules.entries[1].key, "KVCHRT");
  EXPECT_EQ(f.modules.entries[2].key, "KVSS");
  EXPECT_EQ(f.modules.entries[3].key, "KVDBMN");
  for (const auto& m : f.modules.entries) EXPECT_TRUE(is_stub(m.window)) << m.key;
}

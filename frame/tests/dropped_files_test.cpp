/*
 * Checks which module, if any, is asked to open files dropped on the frame. Both tests install two
 * modules, write documents whose headers carry a type name, start the frame and then drop files on
 * the middle of its window. The outcome is read from the trace of messages the modules received,
 * which is cleared after the start so that only the drop's messages count.
 */
#include <module_protocol.h>
#include <w16/host_drop.h>

#include <filesystem>

#include "frame_fixture.h"
#include "frame_state.h"

namespace {
const InstalledModule kA{"FRMTESTA", "Alpha", 5000, "KAVELDOR TA"};
const InstalledModule kB{"FRMTESTB", "Beta", 5000, "KAVELDOR TB"};
}  // namespace

class DroppedFiles : public FrameFixture {
 protected:
  void drop(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const auto& n : names) paths.push_back(dir_ + "/" + n);
    // `raw` points into the strings of `paths`, so it is filled only once `paths` has stopped
    // growing.
    std::vector<const char*> raw;
    for (const auto& p : paths) raw.push_back(p.c_str());
    RECT rc;
    GetWindowRect(frame::state().frame_window, &rc);
    // The returned handle shows that the drop landed on the frame. A failed ASSERT leaves only
    // this helper, not the test that called it.
    ASSERT_EQ(w16_host_drop_files((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, raw.data(),
                                  static_cast<int>(raw.size())),
              frame::state().frame_window);
    pump();
  }
};

TEST_F(DroppedFiles, OnlyTheFirstClaimedFileOpens) {
  install({kA, kB}, 1, {"FRMTESTA=0"});
  write_file("b.doc", document_bytes("KAVELDOR TB"));
  write_file("a.doc", document_bytes("KAVELDOR TA"));
  write_file("z.doc", document_bytes("KAVELDOR ZZ"));
  ASSERT_TRUE(start());
  frame_test::trace().clear();
  // b.doc comes first but belongs to the second module, so the result shows that drop order
  // decides, not module order.
  drop({"b.doc", "a.doc"});
  EXPECT_EQ(messages({AM_CREATEWINDOW, AM_OPENFILE}),
            (std::vector<std::string>{"FRMTESTB:1024", "FRMTESTB:1039"}));
  EXPECT_EQ(frame_test::children("FRMTESTB").size(), 1u);
  EXPECT_EQ(frame::state().active_child, frame_test::children("FRMTESTB")[0]);

  frame_test::trace().clear();
  drop({"z.doc"});  // a type master.dat does not hold: nothing happens
  EXPECT_TRUE(messages({AM_CREATEWINDOW, AM_OPENFILE}).empty());
}

TEST_F(DroppedFiles, ANameLongerThanTheFrameTakesIsIgnored) {
  install({kA, kB}, 1, {"FRMTESTA=0"});
  // DOS names are at most 8.3 each: a deep folder makes the path longer than 132 bytes.
  std::string name;
  // Sixteen folders of 9 characters with the slash make 144, already over the limit before the
  // file name and directory are added.
  for (int i = 0; i < 16; ++i) name += "FOLDER" + std::to_string(10 + i) + "/";
  std::filesystem::create_directories(dir_ + "/" + name);
  name += "b.doc";
  // The type is one that kB claims, so only the path's length can keep the file from opening.
  write_file(name, document_bytes("KAVELDOR TB"));
  ASSERT_TRUE(start());
  frame_test::trace().clear();
  drop({name});
  EXPECT_TRUE(messages({AM_CREATEWINDOW, AM_OPENFILE}).empty());
}

// Menu states by view and source, commands refused without a printer, and Delete File's
// check of the file's header.
#include <cstring>
#include <fstream>

#include "label_fixture.h"
#include "label_exports.h"
#include "label_merge.h"

namespace labels_test {
namespace {

using labels::state;

class LabelCommands : public LabelModule {};

TEST_F(LabelCommands, MenuStatesByViewAndSource) {
  usePdfPrinter();
  ASSERT_TRUE(start());
  struct Case {
    const char* what;
    int source_type;  // -9: none
    bool insert, criteria;
  } cases[] = {{"no source", -9, false, false}, {"a database", 2, true, true}, {"the address book", -1, true, false},
               {"a comma-separated file", 1, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The path is cleared for each case so that the previous one does not linger. With no source
    // only the path is emptied and the type is left alone, so an empty path by itself must count
    // as no source.
    std::memset(state().job.source, 0, sizeof state().job.source);
    if (c.source_type != -9) {
      std::strcpy(state().job.source, "C:\\DATA\\X.KDF");
      state().job.source_type = static_cast<int16_t>(c.source_type);
    }
    // The menu is worked out from the job when this is called, so it has to follow the changes to
    // the source.
    labels::setViewMenuState(true);
    EXPECT_EQ(menuEnabled(CMD_INSERT_FIELD), c.insert);
    EXPECT_EQ(menuEnabled(CMD_CRITERIA), c.criteria);
    EXPECT_TRUE(menuEnabled(CMD_LAYOUT));
    EXPECT_FALSE(menuEnabled(CMD_ZOOM_IN));
    labels::setViewMenuState(false);
    for (UINT id : {CMD_NEW, CMD_OPEN, CMD_LAYOUT, CMD_CHARACTER, CMD_SET_DATABASE, CMD_INSERT_FIELD, CMD_CRITERIA})
      EXPECT_FALSE(menuEnabled(id)) << id;
    for (UINT id : {CMD_ZOOM_IN, CMD_ZOOM_OUT, CMD_EDIT}) EXPECT_TRUE(menuEnabled(id)) << id;
  }
  labels::setViewMenuState(true);
  // A refused command does nothing, whichever way it comes.
  labels::setViewMenuState(false);
  // A fresh script also empties the record of dialogs seen, so anything found there afterwards
  // came from this command.
  modal() = ModalScript{};
  command(CMD_LAYOUT);
  EXPECT_TRUE(modal().seen.empty());
}

TEST_F(LabelCommands, WithoutAPrinterPrintIsRefused) {
  // The default printer is removed before start(), so the module comes up with none selected.
  WriteProfileString("windows", "device", "");
  ASSERT_TRUE(start());
  SetWindowText(labels::lineField(0), "text");
  ASSERT_FALSE(_PRINTERSELECTED());
  EXPECT_FALSE(labels::isCommandEnabled(CMD_PRINT));
  modal() = ModalScript{};
  command(CMD_PRINT);
  EXPECT_TRUE(modal().seen.empty()) << "no dialog, no message";
  // Sent by hand, this stands for the user opening the first menu, which is when Print's state is
  // expected to be brought up to date.
  SendMessage(state().window, WM_INITMENUPOPUP, WPARAM(GetSubMenu(state().menu, 0)), MAKELONG(0, 0));
  EXPECT_FALSE(menuEnabled(CMD_PRINT));
  // The first update flushes any paint still pending; invalidating and updating again then forces
  // one complete new paint before the strip is examined.
  UpdateWindow(state().window);
  InvalidateRect(state().window, nullptr, TRUE);
  UpdateWindow(state().window);
  EXPECT_EQ(strip_state_[CMD_PRINT], 0) << "the strip's Print is disabled at each paint";
}

// In ask mode 4 means the file may be deleted and 0 means it was refused, whereas in remove mode 0
// is the expected result for the good file.
TEST_F(LabelCommands, DeleteChecksTheHeader) {
  ASSERT_TRUE(start());
  labels::LabelJobRecord job;
  labels::setJobDefaults(job, 0, 0);
  std::vector<uint8_t> bytes = labels::fileBytes(job, "");
  std::ofstream(data_ + "/GOOD.LBJ", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  // The version word sits at offset 38, after 4 + 2 + 32 bytes. Low byte first, 0xE8 0x03 is
  // 0x03E8, or 1000, where the current version is 1001.
  bytes[38] = 0xE8;
  bytes[39] = 0x03;  // version 1000
  std::ofstream(data_ + "/OLD.LBJ", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  EXPECT_EQ(DELETEFILEPROC(0, (dosPath(data_) + "\\GOOD.LBJ").c_str(), KV_DELETE_ASK), 4);
  // Clearing the record here makes the single message counted below belong to OLD.LBJ alone.
  modal() = ModalScript{};
  EXPECT_EQ(DELETEFILEPROC(0, (dosPath(data_) + "\\OLD.LBJ").c_str(), KV_DELETE_ASK), 0);
  ASSERT_EQ(modal().seen.size(), 1u);
  EXPECT_EQ(modal().seen[0], "Delete File: Cannot Delete: This is not a Label Maker file|OK");
  EXPECT_EQ(DELETEFILEPROC(0, (dosPath(data_) + "\\GOOD.LBJ").c_str(), KV_DELETE_REMOVE), 0);
}

}  // namespace
}  // namespace labels_test

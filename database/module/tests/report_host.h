// The report designer hosted by a test: a small open database SHOP (NAME C 10, AMOUNT N 8.2,
// BORN D, PAID L, NOTES memo) with a few records, the host window standing in for the
// database window, the designer's classes registered, and the dialogs answered as the
// design host answers them.
#pragma once

#include "design_host.h"

#include <w16/kernel.h>

#include <cstring>
#include <string>
#include <vector>

#include "db_lifecycle.h"
#include "file_access.h"
#include "formula/formula.h"
#include "record_access.h"
#include "report_designer.h"
#include "report_file.h"

using namespace kvdbmn;

namespace design_test {

// Gives each report designer test a fresh SHOP database on disk and the window classes that the
// designer needs. SetUp replaces the form designer of the base fixture with the report panes, lays
// out five fields, creates the file from them, then closes it and opens it again. Tests add
// records through append, which fills the shared record buffer field by field and writes it.
// TearDown ends a running report design before it closes the database.
struct ShopRecord {
  const char* name;
  const char* amount;
  const char* born;
  const char* paid;
};

class ReportHost : public DesignHost {
 protected:
  void SetUp() override {
    DesignHost::SetUp();
    DestroyWindow(designer_);  // the form designer is not part of a report design
    designer_ = 0;
    // RegisterClass refuses a name that is already registered, so classes left by an earlier test
    // go first; the result is ignored because the first test has none to remove.
    for (const char* name : {"dbreportwin", "dbboguswin"}) UnregisterClass(name, 0);
    WNDCLASS panes{};
    panes.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    panes.lpfnWndProc = REPORTWNDPROC;
    panes.hCursor = LoadCursor(0, IDC_ARROW);
    panes.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    panes.lpszClassName = "dbreportwin";
    ASSERT_NE(RegisterClass(&panes), 0);
    WNDCLASS labels{};
    labels.style = CS_HREDRAW | CS_VREDRAW;
    labels.lpfnWndProc = BOGUSWNDPROC;
    labels.hCursor = LoadCursor(0, IDC_ARROW);
    labels.hbrBackground = HBRUSH(COLOR_INACTIVECAPTION + 1);
    labels.lpszClassName = "dbboguswin";
    ASSERT_NE(RegisterClass(&labels), 0);
    moduleState().database_window = host_;
    // The layout state is shared by the whole process, so what an earlier test left in it is
    // cleared here.
    layoutState() = LayoutEditState{};

    // The counter outlives the fixture, so each test gets its own folder, C:\RPT1, then C:\RPT2,
    // and does not meet the SHOP.KDF of another test.
    static int folders = 0;
    folder_ = "C:\\RPT" + std::to_string(++folders);
    DosMkDir(folder_.c_str());
    path_ = folder_ + "\\SHOP.KDF";
    DBCONTEXT& c = dbContext();
    ASSERT_EQ(addField(kCharacter, "NAME", "", 10, RECT{360, 360, 2000, 720}, 0), 0);
    ASSERT_EQ(addField(kNumeric, "AMOUNT", "", 8, RECT{360, 1080, 1800, 1440}, 2), 0);
    ASSERT_EQ(addField(kDate, "BORN", "", 8, RECT{360, 1800, 1800, 2160}, 0), 0);
    ASSERT_EQ(addField(kLogical, "PAID", "", 1, RECT{360, 2520, 900, 2880}, 0), 0);
    ASSERT_EQ(addField(kMemo, "NOTES", "", 10, RECT{360, 3240, 3000, 4000}, 1), 0);
    ASSERT_EQ(createDatabase(&c, path_), CreateResult::created);
    closeDatabase(&c);
    ASSERT_EQ(initContext(), 1);
    ASSERT_EQ(openDatabase(&dbContext(), path_), OpenResult::opened);
    markDatabaseOpen(true);
  }

  void TearDown() override {
    if (reportDesignRuns()) endReportDesign(0);
    closeDatabase(&dbContext());
    markDatabaseOpen(false);
    DesignHost::TearDown();
  }

  // Writes into the record buffer only; nothing reaches the file until writeRecord. The name must
  // be that of an existing field, as the lookup's result is used directly. A short value is padded
  // with blanks on the right and a long one is cut at the field width: "Adams" in NAME gets five
  // blanks.
  void setField(const char* name, const std::string& value) {
    DBCONTEXT& c = dbContext();
    FIELDOBJ* f = findFieldByName(name);
    const DBFIELDDEF* d = fieldDef(f->fieldNumber);
    char* at = recordBuffer(&c) + f->recordOffset;
    std::memset(at, ' ', d->width);
    std::memcpy(at, value.data(), std::min<size_t>(value.size(), d->width));
  }
  void append(const ShopRecord& r) {
    DBCONTEXT& c = dbContext();
    // The whole buffer is blanked first, so NOTES, which is not set below, does not keep bytes of
    // the record before.
    std::memset(recordBuffer(&c), ' ', c.recordLength);
    setField("NAME", r.name);
    setField("AMOUNT", r.amount);
    setField("BORN", r.born);
    setField("PAID", r.paid);
    ASSERT_EQ(writeRecord(&c, 1), 0) << r.name;
  }
  void appendSome() {
    for (const ShopRecord& r : {ShopRecord{"Adams", "   12.50", "19700202", "T"},
                                ShopRecord{"Brown", "    7.25", "19800303", "F"}})
      append(r);
    firstRecord(&dbContext());
  }

  std::vector<uint8_t> fileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    readWholeFile(path, bytes);
    return bytes;
  }

  std::string folder_, path_;
};

// A stored formula may fill its array with no terminator, so it is copied into a zeroed buffer one
// byte longer before it is turned back into text with field names.
inline std::string columnFormula(const COLUMNOBJ* c) {
  char stored[sizeof c->formula + 1] = {};
  std::memcpy(stored, c->formula, sizeof c->formula);
  char names[100] = {};
  detokenizeFormula(names, stored);
  return names;
}

}  // namespace design_test


// A report designed as a user designs one, in the real frame by keys: the Report dialog's
// New and Body, columns by Create Field with Quick Define, a footer sum and a header, End
// Define with Yes; then Criteria, Layout and Title from the Report dialog. The report file
// is read back by a Python reader of its layout.
#include <w16/commdlg.h>
#include <w16/host.h>
#include <w16/kernel.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "db_context.h"
#include "db_lifecycle.h"
#include "database_frame_fixture.h"
#include "index_table.h"
#include "kdf_file.h"
#include "record_access.h"

using namespace kvdbmn;

namespace fs = std::filesystem;

namespace {

using namespace database_e2e;

// The report file as its layout says: the counts, the flags, the criteria texts, the sort
// keys, the title, the texts and the columns with their formulas' field numbers.
constexpr char kReadReport[] = R"(
import struct, sys
b = open(sys.argv[1], "rb").read()
assert b[6:28] == b"KAVELDOR RP DEFINITION", b[6:28]
k, t, headers, title = struct.unpack_from("<HHHH", b, 106)
footers, numbers = b[114], b[115]
print("counts", k, t, headers, footers, numbers)
crit = b[136:342]
index = struct.unpack_from("<H", crit, 0)[0] if False else crit[0]
texts = [x.decode("latin-1") for x in crit[1:].split(b"\0") if x]
print("criteria", index, "|".join(texts[:3]))
print("sort", list(b[342:345]), b[345])
print("title", b[346:346 + title].decode("latin-1"))
at = 346 + title
for i in range(t):
    n, hf, ff = struct.unpack_from("<HHH", b, at)
    print("text", hf, ff, b[at + 20:at + 20 + n].decode("latin-1"))
    at += 20 + n
for i in range(k):
    width, fmt, just, l, tp, r, bt, footer = struct.unpack_from("<HBHhhhhH", b, at)
    formula = b[at + 15:at + 56].split(b"\0")[0]
    fields = [formula[j + 1] - 1 for j in range(len(formula)) if formula[j] == 0xA7]
    print("column", footer, fmt, width, l, fields)
    at += 56
face = b[at:at + 28].split(b"\0")[0].decode("latin-1")
print("font", face, struct.unpack_from("<H", b, at + 28)[0])
)";

class ReportDesignEndToEnd : public DatabaseFrame {
 protected:
  ReportDesignEndToEnd() : DatabaseFrame("KR") {}

  // Sixty sales records indexed on NAME, made with the core.
  void makeSales() {
    ASSERT_EQ(initContext(), 1);
    auto rect = [](int top) { return RECT{1440, int16_t(top), 4320, int16_t(top + 300)}; };
    ASSERT_EQ(addField(kCharacter, "NAME", "", 12, rect(200), 0), 0);
    ASSERT_EQ(addField(kNumeric, "AMOUNT", "", 8, rect(600), 2), 0);
    recomputeRecordOffsets();
    ASSERT_EQ(addIndex(findFieldByName("NAME"), "SALES"), 0);
    ASSERT_EQ(createDatabase(&dbContext(), dos_ + "\\SALES.KDF"), CreateResult::created);
    closeDatabase(&dbContext());
    ASSERT_EQ(initContext(), 1);
    ASSERT_EQ(openDatabase(&dbContext(), dos_ + "\\SALES.KDF"), OpenResult::opened);
    DBCONTEXT& c = dbContext();
    for (int i = 0; i < 60; ++i) {
      std::memset(recordBuffer(&c), ' ', c.recordLength);
      char name[16], amount[16];
      std::snprintf(name, sizeof name, "%c%s%02d", 'A' + i % 26, "buyer", i);
      std::snprintf(amount, sizeof amount, "%8.2f", (i % 7) * 10.5 - 20);
      std::memcpy(recordBuffer(&c) + findFieldByName("NAME")->recordOffset, name, std::strlen(name));
      std::memcpy(recordBuffer(&c) + findFieldByName("AMOUNT")->recordOffset, amount, 8);
      ASSERT_EQ(writeRecord(&c, 1), 0);
    }
    closeDatabase(&c);
    discardContext();
  }

  std::string file(const std::string& name) const {
    for (const auto& e : fs::directory_iterator(data_))
      if (strcasecmp(e.path().filename().c_str(), name.c_str()) == 0) return e.path().string();
    return data_ + "/" + name;
  }
  // Queues the keys a dialog gets: each string typed, each {key, modifiers} pressed.
  using Input = std::function<void()>;
  static Input keys(UINT vk, UINT mods = 0) {
    return [=] { w16_host_key(vk, mods); };
  }
  static Input text(const char* t) {
    return [=] { w16_host_type(t); };
  }
  void answer(std::vector<Input> inputs) {
    g_answers.dialogs.push_back([inputs](HWND) {
      for (const Input& i : inputs) i();
    });
  }
};

TEST_F(ReportDesignEndToEnd, DesignedByKeysAndStoredAsDesigned) {
  makeSales();
  startFrame();
  HWND window = openModule();
  ASSERT_NE(window, 0);
  g_answers.dialogs.push_back([](HWND d) {
    SetDlgItemText(d, edt1, "sales");
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  key('O', W16_MOD_CTRL);

  // Report: New "Sales", then Body.
  answer({keys('N', W16_MOD_ALT), text("Sales"), keys(VK_RETURN), keys('B', W16_MOD_ALT)});
  key('R', W16_MOD_ALT | W16_MOD_SHIFT);
  char title[120] = {};
  GetWindowText(window, title, sizeof title);
  EXPECT_STREQ(title, "Define Report -- Sales");

  // Two body columns by Quick Define, NAME at the left and AMOUNT three inches in.
  answer({keys('Q', W16_MOD_ALT), keys(VK_HOME), keys(VK_RETURN)});
  answer({keys(VK_RETURN)});  // Position: where it is
  key('C', W16_MOD_CTRL | W16_MOD_SHIFT);
  answer({keys('Q', W16_MOD_ALT), keys(VK_HOME), keys(VK_DOWN), keys(VK_RETURN)});
  answer({text("3in"), keys(VK_RETURN)});
  key('C', W16_MOD_CTRL | W16_MOD_SHIFT);
  // A footer sum of AMOUNT under its column, and a header.
  answer({keys('Q', W16_MOD_ALT), keys(VK_HOME), keys(VK_RETURN)});
  answer({text("3in"), keys(VK_RETURN)});
  key(VK_F3, W16_MOD_CTRL);
  answer({text("Sales by buyer"), keys(VK_RETURN)});
  answer({keys(VK_RETURN)});
  key('H', W16_MOD_CTRL);
  EXPECT_TRUE(g_answers.boxes.empty()) << g_answers.boxes[0];

  // End of the design: Yes.
  g_answers.buttons = {IDYES};
  key('R', W16_MOD_ALT | W16_MOD_SHIFT);
  ASSERT_EQ(g_answers.boxes.size(), 1u);
  EXPECT_NE(g_answers.boxes[0].find("Save This Definition?"), std::string::npos);
  GetWindowText(window, title, sizeof title);
  EXPECT_EQ(std::string(title).find("Define Report"), std::string::npos) << title;

  // Criteria: NAME from A to M*, AMOUNT > 0, sorted on AMOUNT descending; Layout with page
  // numbers; a title; OK.
  answer({keys('T', W16_MOD_ALT)});
  answer({keys('I', W16_MOD_ALT), keys(VK_DOWN), keys('S', W16_MOD_ALT), text("A"), keys('E', W16_MOD_ALT),
          text("M*"), keys('F', W16_MOD_ALT), text("AMOUNT > 0"), keys('1', W16_MOD_ALT), text("A"), keys(VK_TAB),
          keys(VK_DOWN), keys(VK_RETURN)});
  answer({keys('L', W16_MOD_ALT)});
  answer({keys('N', W16_MOD_ALT), keys(VK_RETURN)});
  answer({keys('I', W16_MOD_ALT)});
  answer({text("Sales 1999"), keys(VK_RETURN), keys(VK_RETURN)});  // the second Enter is the Report dialog's OK
  key('R', W16_MOD_ALT | W16_MOD_SHIFT);
  // The Report dialog came back after Criteria and Layout, and Title is its own.
  std::string order;
  for (const std::string& c : g_answers.captions) order += c + "|";
  EXPECT_NE(order.find("Report|Record Selection|Report|Layout|Report|Report Title|"), std::string::npos) << order;
  key(VK_F4, W16_MOD_CTRL | W16_MOD_SHIFT);

  const std::string read = run("/usr/bin/python3 -c '" + std::string(kReadReport) + "' " + file("SALES.RP1"));
  EXPECT_NE(read.find("counts 3 1 1 1 1\n"), std::string::npos) << read;
  EXPECT_NE(read.find("criteria 1 A|M*|AMOUNT > 0"), std::string::npos) << read;
  EXPECT_NE(read.find("sort [1, 255, 255] 6\n"), std::string::npos) << read;
  EXPECT_NE(read.find("title Sales 1999\n"), std::string::npos) << read;
  EXPECT_NE(read.find("text 1 0 Sales by buyer\n"), std::string::npos) << read;
  EXPECT_NE(read.find("column 0 0 12 0 [0]\n"), std::string::npos) << read;  // NAME, Character
  EXPECT_NE(read.find("column 0 1 "), std::string::npos) << read;             // AMOUNT, General
  EXPECT_NE(read.find("column 1 1 "), std::string::npos) << read;             // the footer sum
  EXPECT_NE(read.find("font Arial 10"), std::string::npos) << read;
  // The definition keeps the report's name.
  std::ifstream kdf(file("SALES.KDF"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(kdf)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find(std::string("Sales\0", 6)), std::string::npos);
}

}  // namespace


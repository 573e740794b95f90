// Resources round trip: the KTRC fixture library's script (rc_fixture/ktrc.rc), compiled
// by the build's resource compiler, read back through the loaders.
#include <w16/kernel.h>
#include <w16/kernel_testing.h>

#include "kernel/accelerator_table.h"
#include "kernel/resource_access.h"
#include "kernel/tests/rc_fixture/ktrc_ids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Loads the fixture library anew for each test and frees it afterwards.
class ResourceLoader : public testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibrary("KTRC");
    // Instance values below 32 are error codes. A failure here skips the test body but not
    // TearDown, which therefore checks the value again.
    ASSERT_GE(module_, 32) << "the KTRC fixture library is not in the program folder";
  }
  void TearDown() override {
    if (module_ >= 32) FreeLibrary(module_);
  }

  // Copies the bytes, so the result does not depend on the module's memory.
  std::vector<uint8_t> bytes(LPCSTR type, LPCSTR name) {
    std::span<const uint8_t> b = w16::find_resource_bytes(module_, type, name);
    return {b.begin(), b.end()};
  }

  HINSTANCE module_ = 0;
};

// Little-endian fields of a resource, for reading templates back.
struct Reader {
  // Only a reference, so the vector must outlive the reader.
  const std::vector<uint8_t>& b;
  size_t at = 0;
  // Past the end this gives a filler byte and leaves the position alone, so a short resource shows
  // up as failed comparisons and not as a read outside the vector.
  uint8_t u8() { return at < b.size() ? b[at++] : 0xEE; }
  uint16_t u16() { return uint16_t(u8() | u8() << 8); }
  uint32_t u32() { return u16() | uint32_t(u16()) << 16; }
  std::string sz() {
    std::string s;
    while (at < b.size() && b[at]) s += char(b[at++]);
    // Steps over the NUL. On text that was never terminated this moves one past the size, which
    // the closing comparison of position and size then catches.
    ++at;
    return s;
  }
  // A name, or "#n" for 0xFF and a WORD.
  std::string name_or_id() {
    if (at < b.size() && b[at] == 0xFF) {
      ++at;
      return "#" + std::to_string(u16());
    }
    return sz();
  }
};

// Strings are stored in blocks of 16, so id 15 is the last place of the first block and id 16
// opens the second. Size counts the terminating NUL: 11 leaves room for ten characters, and 1
// gives an empty string.
TEST_F(ResourceLoader, LoadStringCopiesCutsOrLeavesTheBufferAlone) {
  struct Case {
    UINT id;
    int size;
    const char* expected;  // null: returns 0, buffer untouched
  };
  const Case cases[] = {
      {IDS_FIRST, 64, "First"},
      {IDS_LAST_OF_BLOCK, 64, "Last of the first block"},
      {IDS_NEXT_BLOCK, 64, "Tab\there, quote \" and \"escape\""},
      {IDS_ACCENTS, 64, "Cr\xE8me br\xFBl\xE9" "e \xE0 la carte"},
      {IDS_LONG, 11, "0123456789"},
      {IDS_FIRST, 1, ""},
      {IDS_MISSING, 64, nullptr},       // its block exists
      {0, 64, nullptr},                 // an absent place of the first block
      {5000, 64, nullptr},              // no such block
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Larger than the largest size in the table, so that buf[c.size] below is still inside the
    // array.
    char buf[80];
    std::memset(buf, 'Z', sizeof buf);
    int n = LoadString(module_, c.id, buf, c.size);
    if (!c.expected) {
      EXPECT_EQ(n, 0);
      EXPECT_EQ(buf[0], 'Z');
      continue;
    }
    EXPECT_EQ(n, int(std::strlen(c.expected)));
    EXPECT_STREQ(buf, c.expected);
    EXPECT_EQ(buf[c.size], 'Z') << "wrote past the size";
  }
  // A size of 0 leaves no room even for the NUL, so the old text must survive.
  char buf[4] = "ab";
  EXPECT_EQ(LoadString(module_, IDS_FIRST, buf, 0), 0);
  EXPECT_STREQ(buf, "ab");
  EXPECT_EQ(LoadString(0, IDS_FIRST, buf, 4), 0);
}

// A name may be a number, "#" with decimal digits, or text compared without regard to case.
// "#70000" fails because an id has only 16 bits.
TEST_F(ResourceLoader, FindsByNumberNameAndHashForm) {
  struct Case {
    LPCSTR name;
    LPCSTR type;
    DWORD size;  // 0: not found
  };
  const Case cases[] = {
      {MAKEINTRESOURCE(ID_MAIN), RT_RCDATA, 38},
      {"#1", RT_RCDATA, 38},
      {"pattern", RT_BITMAP, 56},
      {"PATTERN", RT_BITMAP, 56},
      {"settings", "kvdata", 4},
      {MAKEINTRESOURCE(700), "KVDATA", 14},
      {"#700", "KvData", 14},
      {MAKEINTRESOURCE(ID_MAIN), RT_BITMAP, 0},
      {"#", RT_RCDATA, 0},
      {"#70000", "KVDATA", 0},
      {"MISSING", RT_MENU, 0},
      {MAKEINTRESOURCE(ID_MAIN), "RCDATA", 0},  // the name of a type is no number
  };
  for (const Case& c : cases) {
    HRSRC r = FindResource(module_, c.name, c.type);
    // A numeric id is only a number in a pointer's place, and printing it as text would read from
    // that address.
    EXPECT_EQ(r != 0, c.size != 0) << (IS_INTRESOURCE(c.name) ? "#" : c.name);
    // Also run for resources not found, where a zero handle must give size 0.
    EXPECT_EQ(SizeofResource(module_, r), c.size);
  }
  EXPECT_EQ(FindResource(module_, "#1", RT_RCDATA), FindResource(module_, MAKEINTRESOURCE(1), RT_RCDATA));
  // A handle counts only together with its own module.
  EXPECT_EQ(SizeofResource(module_ + 1, FindResource(module_, "#1", RT_RCDATA)), 0u);
}

// Loading the same resource twice gives one block with a count of two.
TEST_F(ResourceLoader, LoadedResourcesAreSharedCopiesUntilTheLastFree) {
  HRSRC r = FindResource(module_, MAKEINTRESOURCE(ID_MAIN), RT_RCDATA);
  HGLOBAL a = LoadResource(module_, r);
  ASSERT_NE(a, 0);
  EXPECT_EQ(LoadResource(module_, r), a);
  // The length is passed because the text contains NULs. These 30 bytes and the 8 added below make
  // up the 38 that FindResource's test expects.
  const std::string expected_text = std::string("Label Maker File(*.LBJ)\0*.LBJ\0", 30);
  std::vector<uint8_t> expected(expected_text.begin(), expected_text.end());
  for (uint8_t b : {0x07, 0x00, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF}) expected.push_back(b);
  auto* p = static_cast<uint8_t*>(LockResource(a));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(p, p + expected.size()), expected);
  p[0] = 'X';  // only the copy changes
  UnlockResource(a);
  // Read from the module again, the first byte is still the original.
  EXPECT_EQ(bytes(RT_RCDATA, MAKEINTRESOURCE(ID_MAIN))[0], 'L');

  EXPECT_EQ(FreeResource(a), FALSE);
  EXPECT_EQ(FreeResource(a), FALSE);  // the second load's free releases the block
  EXPECT_NE(FreeResource(a), FALSE);
  // The block was released, so this load makes a fresh copy, without the 'X' written above.
  HGLOBAL again = LoadResource(module_, r);
  ASSERT_NE(again, 0);
  EXPECT_EQ(static_cast<uint8_t*>(LockResource(again))[0], 'L');
  UnlockResource(again);
  FreeResource(again);

  EXPECT_EQ(bytes("KVDATA", MAKEINTRESOURCE(700)), std::vector<uint8_t>({'K', 'T', 'R', 'C', ' ', 'r', 'a', 'w', ' ', 'd', 'a', 't', 'a', '\n'}));
  EXPECT_EQ(bytes("KVDATA", "SETTINGS"), std::vector<uint8_t>({1, 0, 2, 0}));
}

TEST_F(ResourceLoader, LoadResourceFailsWhenMemoryRunsOut) {
  HRSRC r = FindResource(module_, "PATTERN", RT_BITMAP);
  // Set after FindResource so that the failure falls on LoadResource. It is used up by one call,
  // and the next load with the same handle succeeds.
  w16_fail_allocation(1);
  EXPECT_EQ(LoadResource(module_, r), 0);
  HGLOBAL h = LoadResource(module_, r);
  EXPECT_NE(h, 0);
  FreeResource(h);
}

// Builds the expected bytes item by item. A popup has flags and text but no id, and its items
// follow it directly. MF_END marks the last item of each level: "E&xit" closes the first popup,
// "&Wrap" the second, and "&About" the menu bar.
TEST_F(ResourceLoader, MenuTemplateHasTheWindows3Layout) {
  std::vector<uint8_t> expected;
  // Low byte first.
  auto word = [&](uint16_t w) { expected.push_back(uint8_t(w)), expected.push_back(uint8_t(w >> 8)); };
  // The extra 1 copies the NUL, so an empty text still takes one byte.
  auto text = [&](const char* s) { expected.insert(expected.end(), s, s + std::strlen(s) + 1); };
  word(0), word(0);                                  // version, header size
  word(0x0010), text("&File");                       // MF_POPUP
  word(0), word(IDM_OPEN), text("&Open...\tCtrl+O");
  word(0x0001), word(IDM_SAVE), text("&Save");       // MF_GRAYED
  word(0), word(0), text("");                        // separator
  word(0x008A), word(IDM_EXIT), text("E&xit");       // MF_END | MF_CHECKED | MF_DISABLED
  word(0x0030), text("&Options");                    // MF_POPUP | MF_MENUBARBREAK
  word(0x00C8), word(IDM_WRAP), text("&Wrap");       // MF_END | MF_MENUBREAK | MF_CHECKED
  word(0x4080), word(IDM_ABOUT), text("&About");     // MF_HELP | MF_END
  EXPECT_EQ(bytes(RT_MENU, MAKEINTRESOURCE(ID_MAIN)), expected);
}

TEST_F(ResourceLoader, AcceleratorsKeepKeysFlagsAndTheEndMark) {
  HACCEL table = LoadAccelerators(module_, MAKEINTRESOURCE(ID_MAIN));
  ASSERT_NE(table, 0);
  struct Entry {
    uint8_t flags;
    uint16_t key;
    uint16_t command;
  };
  // A control character is stored as its code, 'O' (0x4F) less 0x40 giving 0x0F, while a letter
  // used as a virtual key is stored in upper case.
  const Entry expected[] = {
      {0, 0x0F, IDM_OPEN},                                        // "^O"
      {w16::kAccelVirtKey | w16::kAccelControl, 'S', IDM_SAVE},   // "s" as a virtual key
      {w16::kAccelVirtKey | w16::kAccelAlt | w16::kAccelNoInvert, 0x73, IDM_EXIT},
      {0, 'w', IDM_WRAP},
      {w16::kAccelVirtKey | w16::kAccelShift, 0x70, IDM_ABOUT},
  };
  std::vector<w16::AcceleratorEntry> entries = w16::accelerator_entries(table);
  ASSERT_EQ(entries.size(), std::size(expected));
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].flags, expected[i].flags);
    EXPECT_EQ(entries[i].key, expected[i].key);
    EXPECT_EQ(entries[i].command, expected[i].command);
  }
  std::vector<uint8_t> raw = bytes(RT_ACCELERATOR, MAKEINTRESOURCE(ID_MAIN));
  // Five entries of 5 bytes: one of flags, two of key, two of command.
  ASSERT_EQ(raw.size(), 25u);
  // Byte 20 starts the fifth entry. The end mark 0x80 is present in the resource but was absent
  // from the flags compared above, so accelerator_entries removes it.
  EXPECT_EQ(raw[20], 0x80 | w16::kAccelVirtKey | w16::kAccelShift);
  EXPECT_EQ(LoadAccelerators(module_, "NONE"), 0);
  EXPECT_TRUE(w16::accelerator_entries(0).empty());
}

// Reads the template strictly in order, header first and then the items, so one field of the wrong
// length throws off everything after it.
TEST_F(ResourceLoader, DialogTemplateHasTheWindows3Layout) {
  std::vector<uint8_t> b = bytes(RT_DIALOG, MAKEINTRESOURCE(IDD_FIND));
  Reader r{b};
  // DS_MODALFRAME | WS_POPUP | WS_SYSMENU as written, WS_CAPTION for CAPTION, DS_SETFONT for FONT.
  EXPECT_EQ(r.u32(), 0x80C800C0u);
  // The number of items, matching the seven entries of the table below.
  EXPECT_EQ(r.u8(), 7);
  EXPECT_EQ(r.u16(), 10); EXPECT_EQ(r.u16(), 20); EXPECT_EQ(r.u16(), 180); EXPECT_EQ(r.u16(), 64);
  EXPECT_EQ(r.name_or_id(), "#1");
  EXPECT_EQ(r.sz(), "FindClass");
  EXPECT_EQ(r.sz(), "Find");
  // Point size and face name are in the header because the style has DS_SETFONT.
  EXPECT_EQ(r.u16(), 8);
  EXPECT_EQ(r.sz(), "Helv");
  struct Item {
    uint16_t x, y, cx, cy, id;
    uint32_t style;
    std::string cls;  // "#80" for a class byte
    std::string text;
  };
  // Each style includes WS_CHILD and WS_VISIBLE, 0x50000000 together. The first adds WS_GROUP,
  // 0x00020000, giving 0x50020000. An id of 0xFFFF is -1 in 16 bits.
  const Item expected[] = {
      {4, 6, 30, 8, 0xFFFF, 0x50020000, "#82", "Fi&nd:"},      // SS_LEFT | WS_GROUP
      {36, 4, 100, 12, IDC_TEXT, 0x50010080, "#81", ""},       // NOT took away WS_BORDER
      {4, 22, 80, 10, IDC_CASE, 0x50010003, "#80", "Match &case"},
      {4, 36, 80, 24, IDC_LIST, 0x50A00003, "#83", ""},        // LBS_NOTIFY | WS_BORDER added
      {140, 4, 36, 14, 1, 0x50010001, "#80", "OK"},
      {90, 36, 40, 8, 204, 0x50800000, "KvGauge", ""},
      {150, 40, 0, 0, 0xFFFF, 0x50000003, "#82", "#1"},        // SS_ICON, icon by number
  };
  for (const Item& e : expected) {
    SCOPED_TRACE(e.text);
    EXPECT_EQ(r.u16(), e.x); EXPECT_EQ(r.u16(), e.y); EXPECT_EQ(r.u16(), e.cx); EXPECT_EQ(r.u16(), e.cy);
    EXPECT_EQ(r.u16(), e.id);
    EXPECT_EQ(r.u32(), e.style);
    std::string cls;
    // Looks at the byte without taking it: from 0x80 up it stands for a predefined class, below
    // that it is the first letter of a class name.
    if (r.at < b.size() && b[r.at] >= 0x80) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "#%02X", r.u8());
      cls = hex;
    } else {
      cls = r.sz();
    }
    EXPECT_EQ(cls, e.cls);
    EXPECT_EQ(r.name_or_id(), e.text);
    EXPECT_EQ(r.u8(), 0);  // no extra bytes
  }
  // Nothing may be left over after the last item.
  EXPECT_EQ(r.at, b.size());
}

TEST_F(ResourceLoader, PicturesArePackedDibs) {
  // pattern.xpm, 4 x 2, hotspot (2, 1):  "bw b" over "  ww" (blank is None).
  auto header = [](Reader& r, uint32_t height, uint32_t image) {
    EXPECT_EQ(r.u32(), 40u);
    EXPECT_EQ(r.u32(), 4u);
    EXPECT_EQ(r.u32(), height);
    EXPECT_EQ(r.u16(), 1);
    EXPECT_EQ(r.u16(), 1);  // two colours: one bit
    EXPECT_EQ(r.u32(), 0u);
    EXPECT_EQ(r.u32(), image);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.u32(), 0u);
    EXPECT_EQ(r.u32(), 0x00000000u);  // black
    EXPECT_EQ(r.u32(), 0x00FFFFFFu);  // white
  };
  std::vector<uint8_t> bitmap = bytes(RT_BITMAP, "PATTERN");
  Reader b{bitmap};
  // Each row is padded to 4 bytes, so two rows make 8.
  header(b, 2, 8);
  // Bottom-up rows; None is white in a bitmap.
  EXPECT_EQ(b.u32(), 0x000000F0u);
  EXPECT_EQ(b.u32(), 0x00000060u);
  EXPECT_EQ(b.at, bitmap.size());

  std::vector<uint8_t> icon = bytes(RT_ICON, MAKEINTRESOURCE(ID_MAIN));
  Reader i{icon};
  // The height counts both masks, 2 + 2 rows, hence 16 bytes.
  header(i, 4, 16);
  // XOR rows (None black), then AND rows (None set).
  EXPECT_EQ(i.u32(), 0x00000030u);
  EXPECT_EQ(i.u32(), 0x00000040u);
  // Only None pixels are set: 1100 or 0xC0 for the lower row, 0010 or 0x20 for the upper.
  EXPECT_EQ(i.u32(), 0x000000C0u);
  EXPECT_EQ(i.u32(), 0x00000020u);
  EXPECT_EQ(i.at, icon.size());

  std::vector<uint8_t> cursor = bytes(RT_CURSOR, MAKEINTRESOURCE(ID_MAIN));
  Reader c{cursor};
  // The hotspot's two words come before the picture, which is otherwise identical to the icon.
  EXPECT_EQ(c.u16(), 2);
  EXPECT_EQ(c.u16(), 1);
  EXPECT_EQ(std::vector<uint8_t>(cursor.begin() + 4, cursor.end()), icon);
}

}  // namespace

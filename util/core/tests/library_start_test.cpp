// Start-up and shut-down as the frame runs them, on a program directory of its own.
#include "core/symbol_library.h"
#include "formats/format_file.h"
#include "settings/settings_file.h"

#include <kvutil.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Maps a host path onto drive Z: with backslashes, so /tmp/kvabc becomes Z:\tmp\kvabc. No
// backslash is added at the end; start-up has to supply it.
std::string dos_path(const fs::path& host) {
  std::string dos = "Z:" + host.string();
  for (char& c : dos) c = c == '/' ? '\\' : c;
  return dos;
}

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A program directory holding the symbol libraries, as the suite is installed.
class LibraryStart : public testing::Test {
 protected:
  // mkdtemp rewrites the template in place, so dir_ can be set only after it succeeds. Each test
  // gets a fresh directory, and no settings or format file carries over from another.
  void SetUp() override {
    char folder[] = "/tmp/kvXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
    // The tests run in the program directory.
    const char* from_env = std::getenv("KV_PROGRAM_DIR");
    const fs::path program = from_env ? fs::path(from_env) : fs::current_path();
    // The links end in .so although the library's strings name the files .fon. Creating a link
    // does not check its target, so a wrong program directory shows up only when a test expects
    // the symbol library.
    for (const char* f : {"zelsyme", "zelsymem", "zelsymb", "zelsyma"}) {
      fs::create_symlink(program / (std::string(f) + ".so"), dir_ / (std::string(f) + ".so"));
    }
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// The profile strings must be written before start-up, which reads the international settings
// first and then loads the built-in formats that depend on them.
TEST_F(LibraryStart, StartsReadsSettingsAndShutsDown) {
  WriteProfileString("Intl", "sDecimal", ",");
  WriteProfileString("Intl", "sThousand", ".");
  WriteProfileString("Intl", "iNegCurr", "3");
  WriteProfileString("Intl", "sCurrency", "EUROSYMBOLXYZ");  // longer than its field

  // The Windows version has its major number in the low byte, so 0x0A03 is 3.10.
  ASSERT_TRUE(_INITUTILLIBRARY(0, dos_path(dir_).c_str(), 0x0A03, 0x0006));
  EXPECT_STREQ(_ITGETSYSINTL()->sDecimal, ",");
  // The 13 characters written are cut to the 11 that the field keeps.
  EXPECT_STREQ(_ITGETSYSINTL()->sCurrency, "EUROSYMBOLX");
  EXPECT_STREQ(_ITGETSYSINTL()->sDate, "/");  // a missing key keeps its default
  EXPECT_STREQ(_NFGETFMTSTR(11, 0), "#.##0,00;#.##0,00-");
  EXPECT_TRUE(fs::exists(dir_ / "formats.dat"));  // created when missing
  EXPECT_NE(_GETZELSYMLIB(), 0);
  EXPECT_NE(_ULOADICON(5000), 0);
  EXPECT_EQ(_ULOADICON(4999), 0);
  char notice[64];
  EXPECT_GT(_GETCOPYRIGHTNOTICE(notice), 0);

  EXPECT_TRUE(_WRITEPRIVATEPROFILESTRING("Info", "Path", "C:\\DATA"));
  EXPECT_TRUE(kvutil::write_settings_unsigned("Info", "Big", 4000000000u));
  // Reading the file from the host shows that the value reached kaveldor.ini in the program
  // directory.
  EXPECT_NE(read_text(dir_ / "kaveldor.ini").find("Path=C:\\DATA"), std::string::npos);
  char text[32];
  EXPECT_EQ(_GETPRIVATEPROFILESTRING("Info", "Path", "x", text, sizeof text), 7);
  EXPECT_STREQ(text, "C:\\DATA");
  // 4000000000 is above 2147483647, so the value would not survive a round trip through a signed
  // 32-bit number.
  EXPECT_EQ(kvutil::read_settings_unsigned("Info", "Big", 1), 4000000000u);
  EXPECT_EQ(kvutil::read_settings_unsigned("Info", "None", 7), 7u);
  EXPECT_EQ(_GETPRIVATEPROFILEINT("Info", "Missing", 5), 5u);
  // A null value removes the key, so the next read returns the default "gone" and its length, 4.
  EXPECT_TRUE(_WRITEPRIVATEPROFILESTRING("Info", "Path", nullptr));
  EXPECT_EQ(_GETPRIVATEPROFILESTRING("Info", "Path", "gone", text, sizeof text), 4);

  _DESTROYUTILLIBRARY(0);
  EXPECT_EQ(_GETZELSYMLIB(), 0);
  EXPECT_STREQ(_NFGETFMTSTR(11, 0), "");  // the formats were freed
}

// A refused directory makes start-up return FALSE but does not stop it, so shut-down is still
// called to release what was set up.
TEST_F(LibraryStart, RefusesProgramDirectoriesTooLongForItsPaths) {
  // 67 characters with the backslash: with "zelsymem.fon" exactly the 79 of the symbol path.
  std::string fits = "C:\\" + std::string(63, 'A') + "\\";
  // One character more: 3 + 64 + 1 = 68, and the 12 of "zelsymem.fon" make 80, over the limit of
  // 79.
  std::string longer = "C:\\" + std::string(64, 'A') + "\\";
  EXPECT_FALSE(_INITUTILLIBRARY(0, longer.c_str(), 0x0A03, 0x0006));
  EXPECT_EQ(_GETZELSYMLIB(), 0);
  EXPECT_STREQ(_NFGETFMTSTR(0, 1), "General");  // the rest of start-up still ran
  _DESTROYUTILLIBRARY(0);
  char text[16];
  // The settings path was left empty, so reads give the default and writes fail.
  EXPECT_EQ(_GETPRIVATEPROFILESTRING("Info", "Path", "default", text, sizeof text), 7);
  EXPECT_FALSE(_WRITEPRIVATEPROFILESTRING("Info", "Path", "x"));
  // TRUE means that the paths fit, not that the symbol library was found: its loading reports no
  // result.
  EXPECT_TRUE(_INITUTILLIBRARY(0, fits.c_str(), 0x0A03, 0x0006));
  _DESTROYUTILLIBRARY(0);
}

// As the frame does it: load the library by name and bind its entry points by name.
TEST_F(LibraryStart, BoundByNameAsTheFrameDoes) {
  // LoadLibrary returns an error code below 32 when it fails, so a check against zero would not be
  // enough.
  HINSTANCE kvutil = LoadLibrary("KVUTIL.DLL");
  ASSERT_GE(kvutil, 32);
  using Init = BOOL (*)(HINSTANCE, LPCSTR, WORD, WORD);
  using Destroy = void (*)(HDC);
  using ReadString = int (*)(LPCSTR, LPCSTR, LPCSTR, LPSTR, int);
  auto init = reinterpret_cast<Init>(GetProcAddress(kvutil, "_initUtilLibrary"));
  auto destroy = reinterpret_cast<Destroy>(GetProcAddress(kvutil, "_destroyUtilLibrary"));
  auto read = reinterpret_cast<ReadString>(GetProcAddress(kvutil, "_getPrivateProfileString"));
  ASSERT_TRUE(init && destroy && read);
  // The temporary stream is closed at the end of this statement, so the text is on disk before
  // start-up runs.
  std::ofstream(dir_ / "kaveldor.ini") << "[Info]\r\nmodule=KVDBMN\r\n";
  EXPECT_TRUE(init(0, dos_path(dir_).c_str(), 0x0A03, 0x0006));
  char module[16];
  EXPECT_EQ(read("Info", "module", "", module, sizeof module), 6);
  EXPECT_STREQ(module, "KVDBMN");
  // Shut-down runs code inside the library and must come before FreeLibrary.
  destroy(0);
  FreeLibrary(kvutil);
}

TEST_F(LibraryStart, ReadsTheUserFormatFile) {
  // Two records, each with four leading bytes, a length with its low byte first, and the text: 3,
  // 0 precedes "0.0" and 1, 0 precedes "#".
  const unsigned char records[] = {1, 2, 3, 4, 3, 0, '0', '.', '0', 5, 6, 7, 8, 1, 0, '#'};
  std::ofstream(dir_ / "FORMATS.DAT", std::ios::binary)
      .write(reinterpret_cast<const char*>(records), sizeof records);
  ASSERT_TRUE(_INITUTILLIBRARY(0, dos_path(dir_).c_str(), 0x0A03, 0x0006));
  // The file was written as FORMATS.DAT, while start-up creates formats.dat when there is none, so
  // finding both records also shows that the lookup ignores case.
  ASSERT_EQ(kvutil::user_formats().size(), 2u);
  EXPECT_EQ(kvutil::user_formats()[0].text, "0.0");
  EXPECT_EQ(kvutil::user_formats()[1].text, "#");
  _DESTROYUTILLIBRARY(0);
  EXPECT_TRUE(kvutil::user_formats().empty());
  EXPECT_EQ(fs::file_size(dir_ / "FORMATS.DAT"), sizeof records);  // read, never written
}

TEST_F(LibraryStart, DirectoryWithoutItsBackslash) {
  std::string dir = dos_path(dir_);
  ASSERT_TRUE(_INITUTILLIBRARY(0, dir.c_str(), 0x0A03, 0x0006));
  EXPECT_TRUE(_WRITEPRIVATEPROFILESTRING("Info", "module", "KVDBMN"));
  // Without the added backslash the name would run on from the folder's, and the file would land
  // beside dir_ instead of in it.
  EXPECT_TRUE(fs::exists(dir_ / "kaveldor.ini"));
  _DESTROYUTILLIBRARY(0);
}

TEST(SymbolLibrary, ChoiceByAspectRatioAndColours) {
  struct Case {
    int x, y, colours;
    const char* file;
    int display_class;
  };
  // The ratio is x * 100 / y, cut to a whole number: 96 by 72 gives 133, class 2, and 96 by 48
  // gives 200, class 3. The limits 125 and 175 still belong to the lower class. Above 125 the
  // aspect decides alone, so two colours at 96 by 72 also give class 2.
  const Case cases[] = {
      {96, 96, 16, "zelsyme.fon", 0},   {96, 96, 2, "zelsymem.fon", 1},
      {96, 72, 16, "zelsymb.fon", 2},   {96, 72, 2, "zelsymb.fon", 2},
      {96, 48, 16, "zelsyma.fon", 3},   {125, 100, 16, "zelsyme.fon", 0},  // r = 125
      {125, 100, 2, "zelsymem.fon", 1}, {175, 100, 16, "zelsymb.fon", 2},  // r = 175
      {176, 100, 16, "zelsyma.fon", 3}, {96, 96, 3, "zelsyme.fon", 0},
  };
  // Indexed by display class, not in order of id: class 0 expects string 1019 and class 3 expects
  // 1017.
  const UINT names[] = {1019, 1020, 1018, 1017};
  for (const Case& c : cases) {
    kvutil::SymbolChoice choice = kvutil::choose_symbol_library(c.x, c.y, c.colours);
    EXPECT_EQ(choice.display_class, c.display_class) << c.x << "x" << c.y << " " << c.colours;
    EXPECT_EQ(choice.name_string, names[c.display_class]);
    char file[16];
    LoadString(GetModuleHandle("KVUTIL"), choice.name_string, file, sizeof file);
    EXPECT_STREQ(file, c.file);
  }
}

}  // namespace

namespace {

// The frame binds these by name, in these spellings; the lookup ignores case.
TEST(LibraryExports, TheFramesNamesAndTheIntlRecord) {
  // GetModuleHandle takes no reference on the module, so there is no FreeLibrary to match it.
  HINSTANCE kvutil = GetModuleHandle("KVUTIL");
  ASSERT_NE(kvutil, 0);
  const char* names[] = {
      "_initUtilLibrary", "_destroyUtilLibrary", "_setUtilAppWindow", "_setUtilMDIClientWindow",
      "_setUtilMDIChildWindow", "_setUtilControlStripWindow", "_getPrivateProfileString",
      "_getPrivateProfileInt", "_writePrivateProfileString", "_uLoadIcon", "CenterDlg",
      "_getCopyrightNotice", "_setWaitCursor", "_restoreCursor", "_fmemset", "_latoi",
      "_itGetSysIntlSettings", "_itINIHeading", "_nfLoadInternalFormats",
  };
  for (const char* name : names) EXPECT_NE(GetProcAddress(kvutil, name), nullptr) << name;
  // This export is data: the address found by name must be the very record that the library's own
  // accessor returns.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(kvutil, "_ITSYSINTL")),
            static_cast<void*>(_ITGETSYSINTL()));
  // Looks the routine up by ordinal 57 instead of by name, so renumbering the exports would break
  // this.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(kvutil, MAKEINTRESOURCE(57))),
            reinterpret_cast<void*>(&_FMEMSET));
  EXPECT_STREQ(_ITINIHEADING(), "Intl");
  // The setter only stores the handle and returns it, so 77 need not be a real window.
  EXPECT_EQ(_SETUTILAPPWINDOW(77), 77);
}

}  // namespace

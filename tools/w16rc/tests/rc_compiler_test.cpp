/*
 * Runs the resource compiler on small scripts and checks the bytes it produces or the text of its
 * errors. One helper fixes the script's name as t.rc, which is why messages begin with it unless a
 * line marker changes the name; another turns a thrown RcError into its message. The picture tests
 * first write XPM files to a temporary directory and pass that directory as the base for file
 * names.
 */
#include "rc_compiler.h"
#include "xpm_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

using w16rc::compile_script;
using w16rc::CompiledResource;

std::vector<CompiledResource> compile(const std::string& script, const std::string& dir = ".") {
  return compile_script(script, "t.rc", dir);
}

// A script that compiles gives "(no error)", which matches no expected message, so a missing
// failure shows up in the comparison. Exceptions of other types pass through and fail the test.
std::string error_of(const std::string& script, const std::string& dir = ".") {
  try {
    compile(script, dir);
  } catch (const w16rc::RcError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(RcCompiler, BadScriptsNameTheFileAndLine) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"1 MENU\nBEGIN\n  MENUITEM \"a\" 5\nEND\n", "t.rc:3: expected ',' but found '5'"},
      {"1 MENU\nBEGIN\nEND\n", "t.rc:2: a menu needs at least one item"},
      {"1 MENU\nBEGIN\n  MENUITEM \"a\", 1\n", "t.rc:4: BEGIN without its END"},
      {"STRINGTABLE\nBEGIN\n  1, \"a\"\n  1, \"b\"\nEND\n", "t.rc:4: string 1 defined twice"},
      {"STRINGTABLE\nBEGIN\n  1, \"unterminated\nEND\n", "t.rc:3: string without its closing quote"},
      {"STRINGTABLE\nBEGIN\n  1, \"\xE4\xB8\xAD\"\nEND\n", "t.rc:3: text that is not UTF-8 or has a character outside Windows-1252"},
      {"STRINGTABLE\nBEGIN\n  IDS_NOWHERE, \"x\"\nEND\n", "t.rc:3: unknown name 'IDS_NOWHERE' (is the header that defines it included?)"},
      {"1 ACCELERATORS\nBEGIN\n  \"^C\", 5, VIRTKEY\nEND\n", "t.rc:3: \"^\" keys are ASCII keys, not VIRTKEY"},
      {"1 ACCELERATORS\nBEGIN\n  \"ab\", 5\nEND\n", "t.rc:3: an accelerator key is one character"},
      {"1 ACCELERATORS\nBEGIN\n  \"a\", 5, VIRTKEY, ASCII\nEND\n", "t.rc:3: an accelerator is either VIRTKEY or ASCII"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  BUTTONX \"a\", 1, 0, 0, 1, 1\nEND\n", "t.rc:3: expected a control statement but found 'BUTTONX'"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  CONTROL \"a\", 1, Gauge, 0, 0, 0, 1, 1\nEND\n", "t.rc:3: unknown control class 'Gauge'"},
      {"1 DIALOG 0, 0, 70000, 10\nBEGIN\nEND\n", "t.rc:1: coordinate does not fit 16 bits"},
      {"1 RCDATA\nBEGIN\n  70000\nEND\n", "t.rc:3: number does not fit a WORD (write it with L for a DWORD)"},
      {"1 RCDATA BEGIN 1 END\n1 RCDATA BEGIN 2 END\n", "t.rc:2: resource defined twice"},
      {"0 RCDATA BEGIN 1 END\n", "t.rc:1: resource number 0"},
      {"1 BITMAP missing.xpm\n", "t.rc:1: cannot read missing.xpm"},
      {"1 RCDATA BEGIN 1 $ END\n", "t.rc:1: unexpected character '$'"},
      {"1\n", "t.rc:1: resource without a type"},
      {"/* open\n\n", "t.rc:1: comment without its end"},
      // The preprocessor's line markers give the original file and line.
      {"# 1 \"t.rc\"\n# 40 \"ids.h\"\n\n# 7 \"menus.rc\"\n1 MENU\nBEGIN\n  POPUP 5\nEND\n",
       "menus.rc:9: expected the popup's text but found '5'"},
      {"#line 20 \"strings.rc\"\nSTRINGTABLE BEGIN 1, 2 END\n", "strings.rc:20: expected the string's text"},
      {"#line 2147483648 \"x.rc\"\n1 RCDATA BEGIN 1 END\n",
       "t.rc:1: line number in a line marker beyond 2147483647"},
      {"#line 99999999999999999999\n", "t.rc:1: line number in a line marker beyond 2147483647"},
      {"#line 2147483647\n\n\n1 RCDATA BEGIN 1 $ END\n", "t.rc:2147483647: unexpected character"},
  };
  for (const Case& c : cases) {
    std::string got = error_of(c.script);
    // Compares only as many characters as the expected message has, so a case may leave off the
    // tail, as the last one does with the quoted character.
    EXPECT_EQ(got.substr(0, std::strlen(c.message)), c.message) << c.script;
  }
}

TEST(RcCompiler, ExpressionsOfNumbersAndNames) {
  struct Case {
    const char* expr;
    std::vector<uint8_t> dword;
  };
  // Expected values are DWORDs, low byte first. WS_CHILD | WS_VISIBLE is 0x40000000 | 0x10000000 =
  // 0x50000000. NOT takes bits away from what stands before it: 0x00CF0000 without 0x00040000
  // leaves 0x00CB0000.
  const Case cases[] = {
      {"(1 | 2) + 4 - 1", {6, 0, 0, 0}},
      {"WS_CHILD | WS_VISIBLE", {0, 0, 0, 0x50}},
      {"WS_OVERLAPPEDWINDOW | NOT WS_THICKFRAME", {0, 0, 0xCB, 0}},
      {"~0", {0xFF, 0xFF, 0xFF, 0xFF}},
      {"-1", {0xFF, 0xFF, 0xFF, 0xFF}},
      {"0x10 | VK_F1", {0x70, 0, 0, 0}},
      {"IDCANCEL + 0", {2, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // A DWORD in RCDATA needs the L suffix on its first number, so add a 0L.
    auto out = compile(std::string("1 RCDATA BEGIN 0L | ") + c.expr + " END");
    // ASSERT ends the test on a wrong count, so out[0] is not read from an empty result.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].data, c.dword) << c.expr;
  }
}

// The script gives its ids out of order, with and without commas, while the result must be ordered
// by block and place.
TEST(RcCompiler, StringTablesGoInBlocksOfSixteen) {
  auto out = compile("STRINGTABLE BEGIN 65535, \"last\" 17 \"b\" 16 \"a\" END\n");
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].type_id, w16rc::kRtString);
  EXPECT_EQ(out[0].id, 2);  // strings 16..31
  // String 16 has place 0 and 17 has place 1, so "a" comes first. Two strings of two bytes each
  // and 14 zero lengths make 18 bytes.
  std::vector<uint8_t> block2 = {1, 'a', 1, 'b'};
  block2.resize(2 + 2 + 14, 0);
  EXPECT_EQ(out[0].data, block2);
  EXPECT_EQ(out[1].id, 4096);
  // String 65535 takes the last place of block 4096: 15 zero lengths, then the length 4 and the
  // four characters of "last".
  ASSERT_EQ(out[1].data.size(), 15u + 5u);
  EXPECT_EQ(out[1].data[15], 4);

  // 256 characters are one more than a length byte can count; dropping one leaves the longest
  // string allowed. String 1 has place 1 in its block, so its length follows the zero of absent
  // string 0 at data[1].
  std::string long_text(256, 'x');
  EXPECT_NE(error_of("STRINGTABLE BEGIN 1, \"" + long_text + "\" END").find("longer than 255"), std::string::npos);
  EXPECT_EQ(compile("STRINGTABLE BEGIN 1, \"" + long_text.substr(1) + "\" END")[0].data[1], 255);
}

// Covers a named resource of a built-in type, a type of the script's own and a numeric type. The
// string in the second adds its two bytes and no NUL.
TEST(RcCompiler, NamesAndTypesAreUpperCased) {
  auto out = compile("menu_a RCDATA BEGIN 1 END\nx MyType BEGIN \"ab\" END\n5 300 BEGIN 1 END\n");
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].id_name, "MENU_A");
  EXPECT_EQ(out[0].type_id, w16rc::kRtRcdata);
  EXPECT_EQ(out[1].type_name, "MYTYPE");
  EXPECT_EQ(out[1].data, std::vector<uint8_t>({'a', 'b'}));
  EXPECT_EQ(out[2].type_id, 300);
  EXPECT_EQ(out[2].id, 5);
}

// The process id in the directory name keeps test processes running at the same time apart. The
// directory is made before each test and removed with its files afterwards.
class Pictures : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("w16rc_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // script refers to it.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  std::filesystem::path dir_;
};

// The header is the first string and the colour lines and rows must follow in that order. Text is
// not escaped, so a quote or backslash in it would alter the literal.
std::string xpm(const std::string& header, const std::vector<std::string>& lines) {
  std::string s = "/* XPM */\nstatic char *p[] = {\n\"" + header + "\",\n";
  for (const std::string& l : lines) s += "\"" + l + "\",\n";
  return s + "};\n";
}

TEST_F(Pictures, BitCountFollowsTheColourCount) {
  write("three.xpm", xpm("3 1 3 1", {"a c red", "b c #00F", "c c None", "abc"}));
  std::string many_lines;
  std::vector<std::string> lines;
  std::string row;
  // 300 distinct colours are more than an 8-bit table holds, which forces 24 bits. Two-character
  // keys run from Aa for 0 to Ln for 299, and the row uses each once.
  for (int i = 0; i < 300; ++i) {
    char key[3] = {char('A' + i / 26), char('a' + i % 26), 0};
    char colour[32];
    std::snprintf(colour, sizeof colour, "%s c #%06X", key, i * 3);
    lines.push_back(colour);
    row += key;
  }
  lines.push_back(row);
  write("many.xpm", xpm("300 1 300 2", lines));
  auto out = compile("1 BITMAP three.xpm\n2 BITMAP \"many.xpm\"\n", dir_.string());
  ASSERT_EQ(out.size(), 2u);
  // The bit count is at offset 14, after the header's size, width, height and planes (4 + 4 + 4 +
  // 2 bytes). Three colours need 4 bits, as 1 bit covers only two.
  const std::vector<uint8_t>& three = out[0].data;
  EXPECT_EQ(three[14], 4);                      // bits per pixel
  EXPECT_EQ(three.size(), 40u + 16 * 4 + 4);    // full table, one padded row
  // Colours ascending as blue, green, red bytes: blue, red, white (None in a bitmap).
  EXPECT_EQ(three[40], 0xFF); EXPECT_EQ(three[41], 0); EXPECT_EQ(three[42], 0);
  EXPECT_EQ(three[44], 0); EXPECT_EQ(three[45], 0); EXPECT_EQ(three[46], 0xFF);
  EXPECT_EQ(three[48], 0xFF); EXPECT_EQ(three[49], 0xFF); EXPECT_EQ(three[50], 0xFF);
  // Pixels red, blue, white: indexes 1, 0, 2.
  EXPECT_EQ(three[40 + 64], 0x10);
  // The third pixel is alone in its byte and takes the high half, so index 2 reads 0x20.
  EXPECT_EQ(three[40 + 65], 0x20);
  const std::vector<uint8_t>& many = out[1].data;
  EXPECT_EQ(many[14], 24);
  EXPECT_EQ(many.size(), 40u + 900);  // 300 * 3 bytes, already a multiple of 4
  // Without a colour table the rows start at offset 40. The last colour is 299 * 3 = 897 = 0x381,
  // whose low byte, 0x81, is blue.
  EXPECT_EQ(many[40 + 3 * 299], uint8_t((299 * 3) & 0xFF));  // blue of the last pixel
}

TEST_F(Pictures, BadPicturesAreReportedWithTheScriptLine) {
  struct Case {
    const char* file;
    std::string text;
    const char* message;
  };
  // Each picture breaks one rule: short.xpm promises two rows and has one, wide.xpm has three
  // characters for two pixels, and hot.xpm puts its hotspot at x = 3 in a picture one pixel wide.
  const Case cases[] = {
      {"short.xpm", xpm("2 2 1 1", {"a c red", "aa"}), "short.xpm: XPM picture has fewer lines than its header says"},
      {"wide.xpm", xpm("2 1 1 1", {"a c red", "aaa"}), "wide.xpm: row 1 is not 2 pixels wide"},
      {"colour.xpm", xpm("1 1 1 1", {"a c chartreuse", "a"}), "colour.xpm: unknown colour name 'chartreuse'"},
      {"undefined.xpm", xpm("1 1 1 1", {"a c red", "b"}), "undefined.xpm: row 1 uses an undefined colour"},
      {"hot.xpm", xpm("1 1 1 1 3 0", {"a c red", "a"}), "hot.xpm: hotspot outside the picture"},
      {"empty.xpm", "nothing here", "empty.xpm: no XPM picture"},
  };
  for (const Case& c : cases) {
    write(c.file, c.text);
    std::string got = error_of(std::string("\n1 CURSOR ") + c.file + "\n", dir_.string());
    EXPECT_EQ(got, std::string("t.rc:2: ") + c.message) << c.file;
  }
}

}  // namespace

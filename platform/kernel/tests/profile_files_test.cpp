/*
 * Checks the INI file calls on private files of the mapped drive D: and on WIN.INI in the layer's
 * home. The tests put exact bytes on the host side, call the API with a DOS path, and compare the
 * value or the file's bytes afterwards, which pins down both parsing and layout. The files are
 * also changed from outside and by a second process, so a stale copy of the contents would show.
 */
#include <w16/kernel_profile.h>

#include "kernel/dos_path.h"

#include "mapped_drive.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace {

// A null in the tables below stands for a null pointer argument.
constexpr const char* kNull = nullptr;

// A list of NUL-terminated names as the bytes before the final NUL.
template <size_t N>
std::string names(const char (&text)[N]) {
  // N counts the literal's closing NUL, so N - 1 drops that one and keeps the embedded ones:
  // "Info\0Other\0" gives 11 bytes.
  return std::string(text, N - 1);
}

class ProfileFiles : public MappedDrive {
 protected:
  const char* kFile = "D:\\TEST.INI";
  // Returns as many bytes as the call counted, embedded NULs included, so lists compare whole. The
  // default "?" tells a missing key from an empty value.
  std::string get(const char* section, const char* key, const char* def = "?", int size = 256) {
    std::vector<char> buffer(size_t(size) + 1, '#');
    int n = GetPrivateProfileString(section, key, def, buffer.data(), size, kFile);
    return std::string(buffer.data(), size_t(n));
  }
};

TEST_F(ProfileFiles, ReadsFollowWindowsRules) {
  make_file("TEST.INI",
            "; settings\r\n"
            "[Info]\r\n"
            "Name=Kaveldor\r\n"
            "  Spaced Key  =   spaced value  \r\n"
            "Quoted=\"  kept blanks \"\r\n"
            "Single='x'\r\n"
            "Half=\"open\r\n"
            ";Commented=1\r\n"
            "NoEquals\r\n"
            "Empty=\r\n"
            "Number=42abc\r\n"
            "Negative=-4\r\n"
            "Name=second\r\n"
            "[ Other ]\n"  // a bare LF ends a line too
            "Name=other\n"
            "[info]\r\n"
            "Late=ignored, the first section counts\r\n");
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  // Only a matched pair of quotes is stripped, so Half keeps its single mark. Of two equal keys or
  // sections the first counts, whatever the case.
  const Case kCases[] = {
      {"Info", "Name", "Kaveldor"},
      {"INFO", "NAME", "Kaveldor"},
      {"info", "spaced key", "spaced value"},
      {"Info", "Quoted", "  kept blanks "},
      {"Info", "Single", "x"},
      {"Info", "Half", "\"open"},
      {"Info", "Commented", "?"},
      {";Commented", "1", "?"},
      {"Info", "NoEquals", "?"},
      {"Info", "Empty", ""},
      {"Other", "Name", "other"},
      {"Info", "Late", "?"},
      {"Missing", "Name", "?"},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(get(c.section, c.key), c.expected) << c.section << "/" << c.key;

  // A null key lists the section's keys in file order. Name is set twice but listed once, and
  // lines without an equals sign or behind a semicolon are left out.
  EXPECT_EQ(get("Info", kNull),
            names("Name\0Spaced Key\0Quoted\0Single\0Half\0Empty\0Number\0Negative\0"));
  EXPECT_EQ(get(kNull, kNull), names("Info\0Other\0"));
  EXPECT_EQ(get("Missing", kNull), "");
  EXPECT_EQ(get("Info", "Missing", kNull), "");

  EXPECT_EQ(GetPrivateProfileInt("Info", "Number", 7, kFile), 42);
  // The result is an unsigned 16-bit number, so -4 arrives as 65536 - 4 = 65532, which is 0xFFFC.
  EXPECT_EQ(GetPrivateProfileInt("Info", "Negative", 7, kFile), 0xFFFC);
  // Text without leading digits reads as 0; the default stands in when the key or the file is
  // missing.
  EXPECT_EQ(GetPrivateProfileInt("Info", "Name", 7, kFile), 0);
  EXPECT_EQ(GetPrivateProfileInt("Info", "Missing", 7, kFile), 7);
  EXPECT_EQ(GetPrivateProfileInt("Info", "Missing", 7, "D:\\NOWHERE\\X.INI"), 7);
}

TEST_F(ProfileFiles, ShortBuffersAreCutAsWindowsCutsThem) {
  make_file("TEST.INI", "[s]\r\nalpha=abcdef\r\nbeta=1\r\n");
  EXPECT_EQ(get("s", "alpha", "", 4), "abc");
  EXPECT_EQ(get("s", "alpha", "", 1), "");
  EXPECT_EQ(get("s", "missing", "default", 4), "def");
  // A list that does not fit: cut, two NULs, size - 2.
  std::vector<char> buffer(9, '#');
  // The whole list needs 6 + 5 + 1 = 12 bytes. With 8 it is cut to 6, "alpha" and its NUL, and two
  // more NULs fill the buffer.
  EXPECT_EQ(GetPrivateProfileString("s", nullptr, "", buffer.data(), 8, kFile), 6);
  EXPECT_EQ(std::string(buffer.data(), 9), names("alpha\0\0\0#"));
  // A name that fills the buffer to its last byte, then another: nothing of the second
  // fits, and nothing is written past the buffer.
  make_file("TEST.INI", "[abcdefgh]\r\nk=1\r\n[x]\r\nk=2\r\n[s]\r\nabcdefgh=1\r\ny=2\r\n");
  struct Case {
    const char* section;
    int size;
    std::string bytes;  // the buffer afterwards, one byte past its end included
    int count;
  };
  // Each count is size - 2. At 10 the eight letters just fit, at 9 the last letter is lost, and at
  // 11 the name's own NUL is counted as well.
  const Case kCases[] = {
      {nullptr, 10, names("abcdefgh\0\0#"), 8},
      {nullptr, 9, names("abcdefg\0\0#"), 7},
      {"s", 10, names("abcdefgh\0\0#"), 8},
      {nullptr, 11, names("abcdefgh\0\0\0#"), 9},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.size);
    std::vector<char> list(size_t(c.size) + 1, '#');
    EXPECT_EQ(GetPrivateProfileString(c.section, nullptr, "", list.data(), c.size, kFile), c.count);
    EXPECT_EQ(std::string(list.data(), list.size()), c.bytes);
  }
}

TEST_F(ProfileFiles, WritesGiveTheseFileBytes) {
  struct Step {
    const char* section;
    const char* key;
    const char* value;
  };
  struct Case {
    const char* name;
    const char* before;  // null: no file
    std::vector<Step> steps;
    const char* after;  // null: no file
  };
  // A replaced line takes the key's new spelling and loses its blanks, so "NAME = old " becomes
  // "name=new", while the header [Info] stays as it was. Removing section A takes out both [a] and
  // [A]. A removal that finds nothing leaves even LF line ends alone.
  const Case kCases[] = {
      {"new file", nullptr, {{"Info", "Name", "Kaveldor"}}, "[Info]\r\nName=Kaveldor\r\n"},
      {"new key after the last line of its section, before blank lines",
       "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n",
       {{"a", "z", "3"}},
       "[a]\r\nx=1\r\nz=3\r\n\r\n[b]\r\ny=2\r\n"},
      {"replaced value, any case, comments kept",
       "; top\r\n[Info]\r\n; why\r\nNAME = old \r\nOther=1\r\n",
       {{"info", "name", "new"}},
       "; top\r\n[Info]\r\n; why\r\nname=new\r\nOther=1\r\n"},
      {"new section at the end after a blank line",
       "[a]\r\nx=1",
       {{"b", "y", "2"}},
       "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n"},
      {"null value removes the key",
       "[a]\r\nx=1\r\ny=2\r\n",
       {{"a", "x", kNull}},
       "[a]\r\ny=2\r\n"},
      {"null key removes the section with its comments",
       "[a]\r\nx=1\r\n; note\r\n[b]\r\ny=2\r\n[A]\r\nz=3\r\n",
       {{"A", kNull, kNull}},
       "[b]\r\ny=2\r\n"},
      {"removing what is missing changes nothing",
       "[a]\nx=1\n",
       {{"a", "q", kNull}, {"q", kNull, kNull}},
       "[a]\nx=1\n"},
      {"removing from no file makes none", nullptr, {{"a", "x", kNull}}, nullptr},
      {"LF lines come back as CR LF", "[a]\nx=1\n", {{"a", "y", "2"}}, "[a]\r\nx=1\r\ny=2\r\n"},
      {"Windows-1252 text kept byte for byte",
       nullptr,
       {{"Caf\xE9", "Cl\xE9", "\x80 5"}, {"CAF\xC9", "CL\xC9", "\x80 6"}},
       "[Caf\xE9]\r\nCL\xC9=\x80 6\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case starts without the file. The lower-case name is the one a new file gets from its
    // DOS path, so created files are found under it.
    unlink(host("test.ini").c_str());
    if (c.before) make_file("test.ini", c.before);
    for (const Step& s : c.steps)
      EXPECT_TRUE(WritePrivateProfileString(s.section, s.key, s.value, kFile));
    if (c.after)
      EXPECT_EQ(read_file("test.ini"), c.after);
    else
      EXPECT_FALSE(exists("test.ini"));
  }
}

TEST_F(ProfileFiles, WritesThatWouldNotReadBackAreRefused) {
  make_file("TEST.INI", "[a]\r\nx=1\r\n");
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  // Several of these would be read back as something else: a line break in the value starts a new
  // line of the file, an equals sign ends the key early, and a leading semicolon makes the line a
  // comment.
  const Case kCases[] = {
      {"a", "x", "1\r\n[evil]\r\ny=2"},
      {"a", "k=v", "1"},
      {"a", ";k", "1"},
      {"a", "[k", "1"},
      {"a]", "k", "1"},
      {"a\n", "k", "1"},
      {"", "k", "1"},
      {"a", " ", "1"},
      {kNull, "k", "1"},
  };
  for (const Case& c : kCases)
    EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, kFile));
  // Three nulls name nothing to write, yet the call succeeds and the bytes stay the same.
  EXPECT_TRUE(WritePrivateProfileString(kNull, kNull, kNull, kFile));
  EXPECT_EQ(read_file("TEST.INI"), "[a]\r\nx=1\r\n");
  EXPECT_FALSE(WritePrivateProfileString("a", "x", "1", "D:\\NOWHERE\\X.INI"));
}

TEST_F(ProfileFiles, ReadsNoticeChangesMadeBehindTheirBack) {
  make_file("TEST.INI", "[a]\r\nx=1\r\n");
  EXPECT_EQ(get("a", "x"), "1");
  make_file("TEST.INI", "[a]\r\nx=2\r\n");  // same size, same second
  EXPECT_EQ(get("a", "x"), "2");
  std::string replacement = host("NEW.INI");
  make_file("NEW.INI", "[a]\r\nx=3\r\n");
  // The rename puts a different file under the same name, unlike the rewrite in place above.
  ASSERT_EQ(rename(replacement.c_str(), host("TEST.INI").c_str()), 0);
  EXPECT_EQ(get("a", "x"), "3");
  unlink(host("TEST.INI").c_str());
  EXPECT_EQ(get("a", "x"), "?");
}

TEST_F(ProfileFiles, WritesReplaceTheFileAndKeepItsMode) {
  make_file("TEST.INI", "[a]\r\nx=1\r\n");
  chmod(host("TEST.INI").c_str(), 0640);
  struct stat before;
  stat(host("TEST.INI").c_str(), &before);
  ASSERT_TRUE(WritePrivateProfileString("a", "x", "2", kFile));
  struct stat after;
  stat(host("TEST.INI").c_str(), &after);
  EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed into place
  EXPECT_EQ(after.st_mode & 0777, 0640u);
  for (const auto& entry : std::filesystem::directory_iterator(root_))
    EXPECT_EQ(entry.path().filename(), "TEST.INI") << "left behind";
}

TEST_F(ProfileFiles, WritersInTwoProcessesKeepEachOthersChanges) {
  constexpr int kKeys = 40;
  // Both processes run the loop below with their own key names. A writer that saved a copy read
  // before the other's last write would drop that key, so all 80 keys have to be there at the end.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  const char* who = child == 0 ? "child" : "parent";
  for (int i = 0; i < kKeys; ++i) {
    std::string key = std::string(who) + std::to_string(i);
    // The child leaves through _exit, because returning would run the fixture's teardown and
    // delete the folder the parent still uses. Its exit status carries a failure to the parent.
    if (!WritePrivateProfileString("both", key.c_str(), "1", kFile) && child == 0) _exit(1);
  }
  if (child == 0) _exit(0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (const char* name : {"child", "parent"})
    for (int i = 0; i < kKeys; ++i)
      EXPECT_EQ(get("both", (std::string(name) + std::to_string(i)).c_str()), "1") << name << i;
}

TEST_F(ProfileFiles, PlainNamesMeanTheWindowsFolder) {
  ASSERT_TRUE(WritePrivateProfileString("a", "x", "1", "plain.ini"));
  // A name without drive or folder lands in the layer's home, and PLAIN.INI finds the same file
  // again.
  EXPECT_TRUE(std::filesystem::exists(w16::dos::layer_home() + "/plain.ini"));
  char value[8];
  EXPECT_EQ(GetPrivateProfileString("a", "x", "", value, sizeof value, "PLAIN.INI"), 1);
  EXPECT_STREQ(value, "1");
}

TEST(WinIni, StartsWithTheUsSettingsAndTheLayersPrinter) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  const Case kCases[] = {
      {"intl", "iCountry", "1"},
      {"intl", "sCountry", "United States"},
      {"intl", "iDate", "0"},
      {"intl", "sDate", "/"},
      {"intl", "iTime", "0"},
      {"intl", "sTime", ":"},
      {"intl", "s1159", "AM"},
      {"intl", "s2359", "PM"},
      {"intl", "sShortDate", "M/d/yy"},
      {"intl", "sLongDate", "dddd, MMMM dd, yyyy"},
      {"intl", "sDecimal", "."},
      {"intl", "sThousand", ","},
      {"intl", "iCurrDigits", "2"},
      {"intl", "iCurrency", "0"},
      {"intl", "sCurrency", "$"},
      {"intl", "iNegCurr", "0"},
      {"intl", "iDigits", "2"},
      {"intl", "iLZero", "0"},
      {"intl", "iMeasure", "1"},
      {"intl", "sList", ","},
      {"intl", "iTLZero", "0"},
      {"intl", "sLanguage", "enu"},
      {"windows", "device", "Kaveldor PDF Printer,KVPDF,FILE:"},
      {"devices", "Kaveldor PDF Printer", "KVPDF,FILE:,LPT1:"},
  };
  for (const Case& c : kCases) {
    char value[64];
    GetProfileString(c.section, c.key, "?", value, sizeof value);
    EXPECT_STREQ(value, c.value) << c.key;
  }
  EXPECT_EQ(GetProfileInt("intl", "iCountry", 0), 1);
  // This write has to follow the table above, which expects sDecimal to be a point.
  EXPECT_TRUE(WriteProfileString("intl", "sDecimal", ","));
  char value[8];
  GetProfileString("intl", "sDecimal", "?", value, sizeof value);
  EXPECT_STREQ(value, ",");
  std::ifstream in(w16::dos::layer_home() + "/WIN.INI", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The new line must be on disk and the old one gone: the value is replaced, not added beside it.
  EXPECT_NE(bytes.find("\r\nsDecimal=,\r\n"), std::string::npos);
  EXPECT_EQ(bytes.find("sDecimal=."), std::string::npos);
}

}  // namespace

// KVRVK: Corrabel documents built from the format's layout, whole, damaged and cut short.
#include "legacy_fixture.h"

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;
using kvtest::Boxes;
using kvtest::import_fixture;
using kvtest::only;

// The message kinds that the body test compares. "tabs" is among them because a format block
// between paragraphs sends a new set, so the header's own set is caught as well.
const std::initializer_list<const char*> kBody = {"text", "pp", "apply", "paraend", "ca", "cf", "tabs"};

TEST(CorrabelReader, HeaderGivesTabsMarginsFontsAndStyles) {
  Boxes boxes;
  kvtest::Imported got = import_fixture("KVRVK", "corrabel_document.bin", boxes);
  EXPECT_EQ(got.result, CV_DONE);
  EXPECT_EQ(boxes.shown, 0);
  // Pins the order of the opening messages: the tab set, the margins, then each font directly
  // followed by the style that uses it.
  const Lines head(got.messages.begin(), got.messages.begin() + 6);
  EXPECT_EQ(head, (Lines{"tabs 720L 1440L 2160L", "margins 1440 720 720 1440", "font 16 \"Tarvex\"",
                         "style \"WPSTYLE_0\" font=0 size=12 attr=0x00 align=0 li=0 ri=0 fi=0 tabs=1 "
                         "sb=0 sa=0 border=2/0 spacing=120 next=-1",
                         "font 80 \"Tarvex Hol Cond\"",
                         "style \"WPSTYLE_1\" font=1 size=10 attr=0x00 align=0 li=0 ri=0 fi=0 tabs=1 "
                         "sb=0 sa=0 border=2/0 spacing=120 next=-1"}));
  // The face table matches exactly, case included.
  EXPECT_EQ(only(got.messages, {"font"}),
            (Lines{"font 16 \"Tarvex\"", "font 80 \"Tarvex Hol Cond\"", "font 0 \"orvane\"",
                   "font 32 \"Pollum\"", "font 64 \"Quellan\"", "font 48 \"Gresk\"", "font 16 \"Hoskel\"",
                   "font 0 \"Lindquist Mono\"", "font 0 \"\""}));
  // One style for each of the nine fonts listed above, the last of which has an empty name.
  EXPECT_EQ(only(got.messages, {"style"}).size(), 9u);
}

TEST(CorrabelReader, ParagraphsPrefixesAndCodes) {
  Boxes boxes;
  kvtest::Imported got = import_fixture("KVRVK", "corrabel_document.bin", boxes);
  Lines body = only(got.messages, kBody);
  // It is sent before any paragraph and the header test already checks it.
  body.erase(body.begin());  // the header's tab set
  // A paragraph of 600 characters reaches the host as 512 and then 88, with no paragraph end
  // between the two.
  const std::string x512 = "text \"" + std::string(512, 'x') + "\"";
  const std::string x88 = "text \"" + std::string(88, 'x') + "\"";
  // What closes a plain paragraph: its properties and style come after its text and before
  // "paraend".
  const Lines paragraph_end = {"pp spacing 120", "pp align 0", "pp tabset 2", "apply 0", "paraend 0"};
  Lines expected = {"text \"Plain text\""};
  expected.insert(expected.end(), paragraph_end.begin(), paragraph_end.end());
  for (const char* line : {"text \"Justified\"", "pp spacing 141", "pp align 3", "pp tabset 2", "apply 0",
                           "paraend 0",
                           // indented, font record 1 chosen among the prefixes, codes in the text
                           "text \"Ind\"", "ca bold 1", "text \"bold\"", "ca bold 0", "ca italic 1",
                           "text \"ital\"", "ca italic 0", "text \"plain\"", "cf size 14", "cf font 2",
                           "text \"big\"", "pp spacing 120", "pp align 0", "pp first 720", "pp left 720",
                           "pp right 432", "pp tabset 2", "apply 1", "paraend 0"})
    expected.push_back(line);
  expected.push_back(x512);
  expected.push_back(x88);
  expected.insert(expected.end(), paragraph_end.begin(), paragraph_end.end());
  // This one stands alone, with no properties or style ahead of it.
  expected.push_back("paraend 4");
  expected.push_back("text \"After\"");
  expected.insert(expected.end(), paragraph_end.begin(), paragraph_end.end());
  expected.push_back("text \"Dropped marker\"");
  expected.insert(expected.end(), paragraph_end.begin(), paragraph_end.end());
  // A new format block defines its tab set for the paragraphs that follow.
  for (const char* line : {"tabs 2880L", "text \"New tabs\"", "pp spacing 120", "pp align 0", "pp tabset 3",
                           "apply 0", "paraend 0",
                           // both alignment bits: left; codes naming no font send only the text before them
                           "text \"x\"", "text \"y\"", "text \"z\"", "pp spacing 120", "pp align 0",
                           "pp tabset 3", "apply 0", "paraend 0"})
    expected.push_back(line);
  // Compared as one list, so a missing, extra or misplaced message fails the test.
  EXPECT_EQ(body, expected);
}

TEST(CorrabelReader, DamagedAndShortFiles) {
  struct Case {
    const char* file;
    int result;
    bool box;
    Lines expected;  // the messages, without fonts and styles
  };
  // Only the first two files raise the message box; those cut short in the header fail without
  // one, and messages sent before the cut stay sent. Once the body has begun, a cut still ends in
  // CV_DONE, with the paragraphs read so far delivered. The extreme margins are held to 0 and
  // 32767.
  const Case cases[] = {
      {"corrabel_bad_magic.bin", CV_UNREADABLE, true, {}},
      {"corrabel_empty.bin", CV_UNREADABLE, true, {}},
      {"corrabel_short_format.bin", CV_UNREADABLE, false, {}},
      {"corrabel_short_fonts.bin", CV_UNREADABLE, false,
       {"tabs 720L 1440L 2160L", "margins 1440 720 720 1440"}},
      {"corrabel_extreme_margins.bin", CV_DONE, false,
       {"tabs 720L 1440L 2160L", "margins 32767 32767 0 0"}},
      {"corrabel_cut_format_block.bin", CV_DONE, false,
       {"tabs 720L 1440L 2160L", "margins 1440 720 720 1440", "text \"First\"", "pp spacing 120",
        "pp align 0", "pp tabset 2", "apply 0", "paraend 0", "tabs 576L 0L"}},
      {"corrabel_no_last_lf.bin", CV_DONE, false,
       {"tabs 720L 1440L 2160L", "margins 1440 720 720 1440", "text \"end\"", "pp spacing 120",
        "pp align 1", "pp tabset 2", "apply 0", "paraend 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Fresh for each file, so the count of boxes starts again.
    Boxes boxes;
    kvtest::Imported got = import_fixture("KVRVK", c.file, boxes);
    EXPECT_EQ(got.result, c.result);
    EXPECT_EQ(only(got.messages, {"tabs", "margins", "text", "pp", "apply", "paraend"}), c.expected);
    EXPECT_EQ(boxes.shown, c.box ? 1 : 0);
    if (c.box) {
      // The filtered comparison above leaves out fonts and styles; this makes sure that a rejected
      // file sent none of those either.
      EXPECT_TRUE(got.messages.empty());
      EXPECT_NE(std::find(boxes.texts.begin(), boxes.texts.end(), kvtest::kUnreadable), boxes.texts.end());
    }
  }
}

TEST(CorrabelReader, TabCountAndFaceNamesAreBounded) {
  Boxes boxes;
  kvtest::Imported got = import_fixture("KVRVK", "corrabel_many_tabs.bin", boxes);
  const Lines tabs = only(got.messages, {"tabs"});
  ASSERT_EQ(tabs.size(), 1u);
  // Each stop is preceded by one blank, as in "tabs 720L 1440L" with two, so 168 blanks mean 168
  // stops.
  EXPECT_EQ(std::count(tabs[0].begin(), tabs[0].end(), ' '), 168);
  got = import_fixture("KVRVK", "corrabel_face_without_nul.bin", boxes);
  // A face name with no NUL to end it is cut at 27 characters.
  EXPECT_EQ(only(got.messages, {"font"})[0], "font 0 \"" + std::string(27, 'A') + "\"");
}

}  // namespace

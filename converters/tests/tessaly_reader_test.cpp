// KVRTY: QZB:Tessaly documents built from the format's layout, whole, damaged and cut
// short.
#include "legacy_fixture.h"

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;
using kvtest::Boxes;
using kvtest::import_fixture;
using kvtest::only;

TEST(TessalyReader, LinesAttributesAndParagraphs) {
  Boxes boxes;
  kvtest::Imported got = import_fixture("KVRTY", "tessaly_document.bin", boxes);
  EXPECT_EQ(got.result, CV_DONE);
  EXPECT_EQ(boxes.shown, 0);
  const Lines expected = {
      "margins 1440 1505 0 752",
      "style \"WPSTYLE_0\" font=0 size=12 attr=0x00 align=0 li=0 ri=0 fi=0 tabs=1 sb=0 sa=0 "
      "border=2/0 spacing=120 next=-1",
      // 0x80 "ab": the line goes on into the next
      "text \"ab\"", "apply 0", "pp spacing 120", "pp align 0", "text \" \"",
      // 0xC0 with paragraph flags 2: centred, and the paragraph ends
      "text \"cd\"", "apply 0", "pp spacing 120", "pp align 1", "paraend 0",
      // double spacing; underline and bold, then bold alone, then plain
      "text \"\"", "ca underline 1", "ca bold 1", "text \"x\"", "ca underline 0", "ca bold 1",
      "text \"y\"", "ca bold 0", "text \"z\"", "apply 0", "pp spacing 240", "pp align 0", "text \" \"",
      // an attribute with its extra byte: lowered and raised
      "text \"\"", "ca position 2", "ca position 1", "text \"q\"", "apply 0", "pp spacing 120",
      "pp align 0", "text \" \"",
      // the dropped line sends nothing; the page-break line ends the paragraph
      "paraend 4",
      // a line without bit 7: single spacing; the control byte is dropped
      "text \"plain\"", "apply 0", "pp spacing 120", "pp align 0", "text \" \"",
      // the last line ends with the file and still arrives
      "text \"last\"", "apply 0", "pp spacing 120", "pp align 0", "text \" \""};
  EXPECT_EQ(got.messages, expected);
}

TEST(TessalyReader, DamagedAndShortFiles) {
  struct Case {
    const char* file;
    int result;
    bool box;
    Lines expected;
  };
  const Case cases[] = {
      {"tessaly_version_3.bin", CV_UNREADABLE, true, {}},
      {"tessaly_bad_magic.bin", CV_UNREADABLE, true, {}},
      {"tessaly_short_header.bin", CV_UNREADABLE, false, {}},
      {"tessaly_header_without_gap.bin", CV_UNREADABLE, false, {}},
      {"tessaly_dropped_line_at_end.bin", CV_UNREADABLE, false, {"margins 1440 1505 0 752"}},
      {"tessaly_flags_at_end.bin", CV_UNREADABLE, false, {"margins 1440 1505 0 752"}},
      {"tessaly_end_marker.bin", CV_DONE, false, {"margins 1440 1505 0 752"}},
      // products beyond 16 bits are clamped, not wrapped
      {"tessaly_margin_overflow.bin", CV_DONE, false, {"margins 32767 32767 11520 32767"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Boxes boxes;
    kvtest::Imported got = import_fixture("KVRTY", c.file, boxes);
    EXPECT_EQ(got.result, c.result);
    EXPECT_EQ(only(got.messages, {"margins", "text", "pp", "paraend"}), c.expected);
    EXPECT_EQ(boxes.shown, c.box ? 1 : 0);
    if (c.box) {
      EXPECT_TRUE(got.messages.empty());
      EXPECT_NE(std::find(boxes.texts.begin(), boxes.texts.end(), kvtest::kUnreadable), boxes.texts.end());
    }
  }
}

}  // namespace

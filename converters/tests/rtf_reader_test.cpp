// KVRTF's import: small RTF inputs and the host messages they must give, read through the
// stand-in host's record of messages.
#include "import_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using kvtest::import_bytes;
using kvtest::only;

// Font 0 is a roman face and font 1 a swiss one. The reader reports them to the host as families
// 16 and 32, and a later \f1 as "cf font 1".
const char kFonts[] = "{\\fonttbl{\\f0\\froman Tms Rmn;}{\\f1\\fswiss Helv;}}";
const std::initializer_list<const char*> kTextAndAttributes = {"text", "ca bold", "ca italic"};

struct Case {
  const char* name;
  std::string rtf;
  int result;
  std::initializer_list<const char*> kinds;  // the messages compared
  Lines expected;
};

// Imports the case on its own and compares only the kinds of message it names, in order. The
// checks are not fatal, so one failing case does not stop the rest of its table.
void check(const Case& c) {
  SCOPED_TRACE(c.name);
  kvtest::Imported got = import_bytes("KVRTF", c.rtf);
  EXPECT_EQ(got.result, c.result);
  EXPECT_EQ(only(got.messages, c.kinds), c.expected);
}

// One small document and every message it gives, in order.
TEST(RtfReader, WholeSequenceOfASmallDocument) {
  kvtest::Imported got = import_bytes(
      "KVRTF",
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Helv;}}{\\stylesheet{\\s0\\fs20 Normal;}}"
      "\\pard\\plain \\s0\\qc Hi {\\b there}\\par}");
  EXPECT_EQ(got.result, CV_GROUP_CLOSED);
  // The format sent when a style is applied or a group closes: seven messages in a fixed order,
  // which differs from the order \plain uses below. The size is 10 because the style's \fs20
  // counts half points.
  const Lines format = {"cf font 0", "cf size 10", "ca bold 0", "ca italic 0",
                        "ca caps 0", "ca position 0", "ca underline 0"};
  // The page message holds height, width and a landscape flag, and comes first even though the
  // input sets no paper size. \plain gives size 12, then \s0 brings the style's 10 back.
  Lines expected = {"page 15840 12240 0", "font 32 \" Helv\"",
                    "style \"Normal\" font=0 size=10 attr=0x00 align=0 li=0 ri=0 fi=0 tabs=1 sb=0 "
                    "sa=0 border=2/0 spacing=120 next=-1",
                    // \pard, then \plain
                    "reset", "ca bold 0", "ca italic 0", "ca caps 0", "ca underline 0", "cf size 12",
                    "cf font 0", "ca position 0",
                    // \s0 applies the style and its format
                    "apply 0"};
  expected.insert(expected.end(), format.begin(), format.end());
  // The text collected so far is sent before a format change, so "Hi " goes out ahead of the bold
  // that follows it.
  for (const char* line : {"pp align 1", "text \"Hi \"", "ca bold 1", "text \"there\""})
    expected.push_back(line);
  expected.insert(expected.end(), format.begin(), format.end());  // the group's end
  // \par ends the paragraph and then applies the current style again with its format, ready for
  // the next paragraph.
  expected.push_back("paraend 0");
  expected.push_back("apply 0");
  expected.insert(expected.end(), format.begin(), format.end());
  EXPECT_EQ(got.messages, expected);
}

// Result 1 means the outermost group was closed, 0 that the input ended before that, and 14 that
// it does not start as RTF.
TEST(RtfReader, StartOfTheFile) {
  // The prefix "" matches every message, so with an empty expected list it proves that nothing at
  // all was sent. A \par cut off by the end of the file is not acted on: the case asks for paraend
  // messages and expects none.
  const Case cases[] = {
      {"an empty file sends nothing", "", 0, {""}, {}},
      {"blanks before the first brace", "  \r\n {\\rtf1 x}", 1, {"text", "page"},
       {"page 15840 12240 0", "text \"x\""}},
      {"another first byte is not RTF", "x{\\rtf1 y}", 14, {""}, {}},
      {"text before \\rtf is not RTF", "{x\\rtf1 y}", 14, {""}, {}},
      {"the file ends before the last brace", "{\\rtf1 open", 0, {"text"}, {"text \"open\""}},
      {"the file ends inside a control word", "{\\rtf1 open\\par", 0, {"text", "paraend"},
       {"text \"open\""}},
      {"text after the document is not read", "{\\rtf1 a}b{", 1, {"text"}, {"text \"a\""}},
  };
  for (const Case& c : cases) check(c);
}

TEST(RtfReader, FontTable) {
  // The families go up in steps of 16: \fnil 0, \froman 16, \fswiss 32, \fmodern 48, \fscript 64.
  // The blank after the family word stays in the face name, but "Times" has none because a skipped
  // group stands between them. The long name is cut to 27 characters, counting that blank. With
  // \deff1, \f0 gives font 0 and the unknown \f7 falls back to font 1.
  const Case cases[] = {
      {"face names keep the blank after the family word",
       std::string("{\\rtf1") + kFonts + "}", 1, {"font"},
       {"font 16 \" Tms Rmn\"", "font 32 \" Helv\""}},
      {"entries without their own groups",
       "{\\rtf1{\\fonttbl\\f0\\fmodern Courier;\\f1\\fscript Script;}}", 1, {"font"},
       {"font 48 \" Courier\"", "font 64 \" Script\""}},
      {"a font number selects its host font", std::string("{\\rtf1") + kFonts + "\\f1 x\\f0 y}", 1,
       {"cf font", "text"}, {"cf font 1", "text \"x\"", "cf font 0", "text \"y\""}},
      {"an unknown font number selects the default font",
       std::string("{\\rtf1\\deff1") + kFonts + "\\f0\\f7 x}", 1, {"cf font"},
       {"cf font 0", "cf font 1"}},
      {"a skipped group inside an entry closes with it",
       "{\\rtf1{\\fonttbl{\\f0\\froman{\\*\\panose 02020603}Times;}{\\f1\\fswiss Helv;}}\\f1 x}", 1,
       {"font", "cf font"}, {"font 16 \"Times\"", "font 32 \" Helv\"", "cf font 1"}},
      {"a face name is cut to fit its record",
       "{\\rtf1{\\fonttbl{\\f0\\fnil ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789;}}}", 1, {"font"},
       {"font 0 \" ABCDEFGHIJKLMNOPQRSTUVWXYZ\""}},
  };
  for (const Case& c : cases) check(c);
}

// The style record's first-line indent includes the left indent: \li720\fi360 is stored as
// fi=1080. \fs28 becomes size 14 and \b sets 0x04 in the attributes.
TEST(RtfReader, StyleSheet) {
  // Space before is sent as a percentage of the size: 240 twips are 12 points, which is 100
  // percent of a 12 point style, while the record itself keeps sb=0. \tqr affects the stop after
  // it, so 720 is left aligned and 1440 right aligned. The unknown \s9 sends nothing and leaves
  // style 1 in force, which is why the second \par applies 1 again.
  const Case cases[] = {
      {"styles take their size, attributes and name",
       "{\\rtf1{\\stylesheet{\\fs20 \\snext0 Normal;}{\\s1\\b\\qc\\li720\\fi360\\fs28 Heading;}}}", 1,
       {"style"},
       {"style \"Normal\" font=0 size=10 attr=0x00 align=0 li=0 ri=0 fi=0 tabs=1 sb=0 sa=0 "
        "border=2/0 spacing=120 next=-1",
        "style \"Heading\" font=0 size=14 attr=0x04 align=1 li=720 ri=0 fi=1080 tabs=1 sb=0 sa=0 "
        "border=2/0 spacing=120 next=-1"}},
      {"a style's space before goes to the host as a paragraph property",
       "{\\rtf1{\\stylesheet{\\s0\\fs24\\sb240 Normal;}}}", 1, {"pp", "style"},
       {"pp before 100", "style \"Normal\" font=0 size=12 attr=0x00 align=0 li=0 ri=0 fi=0 tabs=1 "
                         "sb=0 sa=0 border=2/0 spacing=120 next=-1"}},
      {"a style's tab stops become its tab set",
       "{\\rtf1{\\stylesheet{\\s0\\tx720\\tqr\\tx1440 Normal;}}}", 1, {"tabs"},
       {"tabs 720L 1440R"}},
      {"a long style name is cut to 27 characters",
       "{\\rtf1{\\stylesheet{\\s0 ABCDEFGHIJKLMNOPQRSTUVWXYZ0123;}}}", 1, {"style"},
       {"style \"ABCDEFGHIJKLMNOPQRSTUVWXYZ0\" font=0 size=12 attr=0x00 align=0 li=0 ri=0 fi=0 "
        "tabs=1 sb=0 sa=0 border=2/0 spacing=120 next=-1"}},
      {"a style selects its host style, record and format",
       "{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s1\\b Bold;}}\\s1 x\\par\\s9 y\\par}", 1,
       {"apply", "ca bold 1", "text"},
       {"apply 1", "ca bold 1", "text \"x\"", "apply 1", "ca bold 1", "text \"y\"", "apply 1",
        "ca bold 1"}},
      {"without a style sheet a paragraph end applies no style",
       "{\\rtf1 x\\par\\s0 y\\par}", 1, {"apply", "paraend"}, {"paraend 0", "paraend 0"}},
  };
  for (const Case& c : cases) check(c);
}

// A closing group sends the whole enclosing format, not just what changed. After {\i both} the
// messages therefore include "ca bold 1" although bold never went off.
TEST(RtfReader, CharacterFormat) {
  const Case cases[] = {
      {"b with 0 and 1", "{\\rtf1 \\b0 a\\b1 b\\b c}", 1, kTextAndAttributes,
       {"ca bold 0", "text \"a\"", "ca bold 1", "text \"b\"", "ca bold 1", "text \"c\""}},
      {"shad changes nothing, uldb underlines", "{\\rtf1 \\shad a\\uldb b\\ulnone c}", 1,
       {"ca", "text"},
       {"text \"a\"", "ca underline 1", "text \"b\"", "ca underline 0", "text \"c\""}},
      {"sizes are halved and kept to a byte", "{\\rtf1 \\fs21 a\\fs9999999 b\\fs-4 c}", 1,
       {"cf size"}, {"cf size 10", "cf size 255", "cf size 0"}},
      {"nested groups restore the enclosing format", "{\\rtf1 {\\b bold {\\i both} again}}", 1,
       kTextAndAttributes,
       {"ca bold 1", "text \"bold \"", "ca italic 1", "text \"both\"", "ca bold 1",
        "ca italic 0", "text \" again\"", "ca bold 0", "ca italic 0"}},
      {"after a group the font and size given before it stay",
       std::string("{\\rtf1") + kFonts + "\\f1\\fs20 {\\b word} after}", 1,
       {"cf", "ca bold", "text"},
       {"cf font 1", "cf size 10", "ca bold 1", "text \"word\"", "cf font 1", "cf size 10",
        "ca bold 0", "text \" after\""}},
      {"plain resets the format", "{\\rtf1 \\b\\i\\fs40 a\\plain b}", 1,
       {"ca bold", "ca italic", "cf size", "text"},
       {"ca bold 1", "ca italic 1", "cf size 20", "text \"a\"", "ca bold 0", "ca italic 0",
        "cf size 12", "text \"b\""}},
      {"raised, lowered and back", "{\\rtf1 \\up a\\dn b\\up0 c}", 1, {"ca position"},
       {"ca position 1", "ca position 2", "ca position 0"}},
  };
  for (const Case& c : cases) check(c);
}

// Setting the left indent sends the first-line indent again after it, so \fi-360\li720 gives
// first, left, first. Unlike the style record, this message keeps the first-line indent relative,
// at -360.
TEST(RtfReader, ParagraphProperties) {
  // At \fs20 the size is 10 points or 200 twips, so \sb200 is 100 percent and \sa100 is 50. \fs0
  // gives size 0, and so does \fs1 after halving; the percentage is then 0 whatever the space. Tab
  // stops are collected until \par, where the set is defined, selected and only then the paragraph
  // ended. The second paragraph has the same stops and reuses set 2 without a new "tabs" message.
  // Each paper word sends the page values again with one of them changed.
  const Case cases[] = {
      {"indents, alignment and borders", "{\\rtf1 \\fi-360\\li720\\ri144\\qj\\brdrdb\\brdrt x}", 1,
       {"pp"},
       {"pp first -360", "pp left 720", "pp first -360", "pp right 144", "pp align 3",
        "pp borderstyle 9", "pp sides 2"}},
      {"space before and after in percent of the size",
       "{\\rtf1 \\fs20\\sb200\\sa100\\fs0\\sb240\\fs1\\sa5000 x}", 1, {"pp"},
       {"pp before 100", "pp after 50", "pp before 0", "pp after 0"}},
      {"parameters are kept to 16 bits", "{\\rtf1 \\li999999999999\\ri-99999 x}", 1,
       {"pp left", "pp right"}, {"pp left 32767", "pp right -32768"}},
      {"pending tab stops become a tab set at the paragraph end",
       "{\\rtf1 \\tx720\\tqc\\tx2880 a\\par b\\tx720\\tqc\\tx2880\\par}", 1,
       {"tabs", "pp tabset", "paraend"},
       {"tabs 720L 2880C", "pp tabset 2", "paraend 0", "pp tabset 2", "paraend 0"}},
      {"pard resets the paragraph without a style sheet", "{\\rtf1 \\qc a\\par\\pard b}", 1,
       {"pp align", "reset"}, {"pp align 1", "reset"}},
      {"page size and columns", "{\\rtf1\\paperw11906\\paperh16838\\landscape\\cols2\\colsx360 x}",
       1, {"page", "pp columns", "pp gap"},
       {"page 15840 12240 0", "page 15840 11906 0", "page 16838 11906 0", "page 16838 11906 1",
        "pp columns 2", "pp gap 360"}},
      {"page breaks end the paragraph", "{\\rtf1 a\\page b}", 1, {"paraend"}, {"paraend 4"}},
  };
  for (const Case& c : cases) check(c);
}

// A skipped group sends the text before it, so "a" and "b" arrive as two runs. Binary data in the
// body does not split the run, and gives "ab".
TEST(RtfReader, SkippedGroups) {
  // One blank ends \bin5, the next five braces are data and the sixth closes the picture. If the
  // data were read as RTF, the document would end early and "b" would be lost. The 1100 nested
  // groups must still be counted while they are skipped, or their closing braces would end the
  // document before "b".
  const Case cases[] = {
      {"destinations the reader does not use",
       "{\\rtf1{\\colortbl;\\red0\\green0\\blue0;}{\\info{\\title T}}{\\*\\generator W;}"
       "{\\footer F}{\\pict\\wmetafile8 0102}a}",
       1, {"text"}, {"text \"a\""}},
      {"the text of footerf arrives in the body", "{\\rtf1{\\footerf F}a}", 1, {"text"},
       {"text \"F\"", "text \"a\""}},
      {"binary data is skipped in a skipped group", "{\\rtf1 a{\\pict\\bin5 }}}}}}b}", 1, {"text"},
       {"text \"a\"", "text \"b\""}},
      {"binary data is skipped in the body", "{\\rtf1 a\\bin3 {{{b}", 1, {"text"}, {"text \"ab\""}},
      {"groups nested too deep are skipped whole",
       "{\\rtf1 a" + std::string(1100, '{') + "deep" + std::string(1100, '}') + "b}", 1, {"text"},
       {"text \"a\"", "text \"b\""}},
  };
  for (const Case& c : cases) check(c);
}

// A control word ends at the first byte that cannot belong to it. A single blank there is
// swallowed, while another byte such as ")" or "," becomes text.
TEST(RtfReader, ControlWordEndings) {
  // \'e9 gives the byte E9, \~ a blank and \- the byte 19. The word \parx is looked up whole and
  // is unknown, so it must not act as \par. The fourteen digit size is still far above a byte
  // after halving and so ends as 255.
  const Case cases[] = {
      {"a byte ending a word is read as itself", "{\\rtf1 x\\tab)\\b,\\i0;}", 1,
       {"text", "ca"}, {"text \"x\"", "text \"\\t\"", "text \")\"", "ca bold 1", "text \",\"",
                        "ca italic 0", "text \";\""}},
      {"one blank ends a word", "{\\rtf1 \\b  two}", 1, {"text"}, {"text \" two\""}},
      {"control symbols", "{\\rtf1 a\\\\b\\{c\\}d\\'e9e\\~f\\-g}", 1, {"text"},
       {"text \"a\\\\b{c}d\\xE9e f\\x19g\""}},
      {"unknown control symbols are dropped", "{\\rtf1 a\\|b\\_c\\:d}", 1, {"text"},
       {"text \"abcd\""}},
      {"a word longer than the table's names gives no token",
       "{\\rtf1 \\abcdefghijklmnopqrstuvwxyz123 x\\parx y}", 1, {"text", "paraend"},
       {"text \"xy\""}},
      {"a long parameter keeps nine digits", "{\\rtf1 \\fs12345678901234 x}", 1, {"cf size"},
       {"cf size 255"}},
  };
  for (const Case& c : cases) check(c);
}

TEST(RtfReader, TextRuns) {
  // A buffer holding more than 900 bytes is sent.
  kvtest::Imported got = import_bytes("KVRTF", "{\\rtf1 " + std::string(950, 'a') + "}");
  // The text makes one paragraph although the input has no \par, and sending it in two parts must
  // not split that paragraph.
  ASSERT_EQ(got.document.paragraphs.size(), 1u);
  Lines texts = only(got.messages, {"text"});
  ASSERT_EQ(texts.size(), 2u);
  // The 7 extra characters are the word text, a blank and two quotes around the run. The buffer
  // goes out at 901 bytes, the first length above 900, which leaves 49 of the 950.
  EXPECT_EQ(texts[0].size(), 901u + 7);
  EXPECT_EQ(texts[1].size(), 49u + 7);

  // A control word split between two blocks of the file.
  const std::string head = "{\\rtf1 a";
  // The head is 8 bytes long, so 1039 line breaks put the backslash at offset 1047 and its b at
  // 1048. Line breaks in the file add no text, so the run before the bold is still just "a".
  got = import_bytes("KVRTF", head + std::string(1047 - head.size(), '\n') + "\\b b}");
  EXPECT_EQ(only(got.messages, kTextAndAttributes),
            (Lines{"text \"a\"", "ca bold 1", "text \"b\""}));
}

}  // namespace

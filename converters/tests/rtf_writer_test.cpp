// KVRTF's export: documents of the stand-in host written as RTF, checked in the text
// written, read back by our reader, and read by unrtf.
#include "import_helper.h"
#include "rtf_export.h"
#include "style_defaults.h"

#include <gtest/gtest.h>
#include <w16/windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using kvhost::CharFormat;
using kvhost::Document;
using kvhost::Paragraph;
using kvhost::Run;

StyleRecord style_named(const char* name) {
  StyleRecord s = kvconv::default_style();
  // The copy stops one byte short of the field, so a name that fills it depends on the last byte
  // already being zero.
  std::strncpy(s.name, name, sizeof s.name - 1);
  return s;
}

// An end of 0 is an ordinary paragraph end, and 4 a page break.
Paragraph paragraph(int style, std::vector<Run> runs, int end = 0) {
  Paragraph p;
  p.style = style;
  p.runs = std::move(runs);
  p.end = end;
  return p;
}

// The smallest document the tests start from: font 0 and style 0 exist, so paragraphs can refer to
// them.
Document one_font_one_style() {
  Document d;
  d.fonts.push_back({FAMILY_ROMAN, "Times"});
  d.styles.push_back(style_named("Normal"));
  return d;
}

class RtfWriter : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(kvhost::load_converter("KVRTF", kvrtf_, &error)) << error;
  }
  void TearDown() override { kvhost::free_converter(kvrtf_); }

  std::string write(const Document& d, int expected_result = 0) {
    const std::string path = kvtest::scratch_path("out.rtf");
    std::string error;
    // This check is not fatal, so the text written so far still comes back for the caller's
    // messages.
    EXPECT_EQ(kvhost::export_rtf_file(kvrtf_, d, path, &error), expected_result) << error;
    return kvtest::read_file(path);
  }
  // The RTF without its line breaks, as a reader sees it.
  std::string joined(const Document& d) {
    std::string rtf = write(d), out;
    for (char c : rtf)
      if (c != '\r' && c != '\n') out += c;
    return out;
  }
  // Exports the document anew and imports the result, for checks on what survives both directions.
  kvtest::Imported reread(const Document& d) { return kvtest::import_bytes("KVRTF", write(d)); }

  kvhost::Converter kvrtf_;
};

TEST_F(RtfWriter, HeaderFontTableAndStyleSheet) {
  Document d = one_font_one_style();
  // The percentage becomes twips on the way out: 100 percent of the default 12 points is 240,
  // written as \sb240. Sizes are doubled to half points, hence \fs24.
  StyleRecord s = style_named("Indented");
  s.left_indent = 720;
  s.first_indent = 360;
  s.space_before = 100;
  s.attributes = SB_BOLD;
  d.styles.push_back(s);
  const std::string rtf = joined(d);
  // Searching backwards from position 0 succeeds only if the text starts with this header.
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi \\deff0{\\fonttbl{\\f0\\froman Times;}}{\\stylesheet", 0), 0u) << rtf;
  EXPECT_NE(rtf.find("{\\s0\\fs24\\snext0 Normal;}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("{\\s1\\fs24\\b\\li720\\fi360\\sb240\\snext0 Indented;}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("}}\\sectd \\pard\\plain \\s0 \\f0 "), std::string::npos) << rtf;
}

TEST_F(RtfWriter, NamesAndFamiliesThatNeedCare) {
  Document d;
  // The family number is the value divided by 16. 0x60 gives 6, which has no family word, and
  // \fnil is written instead.
  d.fonts.push_back({0x60, "Odd;Face{x}\\"});  // a family above 5
  d.styles.push_back(style_named("A;B"));
  StyleRecord big = style_named("Big");
  // 255 points are 5100 twips and 1000 percent is ten times that. The result does not fit a signed
  // 16-bit value, so \sa is held at 32767.
  big.point_size = 255;
  big.space_after = 1000;  // 51000 twips
  d.styles.push_back(big);
  const std::string rtf = joined(d);
  // A semicolon would end the table entry and braces or a backslash would be read as RTF, so names
  // carry them as hex escapes.
  EXPECT_NE(rtf.find("{\\f0\\fnil Odd\\'3bFace\\'7bx\\'7d\\'5c;}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find(" A\\'3bB;}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\sa32767"), std::string::npos) << rtf;
  // Both names survive our reader.
  kvtest::Imported back = kvtest::import_bytes("KVRTF", write(d));
  ASSERT_EQ(back.document.fonts.size(), 1u);
  // The leading blank is the one the writer puts after \fnil, which our reader keeps as part of a
  // face name.
  EXPECT_EQ(back.document.fonts[0].face, " Odd;Face{x}\\");
  ASSERT_EQ(back.document.styles.size(), 2u);
  EXPECT_STREQ(back.document.styles[0].name, "A;B");
}

TEST_F(RtfWriter, CharacterFormatGroups) {
  Document d = one_font_one_style();
  // With a bold style 0, a run that is not bold has to switch it off with \b0. Style 1 is not
  // bold, so there the same attribute has to be switched on with \b.
  d.styles[0].attributes = SB_BOLD;
  CharFormat plain, bold, bold_italic;
  bold.bold = bold_italic.bold = true;
  bold_italic.italic = true;
  d.styles.push_back(style_named("Plain"));
  d.paragraphs.push_back(paragraph(0, {{plain, "not bold"}}));
  d.paragraphs.push_back(paragraph(1, {{bold, "bold "}, {bold_italic, "both"}, {bold, " bold"}}));
  const std::string rtf = joined(d);
  EXPECT_NE(rtf.find("{\\b0 not bold"), std::string::npos) << rtf;
  // Inside a paragraph only changes are written, so bold is not repeated around the italic run. Of
  // the two blanks after \i0 the first ends the control word and the second belongs to the text.
  EXPECT_NE(rtf.find("{\\b bold \\i both\\i0  bold"), std::string::npos) << rtf;
  kvtest::Imported back = reread(d);
  std::string difference;
  EXPECT_TRUE(kvhost::same_content(d, back.document, &difference)) << difference << "\n" << rtf;
}

TEST_F(RtfWriter, TextEscapesAndLines) {
  Document d = one_font_one_style();
  // The long stretches test the line breaking: backslashes double in length, each tab becomes a
  // control word, and the 300 letters offer no blank to break at.
  const std::string awkward = "a\\b{c}d\te\xE9" + std::string(150, '\\') + std::string(150, '\t') +
                              std::string(300, 'x');
  d.paragraphs.push_back(paragraph(0, {{CharFormat{}, awkward}}, 4));
  // The text is taken with its line breaks here because their places are checked as well.
  const std::string rtf = write(d);
  std::string flat;
  for (char c : rtf)
    if (c != '\r' && c != '\n') flat += c;
  EXPECT_NE(flat.find("a\\\\b\\{c\\}d\\tab e\\'e9"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\r\n\\page \r\n\\par "), std::string::npos);
  size_t start = 0;
  // Measures each line up to its CR LF, without counting those two bytes. Whatever follows the
  // last one is not measured.
  for (size_t end; (end = rtf.find("\r\n", start)) != std::string::npos; start = end + 2)
    EXPECT_LE(end - start, 120u) << rtf.substr(start, end - start);
  kvtest::Imported back = kvtest::import_bytes("KVRTF", rtf);
  // Only a minimum is asked for, as \page and the \par after it can each end a paragraph.
  ASSERT_GE(back.document.paragraphs.size(), 1u);
  EXPECT_EQ(back.document.paragraphs[0].text(), awkward);
}

TEST_F(RtfWriter, ParagraphPropertiesSurvivePard) {
  Document d = one_font_one_style();
  // Two paragraphs with equal properties show that the writer repeats them after \pard, which
  // would otherwise clear them for the second. The plain one after them shows that they do not
  // carry over.
  for (int i = 0; i < 2; ++i) {
    Paragraph p = paragraph(0, {{CharFormat{}, "centred " + std::to_string(i)}});
    p.format.align = 1;
    p.format.left = 720;
    p.format.border_sides = 2;
    d.paragraphs.push_back(p);
  }
  Paragraph last = paragraph(0, {{CharFormat{}, "plain"}});
  d.paragraphs.push_back(last);
  const std::string rtf = joined(d);
  // The search text starts with \par, so it cannot match the first paragraph, which has none
  // before it.
  EXPECT_NE(rtf.find("\\par \\pard \\s0 \\f0 \\li720 \\qc \\brdrt\\brsp20 \\brdrs "), std::string::npos) << rtf;
  std::string difference;
  EXPECT_TRUE(kvhost::same_content(d, reread(d).document, &difference)) << difference << "\n" << rtf;
}

TEST_F(RtfWriter, SpaceAndUnknownStyles) {
  Document d = one_font_one_style();
  // The style number is written as it stands although the style sheet has no style 5. The space is
  // still worked out from a size of 12 points, so 100 percent gives \sb240.
  Paragraph p = paragraph(5, {{CharFormat{}, "x"}});  // a style never enumerated
  p.format.space_before = 100;
  d.paragraphs.push_back(p);
  const std::string rtf = joined(d);
  EXPECT_NE(rtf.find("\\pard\\plain \\s5 \\f0 \\sb240 x"), std::string::npos) << rtf;
}

// The writer stops on a write that fell short: every callback then answers 0, and the
// export answers 2.
struct ShortWrite {
  // first_refusal is the number of the first call answered with 0, or -1 while there is none.
  // answers_after counts calls accepted after that one and must stay 0.
  int calls = 0, first_refusal = -1, answers_after = 0;
};
// The host is a plain function, so it reaches the test's counters through this pointer.
ShortWrite* g_short = nullptr;

// Answers 0 to everything but the request for the body, for which it offers up to 200,000 bytes in
// pieces of 100. It goes on after a refusal on purpose, to see whether a later call is accepted
// again.
int16_t flooding_host(WORD, WORD message, void* host_data, int16_t, LPARAM value) {
  if (message != HM_ENUMBODY) return 0;
  auto body = reinterpret_cast<EnumBodyProc>(value);
  const std::string text(100, 'x');
  for (int i = 0; i < 2000; ++i) {
    const int16_t answer = body(HFILE(reinterpret_cast<intptr_t>(host_data)), 0, BODY_TEXT, 100, text.data());
    ++g_short->calls;
    if (answer == 0 && g_short->first_refusal < 0) g_short->first_refusal = i;
    if (answer != 0 && g_short->first_refusal >= 0) ++g_short->answers_after;
  }
  return 0;
}

TEST_F(RtfWriter, ShortWriteGivesTwoAndStopsTheCallbacks) {
  const std::string path = kvtest::scratch_path("readonly.rtf");
  kvtest::write_file(path, "");
  // The file has to exist before it can be opened for reading. Writing through a handle opened
  // this way fails, which gives the short write without filling a disk.
  HFILE file = _lopen(kvhost::dos_path(path).c_str(), READ);
  ASSERT_NE(file, HFILE_ERROR);
  ShortWrite seen;
  // Set before the export, since the host counts through it, and cleared at the end because seen
  // is local to this test.
  g_short = &seen;
  EXPECT_EQ(kvrtf_.convert(0, CV_EXPORT, int16_t(file), nullptr, &flooding_host), CV_WRITE_FAILED);
  _lclose(file);
  // The first piece is still accepted, so the failure shows only later, but it must show within
  // the first 100 pieces, or 10,000 bytes of text.
  EXPECT_GT(seen.first_refusal, 0);
  EXPECT_LT(seen.first_refusal, 100);
  EXPECT_EQ(seen.answers_after, 0);
  g_short = nullptr;
}

// Independent reader: unrtf, for text and, through its HTML, bold and italic.
std::string run_unrtf(const std::string& options, const std::string& path) {
  const std::string out = kvtest::scratch_path("unrtf.out");
  const std::string command = "unrtf --nopict " + options + " " + path + " >" + out + " 2>/dev/null";
  // A failed run gives an empty text, so the searches in the caller fail instead of reading an
  // older output file.
  if (std::system(command.c_str()) != 0) return "";
  return kvtest::read_file(out);
}

TEST_F(RtfWriter, UnrtfReadsTheTextAndFormat) {
  if (std::system("command -v unrtf >/dev/null 2>&1") != 0) GTEST_SKIP() << "unrtf is not installed";
  Document d = one_font_one_style();
  CharFormat plain, bold, italic;
  bold.bold = true;
  italic.italic = true;
  // The sentence is split into five runs. The plain text shows that no blank is lost or added
  // where they meet, and the HTML that bold and italic cover just their own words.
  d.paragraphs.push_back(paragraph(0, {{plain, "First "}, {bold, "strong"}, {plain, " and "},
                                       {italic, "slanted"}, {plain, " words."}}));
  d.paragraphs.push_back(paragraph(0, {{plain, "Braces {} and a \\ backslash."}}));
  const std::string path = kvtest::scratch_path("peer.rtf");
  kvtest::write_file(path, write(d));
  const std::string text = run_unrtf("--text", path);
  EXPECT_NE(text.find("First strong and slanted words."), std::string::npos) << text;
  EXPECT_NE(text.find("Braces {} and a \\ backslash."), std::string::npos) << text;
  const std::string html = run_unrtf("--html", path);
  EXPECT_NE(html.find("<b>strong</b>"), std::string::npos) << html;
  EXPECT_NE(html.find("<i>slanted</i>"), std::string::npos) << html;
}

// LibreOffice, when it is installed (it is not part of the test set-up: too large a
// package for every build machine).
TEST_F(RtfWriter, LibreOfficeReadsTheText) {
  if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "soffice is not installed";
  // A LibreOffice with only its spreadsheet (libreoffice-calc-nogui) cannot load RTF.
  if (std::system("test -e /usr/lib/libreoffice/program/libswlo.so") != 0)
    GTEST_SKIP() << "LibreOffice Writer is not installed";
  Document d = one_font_one_style();
  CharFormat plain, bold;
  bold.bold = true;
  d.paragraphs.push_back(paragraph(0, {{plain, "Written by "}, {bold, "KVRTF"}, {plain, " for LibreOffice."}}));
  const std::string path = kvtest::scratch_path("office.rtf");
  kvtest::write_file(path, write(d));
  // The converted file goes to the current folder, so the command first changes to the scratch
  // folder, where office.rtf becomes office.txt. A profile of its own keeps the run apart from the
  // user's settings and from a LibreOffice that is already open.
  const std::string command = "cd " + kvtest::scratch_path("") + " && soffice --headless \"-env:UserInstallation=file://" +
                              kvtest::scratch_path("office-profile") + "\" --convert-to txt:Text " +
                              path + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string text = kvtest::read_file(kvtest::scratch_path("office.txt"));
  EXPECT_NE(text.find("Written by KVRTF for LibreOffice."), std::string::npos) << text;
}

}  // namespace

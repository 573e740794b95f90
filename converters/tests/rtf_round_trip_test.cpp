// A document written by an office suite, read by KVRTF, written back by KVRTF and read
// again: the text, fonts, styles and formatting survive each step.
#include "import_helper.h"
#include "rtf_export.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// KV_SOURCE_DIR has to be set in the test's environment, as the fixture path starts from it.
std::string fixture(const char* name) {
  return kvtest::read_file(std::string(std::getenv("KV_SOURCE_DIR")) + "/converters/tests/fixtures/" + name);
}

TEST(RtfRoundTrip, OfficeDocumentReadsWithItsTextAndFormat) {
  kvtest::Imported got = kvtest::import_bytes("KVRTF", fixture("office_letter.rtf"));
  EXPECT_EQ(got.result, CV_GROUP_CLOSED);
  const kvhost::Document& d = got.document;
  // Table cells run together; pictures, fields' instructions and the header's groups are
  // skipped.
  EXPECT_EQ(d.plain_text(),
            "Quarterly Report\n"
            "This letter has bold words, bold italic words and italic ones.\n"
            "Item\tCount\t42\n"
            "Centred in a mono face\n"
            "A picture:  end of picture.\n"
            "NorthSouth1 Last line with braces { and } and a backslash \\ and caf\xE9.\n");
  // The counts are fatal checks because the lines after them index into the lists: fonts[6] exists
  // only if there are seven.
  ASSERT_EQ(d.fonts.size(), 7u);
  EXPECT_EQ(d.fonts[3].face, "Liberation Serif");
  EXPECT_EQ(d.fonts[6].family, FAMILY_MODERN);
  ASSERT_EQ(d.styles.size(), 4u);
  EXPECT_STREQ(d.styles[1].name, "Heading 1");
  EXPECT_EQ(d.styles[1].attributes, SB_BOLD);
  // Sizes in the document are whole points, not RTF's half points.
  EXPECT_EQ(d.styles[1].point_size, 18);

  ASSERT_EQ(d.paragraphs.size(), 6u);
  const kvhost::Paragraph& letter = d.paragraphs[1];
  // A run ends where the character format changes, so the sentence with bold, bold italic and
  // italic words falls into six runs.
  ASSERT_EQ(letter.runs.size(), 6u);
  EXPECT_EQ(letter.runs[1].text, "bold words, ");
  EXPECT_TRUE(letter.runs[1].format.bold);
  EXPECT_FALSE(letter.runs[1].format.italic);
  EXPECT_TRUE(letter.runs[2].format.bold && letter.runs[2].format.italic);
  EXPECT_TRUE(!letter.runs[4].format.bold && letter.runs[4].format.italic);
  EXPECT_EQ(d.paragraphs[2].format.tab_set, kvhost::kFirstTabSet);
  EXPECT_EQ(d.paragraphs[3].format.align, 1);
  // Font 6 is the one checked above to be of the modern family, which fits the line about a mono
  // face.
  EXPECT_EQ(d.paragraphs[3].runs[0].format.font, 6);
  EXPECT_EQ(d.paragraphs[0].style, 1);
  EXPECT_EQ(d.page.width, 11906);
}

TEST(RtfRoundTrip, ExportedAndReadAgainGivesTheSameDocument) {
  // This converter is for the export only. import_bytes loads and frees KVRTF for itself on each
  // call, so the library is loaded a second time while this one is held.
  kvhost::Converter kvrtf;
  std::string error;
  ASSERT_TRUE(kvhost::load_converter("KVRTF", kvrtf, &error)) << error;
  kvtest::Imported first = kvtest::import_bytes("KVRTF", fixture("office_letter.rtf"));
  const std::string path = kvtest::scratch_path("again.rtf");
  // The export works from the document of the first import, so the second import sees only what
  // the writer put into the file. A property lost on the way out or back shows up as a difference
  // between the two documents.
  ASSERT_EQ(kvhost::export_rtf_file(kvrtf, first.document, path, &error), 0) << error;
  kvtest::Imported second = kvtest::import_bytes("KVRTF", kvtest::read_file(path));
  EXPECT_EQ(second.result, CV_GROUP_CLOSED);
  std::string difference;
  // On failure the message gives the first document's difference from the second together with the
  // RTF written, enough to tell a writer fault from a reader fault.
  EXPECT_TRUE(kvhost::same_content(first.document, second.document, &difference))
      << difference << "\n" << kvtest::read_file(path);
  kvhost::free_converter(kvrtf);
}

}  // namespace

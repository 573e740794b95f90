/*
 * Feeds help source text to parse_help_file and checks the title, contents context and topics it
 * returns, or that it returns nothing. Text is given inline, so no help file is read from disk.
 * The cases cover well-formed text, a table of refused texts, and a file large enough to show that
 * topic lookup and the check for repeated contexts work at scale.
 */
#include <gtest/gtest.h>

#include "shell/help_file.h"

namespace {

using w16::shell::parse_help_file;

TEST(HelpFile, ReadsTitleContentsTopicsAndParagraphs) {
  const char* text =
      "; Sales help\r\n"
      "title   Sales Help \r\n"
      "CONTENTS 20\n"
      "\n"
      "TOPIC 10 Printing a report\n"
      "Choose Print from the File menu.\n"
      "The report goes to the printer.\n"
      "\n"
      "\n"
      "\\TOPIC and ;semicolons start text lines\n"
      "; a comment inside a topic\n"
      "Topic 20  Contents\n"
      "Topic 4294967295 Last\n";
  // Keywords match in either case and both line endings are taken. Neighbouring text lines join
  // with a blank, and empty lines, however many, end a paragraph. A leading backslash makes a
  // keyword line plain text and is itself dropped. CONTENTS names topic 20 before that topic
  // appears, so it can be checked only once all topics are read.
  auto file = parse_help_file(text);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->title, "Sales Help");
  EXPECT_EQ(file->contents, 20u);
  ASSERT_EQ(file->topics.size(), 3u);
  const auto* printing = file->topic(10);
  ASSERT_TRUE(printing);
  EXPECT_EQ(printing->title, "Printing a report");
  EXPECT_EQ(printing->paragraphs,
            (std::vector<std::string>{"Choose Print from the File menu. The report goes to the printer.",
                                      "TOPIC and ;semicolons start text lines"}));
  EXPECT_EQ(file->topic(20)->title, "Contents");
  EXPECT_TRUE(file->topic(20)->paragraphs.empty());
  EXPECT_EQ(file->topic(4294967295u)->title, "Last");
  EXPECT_FALSE(file->topic(11));

  auto plain = parse_help_file("TOPIC 7 Only\nText");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->title, "");
  EXPECT_EQ(plain->contents, 7u);  // the first topic when none is named
}

TEST(HelpFile, RefusesWhatIsNotAHelpFile) {
  struct Case {
    const char* name;
    std::string_view text;
  };
  // 4294967296 is one more than a 32-bit context can hold. The binary text starts with a NUL, so
  // its length of 4 is given explicitly; otherwise the view would be empty and repeat the first
  // case.
  const Case cases[] = {
      {"empty", ""},
      {"only a title", "TITLE Sales Help\n"},
      {"text before the first topic", "Welcome\nTOPIC 1 A\n"},
      {"a context given twice", "TOPIC 1 A\nTOPIC 1 B\n"},
      {"a context that is no number", "TOPIC x A\n"},
      {"a context too large", "TOPIC 4294967296 A\n"},
      {"a negative context", "TOPIC -1 A\n"},
      {"a number run into the title", "TOPIC 12ab A\n"},
      {"contents naming no topic", "CONTENTS 5\nTOPIC 1 A\n"},
      {"contents with no number", "CONTENTS\nTOPIC 1 A\n"},
      {"binary", std::string_view("\x00\x01\x02\xFF", 4)},
  };
  for (const Case& c : cases) EXPECT_FALSE(parse_help_file(c.text)) << c.name;
}

// A file of many topics is indexed once: each TOPIC line costs the same however many
// came before it.
TEST(HelpFile, ManyTopicsAreFoundByTheirContext) {
  constexpr uint32_t kTopics = 310000;
  std::string text;
  text.reserve(kTopics * 16);
  for (uint32_t i = 0; i < kTopics; ++i) text += "TOPIC " + std::to_string(i * 7) + " T\nx\n";
  auto file = parse_help_file(text);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->topics.size(), kTopics);
  EXPECT_EQ(file->topic(7 * 123456)->context, 7u * 123456);
  // Contexts here are multiples of 7, so 8 is missing, while 14 already belongs to the third topic
  // and the line appended below repeats it.
  EXPECT_FALSE(file->topic(8));
  text += "TOPIC 14 Again\n";
  EXPECT_FALSE(parse_help_file(text)) << "a context given twice, far apart";
}

}  // namespace

/*
 * Checks the pure parsing helpers behind the start: the module value, the title and icon of an
 * installed module, the module key and the command line. They work on plain values and strings, so
 * no frame, settings file or fixture is needed.
 */
#include "module_table.h"

#include <gtest/gtest.h>

#include "frame_start.h"

using frame::make_start_value;

TEST(StartValue, ModesAndRange) {
  // The top bit marks desktop mode and the rest is the number less one: 3 gives 2, and -9 gives 8
  // with the bit, 0x8008. A single-module number outside 1 to count falls back to 0, the first
  // module.
  struct Case { int value, count; WORD expected; } cases[] = {
      {3, 5, 2},           // single module, number 2
      {-1, 5, 0x8000},     // desktop, first entry
      {-9, 5, 0x8008},     // desktop numbers are entry positions: kept beyond the module count
      {0, 5, 0},
      {6, 5, 0},           // number 5 is out of range for five modules
      {5, 5, 4},
  };
  for (const auto& c : cases) EXPECT_EQ(make_start_value(c.value, c.count), c.expected) << c.value;
}

TEST(ModuleValue, TitleAndIcon) {
  EXPECT_EQ(frame::split_module_value("Charts, 40").title, "Charts");
  EXPECT_EQ(frame::split_module_value("Charts, 40").icon, 40);
  // Without a comma the value is not taken as a title: the title is empty and the icon 0.
  EXPECT_EQ(frame::split_module_value("Charts").title, "");
  EXPECT_EQ(frame::split_module_value("Charts").icon, 0);
  // Longer titles are cut to 29 characters.
  EXPECT_EQ(frame::split_module_value("A very long module title that does not fit,1").title.size(), 29u);
}

TEST(ModuleKey, OnlyPlainLibraryNames) {
  EXPECT_TRUE(frame::valid_module_key("KVADDR"));
  // Path separators, drive letters and double dots would lead out of the program directory. The
  // last key has 41 characters and is refused for its length.
  for (const char* bad : {"", "..\\KVADDR", "C:KV", "sub/KV", "a\\b", "x..y",
                          "A0123456789012345678901234567890123456789"})
    EXPECT_FALSE(frame::valid_module_key(bad)) << bad;
}

TEST(CommandLine, DocumentAndEmbedding) {
  // The path ends at the first space, so a line that starts with spaces has none. The switch is
  // taken with a dash or a slash and in either case, and a path may follow it. Bytes above 127 are
  // part of the path.
  struct Case { const char* line; const char* path; bool embedding; } cases[] = {
      {"C:\\DATA\\A.DBD", "C:\\DATA\\A.DBD", false},
      {"-EMBEDDING", "", true},
      {"/embedding C:\\X.CHT", "C:\\X.CHT", true},
      {"  C:\\A.DBD", "", false},
      {"A.DBD more", "A.DBD", false},
      {"\xE9t\xE9 b", "\xE9t\xE9", false},
  };
  for (const auto& c : cases) {
    frame::CommandLine cl = frame::parse_command_line(c.line);
    EXPECT_EQ(cl.document_path, c.path) << c.line;
    EXPECT_EQ(cl.embedding, c.embedding) << c.line;
  }
  // A path that is too long is dropped whole; a shortened one could name another file.
  EXPECT_EQ(frame::parse_command_line(std::string(100, 'A').c_str()).document_path, "");
}

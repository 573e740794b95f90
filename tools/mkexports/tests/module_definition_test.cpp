/*
 * Checks the parser on one full definition and on a set of bad ones, and the source writer on an
 * empty definition. The tests go through the two public functions alone. Error texts are compared
 * whole, so a change of wording in the parser needs the same change here.
 */
#include "module_definition.h"

#include <gtest/gtest.h>

namespace mkexports {
namespace {

TEST(ModuleDefinition, ReadsStatementsAndExports) {
  // The text covers CRLF line ends, a ';' inside quotes that starts no comment, an entry on the
  // EXPORTS line itself, and ordinals written both as "@1" and "@ 7".
  const char* text =
      "; the utility library\r\n"
      "LIBRARY     kvutil\r\n"
      "DESCRIPTION 'Utility; shared by all'\r\n"
      "EXETYPE     WINDOWS\r\n"
      "CODE        PRELOAD MOVEABLE DISCARDABLE\r\n"
      "DATA        PRELOAD MOVEABLE SINGLE\r\n"
      "HEAPSIZE    1024\r\n"
      "STACKSIZE   8192\r\n"
      "EXPORTS     WEP @1 RESIDENTNAME\r\n"
      "            _sendApp    @2   ; module entry\r\n"
      "            Hidden      @ 7 NONAME\r\n"
      "            gTable      @3 DATA\r\n"
      "            LIBMAIN\r\n";
  ParseResult r = parse_module_definition(text, "kvutil.def");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.definition.name, "KVUTIL");
  struct Row {
    const char* name;
    uint16_t ordinal;
    bool no_name, data;
  };
  // The rows follow the order of the text, as the parser keeps it. LIBMAIN has no ordinal and so
  // expects 0.
  const Row expected[] = {
      {"WEP", 1, false, false}, {"_sendApp", 2, false, false}, {"Hidden", 7, true, false},
      {"gTable", 3, false, true}, {"LIBMAIN", 0, false, false},
  };
  // ASSERT ends the test here on a different count, so the loop can't index past the exports.
  ASSERT_EQ(r.definition.exports.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Export& e = r.definition.exports[i];
    EXPECT_EQ(e.name, expected[i].name);
    EXPECT_EQ(e.ordinal, expected[i].ordinal) << e.name;
    EXPECT_EQ(e.no_name, expected[i].no_name) << e.name;
    EXPECT_EQ(e.data, expected[i].data) << e.name;
  }
}

TEST(ModuleDefinition, BadLinesNameFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"LIBRARY A\nIMPORTS foo\n", "a.def:2: unknown statement \"IMPORTS\""},
      {"LIBRARY\n", "a.def:1: LIBRARY needs a module name"},
      {"EXPORTS\n  F @0\n", "a.def:2: export F: the ordinal must be a number from 1 to 65535"},
      {"EXPORTS\n  F @65536\n", "a.def:2: export F: the ordinal must be a number from 1 to 65535"},
      {"EXPORTS\n  F @\n", "a.def:2: export F: the ordinal must be a number from 1 to 65535"},
      {"EXPORTS\n  F @1 @2\n", "a.def:2: export F: the ordinal must be a number from 1 to 65535"},
      {"EXPORTS\n\n  F @1 PRIVATE\n", "a.def:3: export F: unexpected \"PRIVATE\""},
      {"EXPORTS\n  F @1\n  f @2\n", "a.def:3: export f is listed twice"},
      {"EXPORTS\n  F @1\n  G @1\n", "a.def:3: export G: ordinal 1 is taken by F"},
      {"EXPORTS\n  G NONAME\n", "a.def:2: export G: NONAME needs an ordinal"},
      {"EXPORTS\n  1abc @1\n", "a.def:2: \"1abc\" is not a valid export name"},
      {"DESCRIPTION 'open\n", "a.def:1: unterminated quoted string"},
      {"HEAPSIZE 10\nF @1\n", "a.def:2: unknown statement \"F\""},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_module_definition(c.text, "a.def").error, c.error) << c.text;
}

// The filler row must be there while the registered count stays 0.
TEST(ModuleDefinition, EmptyExportListStillGivesATable) {
  std::string src = export_table_source(ModuleDefinition{}, "EMPTY", "empty.def");
  EXPECT_NE(src.find("{nullptr, 0, nullptr},"), std::string::npos) << src;
  EXPECT_NE(src.find("W16ExportRegistrar registrar(\"EMPTY\", kExports, 0);"), std::string::npos) << src;
}

}  // namespace
}  // namespace mkexports

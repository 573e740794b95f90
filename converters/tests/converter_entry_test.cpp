// _CONVERT of the three converters: names, extensions, and the messages a converter does
// not take.
#include "import_helper.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ConverterEntry, NamesExtensionsAndOtherMessages) {
  struct Case {
    const char* library;
    const char* name;
    const char* extension;  // null: the buffer gets nothing
  };
  const Case cases[] = {
      {"KVRTF", "RTF (Rich Text Format)", "rtf"},
      {"KVRVK", "Corrabel Format", nullptr},
      {"KVRTY", "QZB:Tessaly 3.x", "DOC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    kvhost::Converter converter;
    std::string error;
    ASSERT_TRUE(kvhost::load_converter(c.library, converter, &error)) << error;
    char buffer[64] = "untouched";
    EXPECT_EQ(converter.convert(0, CV_GETNAME, sizeof buffer, buffer, nullptr), 0);
    EXPECT_STREQ(buffer, c.name);
    std::strcpy(buffer, "untouched");
    EXPECT_EQ(converter.convert(0, CV_GETEXTENSION, sizeof buffer, buffer, nullptr), 0);
    EXPECT_STREQ(buffer, c.extension ? c.extension : "untouched");
    // A name cut to the buffer.
    char small[4] = "xyz";
    converter.convert(0, CV_GETNAME, sizeof small, small, nullptr);
    EXPECT_EQ(std::strlen(small), 3u);
    EXPECT_EQ(converter.convert(0, 1028, 0, nullptr, nullptr), 0);
    if (std::strcmp(c.library, "KVRTF") != 0) {
      EXPECT_EQ(converter.convert(0, CV_EXPORT, 5, nullptr, nullptr), 0);
    }
    kvhost::free_converter(converter);
  }
}

}  // namespace

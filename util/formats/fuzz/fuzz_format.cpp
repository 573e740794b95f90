// Fuzz target: number and date formats of any text applied to any value, format
// templates expanded, and FORMATS.DAT records read. Nothing reads or writes outside its
// buffers, and no value is converted out of its range.
//
// The input: the format text, the template text, FORMATS.DAT's bytes, then 8 bytes of the
// value and a byte of width (see w16::fuzz::split_input).
#include "formats/builtin_formats.h"
#include "formats/format_engine.h"
#include "formats/format_file.h"

#include "fuzz_home.h"

#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  w16::fuzz::start_home();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parts = w16::fuzz::split_input({data, size}, 4);
  double value = 0;
  int width = 0;
  if (parts[3].size() >= 8) std::memcpy(&value, parts[3].data(), 8);
  if (parts[3].size() >= 9) width = parts[3][8] % 40;
  std::string_view format(reinterpret_cast<const char*>(parts[0].data()), parts[0].size());
  kvutil::FormatRequest r;
  r.format = format.substr(0, 255);
  r.number = value;
  r.text = "text";
  r.width_in_characters = width;
  for (bool general : {false, true}) {
    r.general = general;
    kvutil::format_value(r);
  }
  char expanded[512];
  std::string_view tmpl(reinterpret_cast<const char*>(parts[1].data()), parts[1].size());
  kvutil::expand_format_template(tmpl.substr(0, 255), expanded, sizeof expanded);
  for (const kvutil::UserFormat& f : kvutil::read_format_records(parts[2])) {
    r.format = std::string_view(f.text).substr(0, 255);
    kvutil::format_value(r);
  }
  return 0;
}

// The user format file FORMATS.DAT in the program directory.
#pragma once

#include "core/library_internal.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kvutil {

struct UserFormat {
  uint8_t lead[4];  // kept as read; nothing in the suite gives them a meaning
  std::string text;
};

// Records follow each other to the end of the file: 4 bytes, a u16 length n, n bytes of
// text. A record whose length cannot be read ends the file after its 4 bytes, and one
// whose text is cut short by the end of the file is dropped.
KVUTIL_INTERNAL std::vector<UserFormat> read_format_records(std::span<const uint8_t> bytes);

// Opens FORMATS.DAT, creating it when it does not exist, and reads its records; shows
// the warning once when it can be neither opened nor created.
void open_format_file();
void free_format_file();
KVUTIL_INTERNAL const std::vector<UserFormat>& user_formats();

}  // namespace kvutil

/*
 * Reads the user formats in FORMATS.DAT into a list held for the whole library, which
 * user_formats() hands out by reference. Opening starts from an empty list, tries the existing
 * file, creates one if there is none, and parses the bytes only after the file is closed. A file
 * that cannot be opened or created leads to a warning and an empty list.
 */
#include "formats/format_file.h"

#include "core/library_state.h"
#include "core/library_strings.h"
#include "core/library_text.h"
#include "core/message_box.h"

#include <w16/byte_io.h>
#include <w16/windows.h>

#include <cstring>

namespace kvutil {

namespace {

constexpr char kFormatFileName[] = "FORMATS.DAT";
std::vector<UserFormat> g_user_formats;

std::vector<uint8_t> read_whole(HFILE file) {
  std::vector<uint8_t> bytes;
  uint8_t block[4096];
  for (;;) {
    UINT got = _lread(file, block, sizeof block);
    if (got == static_cast<UINT>(HFILE_ERROR) || got == 0) break;
    bytes.insert(bytes.end(), block, block + got);
  }
  return bytes;
}

}  // namespace

std::vector<UserFormat> read_format_records(std::span<const uint8_t> bytes) {
  std::vector<UserFormat> records;
  // Each record: its lead bytes, a 16-bit length, then that many bytes of text. A record
  // cut short by the end of the file ends the list.
  w16::ByteReader in(bytes);
  while (in.left() > 0) {
    UserFormat record{};
    in.copy(record.lead, sizeof record.lead);
    uint16_t length = in.u16();
    std::string_view text = in.text(length);
    // One test covers the three reads above, so a record cut short in any of its parts is not
    // added.
    if (!in.ok) break;
    // Copied out of the view, because the bytes under it belong to the caller and open_format_file
    // drops its buffer on return.
    record.text.assign(text.begin(), text.end());
    records.push_back(std::move(record));
  }
  return records;
}

void open_format_file() {
  g_user_formats.clear();
  char path[kProgramDirectoryMax + sizeof kFormatFileName];
  std::strcpy(path, g_library.program_directory);
  std::strcat(path, kFormatFileName);
  OFSTRUCT of{};
  // OF_EXIST only tests for the file and leaves no handle open, so it is opened again below.
  HFILE file = OpenFile(path, &of, OF_EXIST);
  if (file == HFILE_ERROR) {
    file = OpenFile(path, &of, OF_CREATE | OF_READWRITE | OF_SHARE_DENY_WRITE);
  } else {
    file = OpenFile(path, &of, OF_READ | OF_SHARE_DENY_WRITE);
  }
  if (file == HFILE_ERROR) {
    char text[80];
    char title[32];
    load_library_string(IDS_FORMAT_FILE_FAILED, text, sizeof text);
    load_library_string(IDS_WARNING, title, sizeof title);
    show_message_box(0, text, title, MB_TASKMODAL | MB_ICONEXCLAMATION);
    return;
  }
  std::vector<uint8_t> bytes = read_whole(file);
  _lclose(file);
  g_user_formats = read_format_records(bytes);
}

void free_format_file() { g_user_formats.clear(); }

const std::vector<UserFormat>& user_formats() { return g_user_formats; }

}  // namespace kvutil

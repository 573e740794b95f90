/*
 * Loads the user's own formats from FORMATS.DAT in the program directory into one list shared
 * through user_formats(). open_format_file empties that list, opens or creates the file, reads it
 * whole and closes it before read_format_records parses the bytes through a bounds-checked cursor.
 * When the file can be neither opened nor created, a warning is shown and the list stays empty.
 * The list lasts until the next open or free_format_file.
 */
#include "format_file.h"

#include "library_state.h"
#include "library_strings.h"
#include "library_text.h"
#include "message_box.h"

#include <w16/windows.h>

#include <cstring>

namespace kvutil {

namespace {

constexpr char kFormatFileName[] = "FORMATS.DAT";
std::vector<UserFormat> g_user_formats;

struct ByteReader {
  std::span<const uint8_t> bytes;
  size_t at = 0;
  bool ok = true;
  bool take(void* out, size_t n) {
    // A failed read makes the later ones fail too. The subtraction cannot wrap, because at moves
    // on only after this check and so stays within the size.
    if (!ok || bytes.size() - at < n) return ok = false;
    std::memcpy(out, bytes.data() + at, n);
    at += n;
    return true;
  }
  uint16_t u16() {
    uint8_t b[2] = {};
    if (!take(b, 2)) return 0;
    // Low byte first: the bytes 05 01 give 0x0105, which is 261.
    return static_cast<uint16_t>(b[0] | b[1] << 8);
  }
  bool at_end() const { return at >= bytes.size(); }
};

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
  ByteReader in{bytes};
  while (!in.at_end()) {
    UserFormat record{};
    if (!in.take(record.lead, sizeof record.lead)) break;
    uint16_t length = in.u16();
    // A failed u16 returns 0, which is also a valid length, so only ok tells the two apart.
    if (!in.ok) break;
    record.text.resize(length);
    if (!in.take(record.text.data(), length)) break;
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

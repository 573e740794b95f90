/*
 * Converts the dial list between memory and the bytes of DIAL.DIR, and loads and saves that file.
 * Loading reads the whole file into memory before parsing it, and falls back to a default list
 * when the parser finds no count. Saving builds all the bytes first and then replaces the file in
 * one step. The reader and the writer must keep the same field order, as the format carries no
 * tags.
 */
#include "dial_list.h"

#include <w16/byte_io.h>
#include <w16/windows.h>

#include <whole_file_save.h>

#include <algorithm>
#include <string_view>

namespace kvterm {

namespace {

constexpr char kDialFileName[] = "DIAL.DIR";

// The name is appended directly, so the directory must bring its own trailing backslash; null or
// empty gives the bare file name.
std::string dial_path(const char* data_directory) {
  return std::string(data_directory ? data_directory : "") + kDialFileName;
}

// A read error ends the loop like the end of the file, and the bytes read so far are returned.
std::vector<uint8_t> read_file(HFILE file) {
  std::vector<uint8_t> bytes;
  uint8_t block[4096];
  for (;;) {
    UINT got = _lread(file, block, sizeof block);
    if (got == UINT(HFILE_ERROR) || got == 0) break;
    bytes.insert(bytes.end(), block, block + got);
  }
  return bytes;
}

}  // namespace

bool readDialList(std::span<const uint8_t> bytes, std::vector<DialEntry>& entries) {
  entries.clear();
  w16::ByteReader in(bytes);
  int16_t count = in.i16();
  if (!in.ok) return false;
  // An out-of-range count such as -1 or 500 becomes 30; the end of the data then stops the loop.
  int wanted = count < 0 || count > kMaxDialEntries ? kMaxDialEntries : count;
  for (int i = 0; i < wanted; ++i) {
    DialEntry e;
    e.rate = in.u16();
    e.parity = in.u16();
    e.data_bits = in.u16();
    e.stop_bits = in.u16();
    for (std::string* text : {&e.name, &e.phone, &e.user_id, &e.script}) {
      std::string_view t = in.text(in.u16());
      text->assign(t.begin(), t.end());
    }
    // Checked once after all fields, so a half-read entry is never added.
    if (!in.ok) break;
    entries.push_back(std::move(e));
  }
  return true;
}

std::vector<uint8_t> writeDialList(const std::vector<DialEntry>& entries) {
  w16::ByteWriter out;
  size_t count = std::min<size_t>(entries.size(), kMaxDialEntries);
  out.i16(int16_t(count));
  for (size_t i = 0; i < count; ++i) {
    const DialEntry& e = entries[i];
    out.u16(e.rate);
    out.u16(e.parity);
    out.u16(e.data_bits);
    out.u16(e.stop_bits);
    for (const std::string* text : {&e.name, &e.phone, &e.user_id, &e.script}) {
      // The length field has 16 bits; a longer text is cut to match it.
      size_t n = std::min<size_t>(text->size(), 0xFFFF);
      out.u16(uint16_t(n));
      out.raw(text->data(), n);
    }
  }
  return out.bytes;
}

std::vector<DialEntry> defaultDialList(uint16_t rate, const char* new_entry_name) {
  DialEntry e;
  e.rate = rate;
  e.parity = 0;
  e.data_bits = 8;
  e.stop_bits = 1;
  e.name = new_entry_name ? new_entry_name : "";
  e.phone = "555-1212";
  e.user_id = " ";
  e.script = " ";
  return {e};
}

bool loadDialList(const char* data_directory, uint16_t rate, const char* new_entry_name,
                  std::vector<DialEntry>& entries) {
  std::string path = dial_path(data_directory);
  OFSTRUCT of{};
  HFILE file = OpenFile(path.c_str(), &of, OF_READ);
  if (file == HFILE_ERROR) {
    file = OpenFile(path.c_str(), &of, OF_CREATE | OF_WRITE);
    if (file == HFILE_ERROR) {
      entries.clear();
      return false;
    }
    // The file stays empty until a save, so another load before then finds no count and gives the
    // default list again.
    _lclose(file);
    entries = defaultDialList(rate, new_entry_name);
    return true;
  }
  std::vector<uint8_t> bytes = read_file(file);
  _lclose(file);
  if (!readDialList(bytes, entries)) entries = defaultDialList(rate, new_entry_name);
  return true;
}

int saveDialList(const char* data_directory, const std::vector<DialEntry>& entries) {
  std::vector<uint8_t> bytes = writeDialList(entries);
  WholeFileSave save(dial_path(data_directory).c_str());
  if (!save.open()) return 0;
  // _lwrite takes at most 64K less one at a time.
  for (size_t at = 0; at < bytes.size();) {
    // 70000 bytes go out as 32768, 32768 and 4464. A short write returns before commit, which
    // keeps the old file.
    UINT n = UINT(std::min<size_t>(bytes.size() - at, 0x8000));
    if (_lwrite(save.file(), bytes.data() + at, n) != n) return 0;
    at += n;
  }
  return save.commit() ? 1 : 0;
}

}  // namespace kvterm

/*
 * Lists the shared libraries that a 64-bit little-endian ELF file names as needed, without loading
 * it. The program headers give the loadable segments and the dynamic section; that section gives
 * name offsets and the address of the string table, which the segments turn into a file position.
 * A file that cannot be read or does not fit this layout gives an empty list, the same result as a
 * file that needs nothing.
 */
#include "elf_needed.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <optional>

namespace w16 {
namespace {

// Layout read here (64-bit, little-endian; offsets in bytes):
//   file header   e_ident[0..3] = 7F 'E' 'L' 'F', [4] class 2, [5] data 1;
//                 e_phoff u64 @32, e_phentsize u16 @54, e_phnum u16 @56
//   program header p_type u32 @0, p_offset u64 @8, p_vaddr u64 @16, p_filesz u64 @32
//   dynamic entry  d_tag i64 @0, d_val u64 @8 (16 bytes; DT_NULL ends the array)
constexpr uint32_t kLoad = 1, kDynamic = 2;
constexpr uint64_t kDtNull = 0, kDtNeeded = 1, kDtStrtab = 5;
// Limits on what the file's own numbers can make the reader allocate.
constexpr size_t kMaxProgramHeaders = 256, kMaxDynamicBytes = 1 << 20, kMaxName = 4096;

class File {
 public:
  explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // True only if all the bytes were there. After a short read, out still holds what was read,
  // which the name lookup relies on.
  bool read(uint64_t offset, size_t size, std::string& out) const {
    out.assign(size, '\0');
    if (fd_ < 0 || offset > uint64_t(INT64_MAX)) return false;
    ssize_t n = ::pread(fd_, out.data(), size, off_t(offset));
    if (n < 0) return false;
    out.resize(size_t(n));
    return out.size() == size;
  }

 private:
  int fd_;
};

uint64_t field(const std::string& bytes, size_t at, size_t width) {
  uint64_t v = 0;
  for (size_t i = 0; i < width; ++i) v |= uint64_t(uint8_t(bytes[at + i])) << (8 * i);
  return v;
}

struct Segment {
  uint64_t offset, vaddr, filesz;
};

// Maps a memory address to its place in the file. With a segment at offset 0x1000 and address
// 0x401000, address 0x401050 gives 0x1050. Addresses beyond the bytes stored in the file have no
// offset.
std::optional<uint64_t> file_offset(const std::vector<Segment>& loads, uint64_t vaddr) {
  for (const Segment& s : loads)
    if (vaddr >= s.vaddr && vaddr - s.vaddr < s.filesz) return s.offset + (vaddr - s.vaddr);
  return std::nullopt;
}

}  // namespace

std::vector<std::string> elf_needed(const std::string& path) {
  File file(path);
  std::string header;
  if (!file.read(0, 64, header) || header.compare(0, 4, "\x7f" "ELF") != 0 || header[4] != 2 ||
      header[5] != 1)
    return {};
  uint64_t phoff = field(header, 32, 8);
  size_t phentsize = field(header, 54, 2), phnum = field(header, 56, 2);
  // The fields read below end at byte 40 of an entry; a smaller entry size would read past the
  // table.
  if (phentsize < 40 || phnum > kMaxProgramHeaders) return {};
  std::string table;
  if (!file.read(phoff, phentsize * phnum, table)) return {};

  std::vector<Segment> loads;
  std::optional<Segment> dynamic;
  for (size_t i = 0; i < phnum; ++i) {
    size_t at = i * phentsize;
    Segment s{field(table, at + 8, 8), field(table, at + 16, 8), field(table, at + 32, 8)};
    uint32_t type = uint32_t(field(table, at, 4));
    if (type == kLoad) loads.push_back(s);
    if (type == kDynamic) dynamic = s;
  }
  if (!dynamic || dynamic->filesz > kMaxDynamicBytes) return {};
  std::string dyn;
  // Rounds down to whole 16-byte entries.
  if (!file.read(dynamic->offset, size_t(dynamic->filesz / 16 * 16), dyn)) return {};

  std::vector<uint64_t> needed;
  // The string table entry may follow the names that need it, so offsets are collected first and
  // resolved after the loop.
  std::optional<uint64_t> strtab;
  for (size_t at = 0; at + 16 <= dyn.size(); at += 16) {
    uint64_t tag = field(dyn, at, 8), value = field(dyn, at + 8, 8);
    if (tag == kDtNull) break;
    if (tag == kDtNeeded) needed.push_back(value);
    if (tag == kDtStrtab) strtab = value;
  }
  if (!strtab) return {};
  std::optional<uint64_t> strings = file_offset(loads, *strtab);
  if (!strings) return {};

  std::vector<std::string> names;
  for (uint64_t offset : needed) {
    std::string name;
    // Keeps the sum below from wrapping round to an unrelated place in the file.
    if (offset > UINT64_MAX - *strings) return {};
    file.read(*strings + offset, kMaxName, name);  // a short read near the end is fine
    size_t end = name.find('\0');
    // A name without a terminator within 4096 bytes or before the end of the file discards the
    // whole list.
    if (end == std::string::npos) return {};
    names.push_back(name.substr(0, end));
  }
  return names;
}

}  // namespace w16

#include "master_dat.h"

#include <document_header.h>
#include <w16/byte_io.h>
#include <w16/windows.h>

#include <array>
#include <cstring>

#include "frame_state.h"

namespace frame {
namespace {

struct File {
  HFILE h = HFILE_ERROR;
  explicit File(const std::string& path) : h(_lopen(path.c_str(), OF_READ)) {}
  ~File() {
    if (h != HFILE_ERROR) _lclose(h);
  }
  bool ok() const { return h != HFILE_ERROR; }
  // Reads up to n bytes; the count read (0 on an error).
  size_t read(void* out, size_t n) {
    UINT got = _lread(h, out, static_cast<UINT>(n));
    return got == static_cast<UINT>(HFILE_ERROR) ? 0 : got;
  }
};

// The type name field of a header held in `bytes`: at most 32 bytes, the rest zero.
std::array<char, kv::kHeaderTypeNameBytes + 1> type_name_of(const uint8_t* bytes, size_t size) {
  std::array<char, kv::kHeaderTypeNameBytes + 1> name{};
  if (size > 6) std::memcpy(name.data(), bytes + 6, std::min(size - 6, kv::kHeaderTypeNameBytes));
  return name;
}

}  // namespace

int document_module(const std::string& master_path, const std::string& document_path) {
  File doc(document_path);
  File master(master_path);
  if (!doc.ok() || !master.ok()) return -1;
  uint8_t count_bytes[2];
  if (master.read(count_bytes, 2) != 2) return -1;
  unsigned count = w16::ByteReader(count_bytes).u16();
  std::array<uint8_t, kv::kHeaderBytes> header{};
  size_t got = doc.read(header.data(), header.size());
  auto wanted = type_name_of(header.data(), got);
  for (unsigned i = 0; i < count; ++i) {
    std::array<uint8_t, kv::kHeaderBytes> sample{};
    // A count beyond the file's records ends at the last whole record.
    if (master.read(sample.data(), sample.size()) != sample.size()) break;
    auto name = type_name_of(sample.data(), sample.size());
    if (std::strcmp(name.data(), wanted.data()) == 0) return static_cast<int>(i);
  }
  return -1;
}

int document_module(const std::string& document_path) {
  FrameState& f = state();
  int i = document_module(f.program_directory + "master.dat", document_path);
  return f.modules.valid(i) ? i : -1;
}

}  // namespace frame

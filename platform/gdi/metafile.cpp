// The metafile calls: metafile DCs, closed metafiles in memory and on disk, their bits, and
// playing them back.
#include "gdi/metafile.h"

#include "kernel/dos_path.h"
#include "kernel/host_file_save.h"

#include <w16/byte_io.h>
#include <w16/kernel_memory.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace w16::gdi {

void register_recorder(MetaRecorder* r);
void unregister_recorder(MetaRecorder* r);
bool play_record(HDC dc, HGDIOBJ* table, UINT n, const uint8_t* rec, size_t bytes);

namespace {

// A metafile: an 18-byte header
//   u16 type (1 memory, 2 disk), u16 header size in words (9), u16 version,
//   u32 size in words, u16 object count, u32 largest record in words, u16 unused,
// then the records, each u32 size in words (6 bytes at least), u16 function, its
// parameters; a record of function 0 ends the file.
constexpr size_t kHeaderSize = 18;
constexpr size_t kHeaderWords = kHeaderSize / 2;
constexpr size_t kSizeAt = 6;
constexpr size_t kObjectsAt = 10;
constexpr size_t kRecordHead = 6;

uint16_t object_count(const std::vector<uint8_t>& bytes) { return ByteReader(bytes, kObjectsAt).u16(); }

std::optional<std::string> host_path(LPCSTR dos) {
  if (!dos || !*dos) return std::nullopt;
  return w16::dos::to_host(dos);
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  return w16::dos::save_whole_host_file(path, bytes);
}

HMETAFILE new_metafile(std::vector<uint8_t> bytes) {
  return add_object(Kind::Metafile, MetaBits{std::move(bytes)});
}

const std::vector<uint8_t>* bits_of(HMETAFILE mf) {
  const MetaBits* m = get<MetaBits>(mf);
  return m ? &m->bytes : nullptr;
}

// Walks the records of a checked metafile; `each` answers false to stop.
template <typename Fn>
bool walk(const std::vector<uint8_t>& bytes, Fn each) {
  ByteReader r(bytes, 2);
  r.seek(size_t(r.u16()) * 2);
  while (r.ok && r.left() >= kRecordHead) {
    size_t at = r.at;
    size_t size = size_t(r.u32()) * 2;
    uint16_t fn = r.u16();
    if (fn == 0) return true;
    if (!each(bytes.data() + at, size)) return false;
    r.seek(at + size);
  }
  return true;
}

}  // namespace

bool meta_valid(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < kHeaderSize) return false;
  ByteReader r(bytes);
  uint16_t type = r.u16(), header = r.u16();
  if ((type != 1 && type != 2) || header != kHeaderWords) return false;
  r.seek(kHeaderSize);
  while (true) {
    size_t at = r.at;
    uint32_t words = r.u32();
    uint16_t fn = r.u16();
    if (!r.ok) return false;
    if (words < kRecordHead / 2 || words > (bytes.size() - at) / 2) return false;
    if (fn == 0) return true;
    r.seek(at + size_t(words) * 2);
  }
}

}  // namespace w16::gdi

using namespace w16::gdi;

HDC CreateMetaFile(LPCSTR file_name) {
  auto rec = std::shared_ptr<MetaRecorder>(new MetaRecorder, [](MetaRecorder* r) {
    unregister_recorder(r);
    delete r;
  });
  if (file_name && *file_name) {
    auto path = host_path(file_name);
    if (!path) return 0;
    rec->host_path = *path;
    std::ofstream probe(*path, std::ios::binary | std::ios::app);
    if (!probe) return 0;
  }
  register_recorder(rec.get());
  auto d = std::make_unique<Dc>();
  d->kind = DcKind::Metafile;
  d->meta = std::move(rec);
  return adopt_dc(std::move(d));
}

HMETAFILE CloseMetaFile(HDC dc) {
  Dc* d = get_dc(dc);
  if (!d || d->kind != DcKind::Metafile) return 0;
  std::vector<uint8_t> bytes = meta_finish(*d->meta);
  std::string path = d->meta->host_path;
  DeleteDC(dc);
  if (!path.empty() && !write_file(path, bytes)) return 0;
  return new_metafile(std::move(bytes));
}

BOOL DeleteMetaFile(HMETAFILE mf) {
  if (!bits_of(mf)) return FALSE;
  remove_object(mf);
  return TRUE;
}

HMETAFILE GetMetaFile(LPCSTR file_name) {
  auto path = host_path(file_name);
  if (!path) return 0;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return 0;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!meta_valid(bytes)) return 0;
  return new_metafile(std::move(bytes));
}

HMETAFILE CopyMetaFile(HMETAFILE mf, LPCSTR file_name) {
  const std::vector<uint8_t>* src = bits_of(mf);
  if (!src) return 0;
  std::vector<uint8_t> bytes = *src;
  bool disk = file_name && *file_name;
  bytes[0] = disk ? 2 : 1;
  bytes[1] = 0;
  if (disk) {
    auto path = host_path(file_name);
    if (!path || !write_file(*path, bytes)) return 0;
  }
  return new_metafile(std::move(bytes));
}

HGLOBAL GetMetaFileBits(HMETAFILE mf) {
  const std::vector<uint8_t>* src = bits_of(mf);
  if (!src) return 0;
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, DWORD(src->size()));
  if (!mem) return 0;
  if (void* p = GlobalLock(mem)) {
    std::memcpy(p, src->data(), src->size());
    GlobalUnlock(mem);
  }
  // The handle is the bits now: the metafile handle is no longer valid.
  remove_object(mf);
  return mem;
}

HMETAFILE SetMetaFileBits(HGLOBAL mem) {
  DWORD size = GlobalSize(mem);
  const auto* p = static_cast<const uint8_t*>(GlobalLock(mem));
  if (!p || size == 0) return 0;
  std::vector<uint8_t> bytes(p, p + size);
  GlobalUnlock(mem);
  // A block may be larger than the metafile it holds: the header's size counts.
  if (bytes.size() >= kHeaderSize) {
    size_t words = w16::ByteReader(bytes, kSizeAt).u32();
    if (words * 2 <= bytes.size() && words * 2 >= kHeaderSize) bytes.resize(words * 2);
  }
  if (!meta_valid(bytes)) return 0;
  GlobalFree(mem);
  return new_metafile(std::move(bytes));
}

BOOL EnumMetaFile(HDC dc, HMETAFILE mf, MFENUMPROC proc, LPARAM data) {
  const std::vector<uint8_t>* src = bits_of(mf);
  if (!src || !proc || !get_dc(dc)) return FALSE;
  std::vector<uint8_t> bytes = *src;  // the procedure may delete the metafile
  int objects = object_count(bytes);
  std::vector<HGDIOBJ> table(size_t(std::max(objects, 1)), 0);
  std::vector<uint32_t> aligned;  // records are word aligned in the bits; METARECORD wants more
  bool all = walk(bytes, [&](const uint8_t* rec, size_t size) {
    aligned.assign((size + 3) / 4 + 1, 0);
    std::memcpy(aligned.data(), rec, size);
    return proc(dc, reinterpret_cast<HANDLETABLE*>(table.data()), reinterpret_cast<METARECORD*>(aligned.data()),
                objects, data) != 0;
  });
  for (HGDIOBJ h : table)
    if (h) DeleteObject(h);
  return all;
}

void PlayMetaFileRecord(HDC dc, HANDLETABLE* table, METARECORD* record, UINT objects) {
  if (!get_dc(dc) || !record) return;
  DWORD words;
  std::memcpy(&words, record, sizeof words);
  if (words < 3 || words > 0x7FFFFFFF) return;
  play_record(dc, table ? table->objectHandle : nullptr, table ? objects : 0,
              reinterpret_cast<const uint8_t*>(record), size_t(words) * 2);
}

BOOL PlayMetaFile(HDC dc, HMETAFILE mf) {
  const std::vector<uint8_t>* src = bits_of(mf);
  if (!src || !get_dc(dc)) return FALSE;
  int objects = object_count(*src);
  std::vector<HGDIOBJ> table(size_t(objects), 0);
  int saved = SaveDC(dc);
  walk(*src, [&](const uint8_t* rec, size_t size) {
    play_record(dc, table.data(), UINT(objects), rec, size);
    return true;
  });
  RestoreDC(dc, saved);
  for (HGDIOBJ h : table)
    if (h) DeleteObject(h);
  return TRUE;
}

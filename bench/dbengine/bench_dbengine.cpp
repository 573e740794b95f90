// The engine against peers doing the same work, side by side in one run, at 10,000,
// 100,000 and 1,000,000 records or keys:
// - appends, a full forward scan and 10,000 random reads of a table of 10 fields,
//   against shapelib's DBF routines on the same records;
// - building an index of random 8- and 30-byte keys, against std::sort of the same keys
//   plus writing as many 512-byte pages as the index holds, one write each;
// - 10,000 lookups, against a plain B-tree reader of the same file that keeps the root
//   in memory and reads every other page with pread (the engine's figure carries the
//   page reads per lookup and the tree's depth);
// - removing 1,000 records near the start of a table and flushing, against one pass
//   over the file that leaves the same records.
#include <kvdbw.h>

#include "ndx_page_cache.h"

#include "../common/paired_timing.h"

#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Times the engine's table and index calls beside shapelib, a sort with page writes, a small page
// reader and a one-pass file rewrite. Fixed random seeds give both sides the same records, keys
// and picks. Tables and indexes are built on first use, kept in folder() for later benchmarks and
// removed at the end of main. The table benchmarks run the two sides as separate benchmarks, while
// index builds and lookups alternate them through PairedTiming. Engine handles belong to the slot
// table they were opened with, g_tables or g_indexes, and must be passed back with it.
constexpr int kRandomReads = 10000;
constexpr int kLookups = 10000;
constexpr int kRemovals = 1000;
constexpr int kPool = 65536;  // distinct record images, cycled

struct BenchField { const char* name; char type; int width, decimals; };
constexpr BenchField kFields[10] = {
    {"FIRST", 'C', 20, 0}, {"LAST", 'C', 20, 0},  {"AMOUNT", 'N', 10, 2}, {"COUNT", 'N', 8, 0},
    {"BORN", 'D', 8, 0},   {"ACTIVE", 'L', 1, 0}, {"CITY", 'C', 30, 0},   {"RATE", 'N', 12, 4},
    {"CODE", 'C', 10, 0},  {"PHONE", 'C', 15, 0},
};
// The sum is 134 and follows the widths in kFields. The format string in images() lays out the
// same columns, so the three must change together.
constexpr int kImageLength = 20 + 20 + 10 + 8 + 8 + 1 + 30 + 12 + 10 + 15;
// One byte more than the image, for the deletion mark that stands ahead of the fields in a DBF
// record.
constexpr int kRecordLength = kImageLength + 1;
// A DBF header has 32 bytes for the file and 32 for each of the ten fields. With two closing bytes
// that makes 354, the offset of record 1.
constexpr int kHeaderLength = 32 * 11 + 2;

// The folder has an upper-case 8.3 name, which the layer finds on the host without
// listing the crowded temporary folder: the figures are the engine's, not those of
// long-name lookups.
std::string folder() {
  static std::string path = [] {
    // The remainder has at most five digits, so the name stays within eight characters: process
    // 1234567 gives KVB34567.
    std::string p = (std::filesystem::temp_directory_path() / ("KVB" + std::to_string(getpid() % 100000))).string();
    std::filesystem::create_directories(p);
    return p;
  }();
  return path;
}

std::string dos(const std::string& host) {
  std::string out = "Z:";
  for (char c : host) out += c == '/' ? '\\' : c;
  return out;
}

// Record images, made once: the same bytes for the engine and its peer.
const std::vector<std::string>& images() {
  static std::vector<std::string> all = [] {
    std::vector<std::string> out;
    out.reserve(kPool);
    std::mt19937 random(1);
    for (int i = 0; i < kPool; ++i) {
      char text[kImageLength + 1];
      // The order in which these arguments draw their random numbers is left to the compiler. The
      // two sides still agree, because both read the one stored vector.
      std::snprintf(text, sizeof text, "%-20.20s%-20.20s%10.2f%8d%04d%02d%02d%c%-30.30s%12.4f%-10.10s%-15.15s",
                    ("First" + std::to_string(random() % 5000)).c_str(), ("Last" + std::to_string(i)).c_str(),
                    (random() % 1000000) / 100.0, int(random() % 99999999), 1900 + int(random() % 120),
                    1 + int(random() % 12), 1 + int(random() % 28), random() % 2 ? 'T' : 'F',
                    ("City" + std::to_string(random() % 300)).c_str(), (random() % 100000) / 10000.0,
                    ("C" + std::to_string(random() % 100000)).c_str(), "555-0100");
      // The length is given so that the string holds the 134 field bytes without the terminating
      // zero.
      out.emplace_back(text, kImageLength);
    }
    return out;
  }();
  return all;
}
// Record 65,536 gets image 0 again, so large tables repeat their contents while memory stays
// bounded.
const std::string& image(int i) { return images()[size_t(i % kPool)]; }

std::vector<DBFIELDDEF> engine_fields() {
  std::vector<DBFIELDDEF> out;
  for (const auto& f : kFields) {
    // The braces zero the members that are not set below. strcpy relies on the names being short;
    // the longest in kFields has six letters.
    DBFIELDDEF d{};
    std::strcpy(d.name, f.name);
    d.type = f.type;
    d.width = uint8_t(f.width);
    d.decimals = uint8_t(f.decimals);
    out.push_back(d);
  }
  return out;
}

// Raw storage in which the engine keeps its open tables. A byte array promises no alignment of its
// own, hence the alignas.
alignas(8) uint8_t g_tables[DB_TABLE_SLOTTABLE_BYTES];
alignas(8) uint8_t g_indexes[DB_INDEX_SLOTTABLE_BYTES];

std::string engine_table_path(int records) { return folder() + "/e" + std::to_string(records) + ".dbf"; }
std::string shapelib_table_path(int records) { return folder() + "/s" + std::to_string(records) + ".dbf"; }

void write_engine_table(const std::string& path, int records) {
  auto fields = engine_fields();
  _DBCREAT(dos(path).c_str(), 10, fields.data());
  LPVOID h;
  if (_DBOPEN(dos(path).c_str(), &h, g_tables) != DB_OK) std::abort();
  std::string text;
  for (int i = 0; i < records; ++i) {
    // _DBPUTR takes a pointer to writable text, so it gets a copy and the shared images stay as
    // they are for the peer.
    text = image(i);
    // The engine numbers records from 1 and the images start at 0, so image 0 goes into record 1.
    if (_DBPUTR(h, DWORD(i + 1), text.data(), g_tables) != DB_OK) std::abort();
  }
  if (_DBCLOSE(h, g_tables) != DB_OK) std::abort();
}

void write_shapelib_table(const std::string& path, int records) {
  DBFHandle h = DBFCreate(path.c_str());
  for (const auto& f : kFields) {
    // Numeric fields split by their decimals: AMOUNT with 2 becomes FTDouble, COUNT with 0 becomes
    // FTInteger.
    DBFFieldType type = f.type == 'N' ? (f.decimals ? FTDouble : FTInteger)
                        : f.type == 'D' ? FTDate
                        : f.type == 'L' ? FTLogical
                                        : FTString;
    DBFAddField(h, f.name, type, f.width, f.decimals);
  }
  std::string tuple;
  for (int i = 0; i < records; ++i) {
    // The leading blank is the DBF mark of a record that is not deleted. DBFWriteTuple takes the
    // whole 135-byte record, mark included.
    tuple = " " + image(i);
    DBFWriteTuple(h, i, tuple.data());
  }
  DBFClose(h);
}

// The tables, written once per size.
const std::string& engine_table(int records) {
  // References into a std::map stay valid when other entries are added, so a returned path
  // survives the making of further sizes.
  static std::map<int, std::string> made;
  if (!made.count(records)) {
    write_engine_table(engine_table_path(records), records);
    made[records] = engine_table_path(records);
  }
  return made[records];
}
const std::string& shapelib_table(int records) {
  static std::map<int, std::string> made;
  if (!made.count(records)) {
    write_shapelib_table(shapelib_table_path(records), records);
    made[records] = shapelib_table_path(records);
  }
  return made[records];
}

void BM_Append_Engine(benchmark::State& state) {
  const int records = int(state.range(0));
  // Makes the images ahead of the loop. Otherwise the first iteration would be charged for them.
  images();
  for (auto _ : state) write_engine_table(folder() + "/append.dbf", records);
}

void BM_Append_Shapelib(benchmark::State& state) {
  const int records = int(state.range(0));
  images();
  for (auto _ : state) write_shapelib_table(folder() + "/appends.dbf", records);
}

void BM_Scan_Engine(benchmark::State& state) {
  const int records = int(state.range(0));
  const std::string path = engine_table(records);
  char text[kImageLength + 1];
  BYTE deleted;
  for (auto _ : state) {
    // Opening and closing are part of each timed scan, as they are in the shapelib scan.
    LPVOID h;
    _DBOPEN(dos(path).c_str(), &h, g_tables);
    for (DWORD n = 1; n <= DWORD(records); ++n) _DBGETR(h, n, text, &deleted, g_tables);
    benchmark::DoNotOptimize(text[0]);
    _DBCLOSE(h, g_tables);
  }
}

void BM_Scan_Shapelib(benchmark::State& state) {
  const int records = int(state.range(0));
  const std::string path = shapelib_table(records);
  for (auto _ : state) {
    DBFHandle h = DBFOpen(path.c_str(), "rb");
    const char* tuple = nullptr;
    for (int n = 0; n < records; ++n) tuple = DBFReadTuple(h, n);
    benchmark::DoNotOptimize(tuple);
    DBFClose(h);
  }
}

std::vector<int> random_records(int records) {
  // The seed is fixed, so both sides read the same records in the same order. The picks count from
  // 0, and the engine's loop adds 1.
  std::mt19937 random(2);
  std::vector<int> out;
  for (int i = 0; i < kRandomReads; ++i) out.push_back(int(random() % unsigned(records)));
  return out;
}

void BM_RandomReads_Engine(benchmark::State& state) {
  const int records = int(state.range(0));
  const std::string path = engine_table(records);
  auto picks = random_records(records);
  char text[kImageLength + 1];
  BYTE deleted;
  LPVOID h;
  // Unlike the scans, the random reads keep the table open across iterations, so neither opening
  // nor closing is timed.
  _DBOPEN(dos(path).c_str(), &h, g_tables);
  for (auto _ : state) {
    for (int n : picks) _DBGETR(h, DWORD(n + 1), text, &deleted, g_tables);
    benchmark::DoNotOptimize(text[0]);
  }
  _DBCLOSE(h, g_tables);
}

void BM_RandomReads_Shapelib(benchmark::State& state) {
  const int records = int(state.range(0));
  const std::string path = shapelib_table(records);
  auto picks = random_records(records);
  DBFHandle h = DBFOpen(path.c_str(), "rb");
  for (auto _ : state) {
    const char* tuple = nullptr;
    for (int n : picks) tuple = DBFReadTuple(h, n);
    benchmark::DoNotOptimize(tuple);
  }
  DBFClose(h);
}

// ---------------------------------------------------------------------------------------
// Indexes.

std::vector<std::string> index_keys(int count, int length) {
  // The same seed on each call lets BM_IndexLookups make the very keys that built_index() stored,
  // without keeping them.
  std::mt19937 random(3);
  std::vector<std::string> keys;
  keys.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", unsigned(random()));
    std::string key(text);
    // A 30-byte key is the eight hex digits followed by 22 times x, so a comparison is decided
    // within the first eight bytes. A length under 8 would cut digits off.
    key.resize(size_t(length), 'x');
    keys.push_back(key);
  }
  return keys;
}

std::string index_path(int count, int length) {
  // One million keys of 30 bytes give k30_100.ndx. Counts must be distinct multiples of 10,000, or
  // two sizes could share a file.
  return folder() + "/k" + std::to_string(length) + "_" + std::to_string(count / 10000) + ".ndx";
}

void build_index(const std::string& path, const std::vector<std::string>& keys, int length) {
  _DBICREAT(dos(path).c_str(), "KEY", WORD(length), 'C');
  LPVOID h;
  if (_DBIOPEN(dos(path).c_str(), &h, g_indexes) != DB_OK) std::abort();
  // Keys go in one by one in random order, and key i points to record i + 1.
  for (size_t i = 0; i < keys.size(); ++i)
    if (_DBAKEY(h, keys[i].data(), DWORD(i + 1), g_indexes) != DB_OK) std::abort();
  if (_DBICLOSE(h, g_indexes) != DB_OK) std::abort();
}

// The index of a size, built once.
const std::string& built_index(int count, int length) {
  static std::map<std::pair<int, int>, std::string> made;
  auto key = std::make_pair(count, length);
  if (!made.count(key)) {
    build_index(index_path(count, length), index_keys(count, length), length);
    made[key] = index_path(count, length);
  }
  return made[key];
}

// std::sort of the keys, then as many pages as the engine's index holds, one write each.
void sort_and_write(const std::vector<std::string>& keys, int length, size_t pages) {
  std::vector<uint8_t> page(512, 0);
  // A copy is sorted because the caller passes the same keys again in the next round, where they
  // must still be in random order.
  auto sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  int fd = open((folder() + "/sorted.ndx").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  for (size_t p = 0; p < pages; ++p) {
    // The remainder keeps the subscript in range should there be more pages than keys. The
    // contents form no usable index; the page count is what matters.
    std::memcpy(page.data() + 4, sorted[p % sorted.size()].data(), size_t(length));
    if (write(fd, page.data(), page.size()) != 512) std::abort();
  }
  close(fd);
  benchmark::DoNotOptimize(sorted.data());
}

void BM_IndexBuild(benchmark::State& state) {
  const int count = int(state.range(0)), length = int(state.range(1));
  auto keys = index_keys(count, length);
  // The size comes from an index built from the same keys ahead of the timed rounds. A file of
  // 5,120 bytes would give 10 pages.
  const size_t pages = size_t(std::filesystem::file_size(built_index(count, length)) / 512);
  kvbench::PairedTiming timing;
  for (auto _ : state)
    timing.round([&] { build_index(folder() + "/build.ndx", keys, length); },
                 [&] { sort_and_write(keys, length, pages); });
  timing.report(state, "sort_and_write");
  state.counters["pages"] = double(pages);
}

std::vector<size_t> lookup_picks(size_t keys) {
  std::mt19937 random(4);
  std::vector<size_t> picks;
  // Picks are positions in the key list, so each lookup is for a key that is in the index.
  for (int i = 0; i < kLookups; ++i) picks.push_back(random() % keys);
  return picks;
}

// The depth of an index's tree: pages from the root to a leaf.
int tree_depth(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  uint8_t page[512];
  // Page 0 is the file's header, and its first four bytes hold the number of the root page.
  pread(fd, page, 512, 0);
  uint32_t at;
  std::memcpy(&at, page, 4);
  int depth = 0;
  for (;;) {
    ++depth;
    pread(fd, page, 512, off_t(at) * 512);
    uint32_t child;
    // Bytes 4 to 7 hold the child of the page's first entry, and 0 there marks a leaf. Following
    // first children is enough because all leaves of a B-tree lie equally deep. A root that is
    // itself a leaf gives depth 1.
    std::memcpy(&child, page + 4, 4);
    if (child == 0) break;
    at = child;
  }
  close(fd);
  return depth;
}

// A plain reader of the same file: the root in memory, every other page read with pread,
// keys compared as bytes (the keys' order is the same by bytes and by the collation).
class PlainReader {
 public:
  // Takes the root's page number from the header along with the key length at byte 12 and the
  // entry size at byte 18. These two are read as single bytes, which holds for values up to 255.
  // The root is then loaded once and kept for all later finds.
  explicit PlainReader(const std::string& path) : fd_(open(path.c_str(), O_RDONLY)) {
    uint8_t header[512];
    pread(fd_, header, 512, 0);
    uint32_t root;
    std::memcpy(&root, header, 4);
    key_length_ = header[12];
    entry_ = header[18];
    root_.resize(512);
    pread(fd_, root_.data(), 512, off_t(root) * 512);
  }
  ~PlainReader() { close(fd_); }
  // Goes down from the root, picking on each page the first entry whose key is not below the
  // wanted one. A page starts with its entry count; entries follow from byte 4, each with a child
  // number, a record number and then the key. Equality is not tested at the leaf, so the key must
  // be one that the index holds.
  uint32_t find(const char* key) {
    const uint8_t* page = root_.data();
    for (;;) {
      uint32_t n;
      std::memcpy(&n, page, 4);
      uint32_t first_child;
      std::memcpy(&first_child, page + 4, 4);
      uint32_t lo = 0, hi = n;
      // Among the keys A, C, E a search for D first tries C and moves lo to 2, then tries E and
      // moves hi to 2, so it ends at E.
      while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (std::memcmp(page + 4 + mid * entry_ + 8, key, key_length_) < 0)
          lo = mid + 1;
        else
          hi = mid;
      }
      // On an inner page lo may equal n. The entry behind the last key then supplies the child
      // that holds the greater keys.
      const uint8_t* e = page + 4 + lo * entry_;
      if (first_child == 0) {
        uint32_t record;
        std::memcpy(&record, e + 4, 4);
        // In a leaf lo == n means that all keys are smaller, and 0 stands for no record, since
        // record numbers start at 1.
        return lo < n ? record : 0;
      }
      uint32_t child;
      // The child number is copied out first, because e may point into buffer_, which the next
      // read overwrites.
      std::memcpy(&child, e, 4);
      pread(fd_, buffer_, 512, off_t(child) * 512);
      page = buffer_;
    }
  }

 private:
  int fd_;
  unsigned key_length_, entry_;
  std::vector<uint8_t> root_;
  uint8_t buffer_[512];
};

void BM_IndexLookups(benchmark::State& state) {
  const int count = int(state.range(0)), length = int(state.range(1));
  auto keys = index_keys(count, length);
  const std::string path = built_index(count, length);
  auto picks = lookup_picks(keys.size());
  PlainReader reader(path);
  LPVOID h;
  _DBIOPEN(dos(path).c_str(), &h, g_indexes);
  // An index handle points to its slot, which leads to the page cache and its count of file reads.
  auto* cache = static_cast<kvdbw::PageCache*>(static_cast<DBINDEXSLOT*>(h)->pageCache);
  uint64_t lookups = 0;
  // Taken after the opening, so the reads that opening caused are left out of the average.
  const uint64_t reads_before = cache->file_reads();
  kvbench::PairedTiming timing;
  for (auto _ : state)
    timing.round(
        [&] {
          DWORD record = 0;
          for (size_t p : picks)
            if (_DBTKEY(h, keys[p].data(), &record, g_indexes) != DB_OK) std::abort();
          lookups += picks.size();
          benchmark::DoNotOptimize(record);
        },
        [&] {
          uint32_t record = 0;
          // Adding up the results makes each find count towards a used value, so the compiler
          // cannot drop the calls.
          for (size_t p : picks) record += reader.find(keys[p].data());
          benchmark::DoNotOptimize(record);
        });
  timing.report(state, "plain_reader");
  // 20,000 reads over 10,000 lookups would give 2. The reader has its own file descriptor and does
  // not add to this count. The cache is asked before _DBICLOSE gives up the slot.
  state.counters["reads_per_lookup"] = double(cache->file_reads() - reads_before) / double(lookups);
  state.counters["depth"] = tree_depth(path);
  _DBICLOSE(h, g_indexes);
}

void BM_IndexWalk(benchmark::State& state) {
  const int count = int(state.range(0)), length = int(state.range(1));
  const std::string path = built_index(count, length);
  LPVOID h;
  _DBIOPEN(dos(path).c_str(), &h, g_indexes);
  char key[DB_MAX_KEYLEN];
  for (auto _ : state) {
    // The previous walk left the position at the end, so each iteration has to go back to the
    // start.
    _DBREWIND(h, g_indexes);
    DWORD record, steps = 0;
    while (_DBNKEY(h, key, &record, g_indexes) == DB_OK) ++steps;
    // A walk that misses or repeats keys would give a false figure, so the number of steps must
    // equal the number of keys.
    if (steps != DWORD(count)) std::abort();
  }
  _DBICLOSE(h, g_indexes);
}

// ---------------------------------------------------------------------------------------
// Removals: 1,000 calls removing the record at 10 + i % 50, then a flush.

std::vector<DWORD> removed_file_records(int records) {
  // ids lists the original numbers of the records still present, so a position in it is a record
  // number at that moment. The first call removes position 10, original record 10. The second
  // removes position 11 of the shortened list, original 12, and the third original 14. The result
  // is returned in ascending order, which the one-pass benchmark depends on.
  std::vector<DWORD> ids;
  for (int i = 1; i <= records; ++i) ids.push_back(DWORD(i));
  std::vector<bool> gone(size_t(records) + 1);
  for (int i = 0; i < kRemovals; ++i) {
    size_t at = size_t(10 + i % 50) - 1;
    gone[ids[at]] = true;
    ids.erase(ids.begin() + long(at));
  }
  std::vector<DWORD> out;
  for (int i = 1; i <= records; ++i)
    if (gone[size_t(i)]) out.push_back(DWORD(i));
  return out;
}

void BM_RemoveNearStart_Engine(benchmark::State& state) {
  const int records = int(state.range(0));
  const std::string master = engine_table(records), path = folder() + "/remove.dbf";
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration starts from a fresh copy, since the removals shorten the file and the master
    // serves other benchmarks too.
    std::filesystem::copy_file(master, path, std::filesystem::copy_options::overwrite_existing);
    state.ResumeTiming();
    LPVOID h;
    if (_DBOPEN(dos(path).c_str(), &h, g_tables) != DB_OK) std::abort();
    for (int i = 0; i < kRemovals; ++i)
      if (_DBRMVR(h, DWORD(10 + i % 50), g_tables) != DB_OK) std::abort();
    if (_DBFLUSH(h, g_tables) != DB_OK || _DBCLOSE(h, g_tables) != DB_OK) std::abort();
  }
}

// One pass: every record behind the first removed one read once, the kept ones written
// once, then the end mark, the cut and the count.
void BM_RemoveNearStart_OnePass(benchmark::State& state) {
  const int records = int(state.range(0));
  const std::string master = engine_table(records), path = folder() + "/pass.dbf";
  const std::vector<DWORD> removed = removed_file_records(records);
  std::vector<uint8_t> in(1 << 20), out(1 << 20);
  // Whole records only: 1,048,576 / 135 gives 7,767 per block, so no record is split between two
  // reads.
  const size_t per_block = in.size() / kRecordLength;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(master, path, std::filesystem::copy_options::overwrite_existing);
    state.ResumeTiming();
    int fd = open(path.c_str(), O_RDWR);
    size_t next = 0;
    // Writing starts at the first removed record. For record 10 that is 354 + 9 * 135 = 1569, and
    // everything ahead of it stays in place.
    uint64_t dst = kHeaderLength + uint64_t(removed[0] - 1) * kRecordLength;
    for (uint64_t s = removed[0]; s <= uint64_t(records);) {
      size_t count = std::min<uint64_t>(per_block, uint64_t(records) - s + 1);
      pread(fd, in.data(), count * kRecordLength, off_t(kHeaderLength + (s - 1) * kRecordLength));
      size_t kept = 0;
      for (size_t i = 0; i < count; ++i) {
        // Both sequences ascend, so a single cursor into removed is enough and no search is
        // needed.
        if (next < removed.size() && removed[next] == s + i) {
          ++next;
          continue;
        }
        std::memcpy(out.data() + kept * kRecordLength, in.data() + i * kRecordLength, kRecordLength);
        ++kept;
      }
      // dst never passes the end of the records already read, so writing into the same file
      // destroys nothing that is still needed.
      pwrite(fd, out.data(), kept * kRecordLength, off_t(dst));
      dst += kept * kRecordLength;
      s += count;
    }
    const uint8_t mark = 0x1A;
    pwrite(fd, &mark, 1, off_t(dst));
    // Cuts the file right behind the end mark. For 10,000 records 9,000 stay, and the size becomes
    // 354 + 9,000 * 135 + 1 = 1,215,355 bytes.
    if (ftruncate(fd, off_t(dst + 1)) != 0) std::abort();
    uint32_t count = uint32_t(records) - uint32_t(removed.size());
    // The DBF header keeps its record count in the four bytes at offset 4.
    pwrite(fd, &count, 4, 4);
    // The data is brought onto the disk inside the timed part, so the figure includes that wait.
    fdatasync(fd);
    close(fd);
  }
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int n : {10000, 100000, 1000000}) b->Arg(n);
}
// Registers six runs, three counts by two lengths. The benchmarks read the count as range(0) and
// the length as range(1), so the order within Args matters.
void key_sizes(benchmark::internal::Benchmark* b) {
  for (int n : {10000, 100000, 1000000})
    for (int length : {8, 30}) b->Args({n, length});
}

}  // namespace

BENCHMARK(BM_Append_Engine)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append_Shapelib)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan_Engine)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan_Shapelib)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomReads_Engine)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomReads_Shapelib)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexBuild)->Apply(key_sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexLookups)->Apply(key_sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexWalk)->Apply(key_sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveNearStart_Engine)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveNearStart_OnePass)->Apply(sizes)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Comes after the last benchmark, because the cached tables and indexes in this folder are
  // shared between them.
  std::filesystem::remove_all(folder());
  return 0;
}

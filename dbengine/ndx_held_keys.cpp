#include "ndx_held_keys.h"

#include "global_buffer.h"
#include "ndx_insert.h"
#include "ndx_page.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace kvdbw {

namespace {

// 4 MB: a build of 100,000 keys of 30 bytes goes into the tree in one pass. The memory is
// given back once the keys are in.
constexpr size_t kNormalBytes = size_t(4) << 20;
constexpr size_t kFirstBytes = size_t(16) << 10;

size_t g_limit = 0;

// The held entries live in a block of their own: the record number (4 bytes), then the
// key, one after another in the order they came.
struct HeldKeys {
  HGLOBAL self;
  HGLOBAL entries_handle;
  BYTE* entries;
  size_t used, capacity;
};

HeldKeys* held_of(const DBINDEXSLOT& s) { return static_cast<HeldKeys*>(s.heldKeys); }

size_t entry_bytes(const DBINDEXSLOT& s) { return 4 + size_t(s.keyLength); }

size_t limit() { return g_limit ? g_limit : kNormalBytes; }

void free_entries(HeldKeys& held) {
  free_block(held.entries_handle, held.entries);
  held.used = held.capacity = 0;
}

// Room for one more entry: false when the memory cannot be had.
bool make_room(DBINDEXSLOT& s, size_t bytes) {
  HeldKeys* held = held_of(s);
  if (!held) {
    GlobalBlock block = allocate_block(sizeof(HeldKeys));
    if (!block.data) return false;
    held = reinterpret_cast<HeldKeys*>(block.data);
    held->self = block.handle;
    s.heldKeys = held;
  }
  if (held->used + bytes <= held->capacity) return true;
  size_t capacity = std::max(kFirstBytes, held->capacity * 2);
  capacity = std::max(std::min(capacity, limit()), held->used + bytes);
  GlobalBlock block = allocate_block(capacity);
  if (!block.data) return false;
  if (held->used) std::memcpy(block.data, held->entries, held->used);
  free_block(held->entries_handle, held->entries);
  held->entries_handle = block.handle;
  held->entries = block.data;
  held->capacity = capacity;
  return true;
}

// An entry to sort: the first eight bytes of its key's order as one number (the weights
// of a text key, the bits of a number key arranged to sort as the doubles do), its
// record number, and where it is held.
struct SortEntry {
  uint64_t prefix;
  DWORD record;
  uint32_t index;
};

uint64_t text_prefix(const BYTE* key, unsigned length) {
  const BYTE* w = collation_weights();
  uint64_t prefix = 0;
  bool ended = false;
  for (unsigned i = 0; i < 8; ++i) {
    const BYTE weight = ended || i >= length ? 0 : w[key[i]];
    ended = ended || weight == 0;
    prefix = prefix << 8 | weight;
  }
  return prefix;
}

uint64_t number_prefix(const BYTE* key) {
  double value;
  std::memcpy(&value, key, sizeof value);
  if (value == 0) value = 0;  // -0 and 0 are one key
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits >> 63 ? ~bits : bits | (uint64_t(1) << 63);
}

// The entries in the order the tree keeps them; empty when there is no memory to sort.
std::vector<SortEntry> sorted_order(const DBINDEXSLOT& s, const BYTE* base, size_t count, size_t bytes) {
  std::vector<SortEntry> order;
  try {
    order.resize(count);
  } catch (const std::bad_alloc&) {
    return {};
  }
  for (size_t i = 0; i < count; ++i) {
    const BYTE* e = base + i * bytes;
    order[i] = {s.numberKeys ? number_prefix(e + 4) : text_prefix(e + 4, s.keyLength), w16::get_u32(e), uint32_t(i)};
  }
  // Text keys longer than eight bytes compare on when their first eight are equal and
  // neither text has ended; the tree's own comparison decides the order in the end.
  const bool longer = !s.numberKeys && s.keyLength > 8;
  std::sort(order.begin(), order.end(), [&](const SortEntry& a, const SortEntry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    if (longer && (a.prefix & 0xFF) != 0) {
      const int c = compare_keys(s, base + size_t(a.index) * bytes + 4, base + size_t(b.index) * bytes + 4);
      if (c != 0) return c < 0;
    }
    return a.record < b.record;
  });
  return order;
}

}  // namespace

void set_held_key_bytes(size_t bytes) { g_limit = bytes; }

WORD hold_key(DBINDEXSLOT& s, const void* key, DWORD record) {
  const size_t bytes = entry_bytes(s);
  if (held_of(s) && held_of(s)->used + bytes > limit())
    if (WORD rc = put_held_keys(s)) return rc;
  if (!make_room(s, bytes)) {
    // No memory to hold it: what is held goes in, and this key with it.
    if (WORD rc = put_held_keys(s)) return rc;
    return add_key(s, key, record);
  }
  HeldKeys& held = *held_of(s);
  w16::put_u32(held.entries + held.used, record);
  std::memcpy(held.entries + held.used + 4, key, s.keyLength);
  held.used += bytes;
  // No entry is current after an addition: stepping starts again from the first key.
  set_position_flag(s, DB_LEVEL_BEFORE_FIRST);
  return DB_OK;
}

WORD put_held_keys(DBINDEXSLOT& s) {
  HeldKeys* held = held_of(s);
  if (!held || held->used == 0) return DB_OK;
  // Taken out of the slot first: a failure on the way forgets what the slot holds.
  HGLOBAL handle = held->entries_handle;
  BYTE* base = held->entries;
  const size_t bytes = entry_bytes(s);
  const size_t count = held->used / bytes;
  held->entries_handle = 0;
  held->entries = nullptr;
  held->used = held->capacity = 0;

  const uint8_t position = position_flags(s);
  const std::vector<SortEntry> order = sorted_order(s, base, count, bytes);
  WORD rc = DB_OK;
  for (size_t i = 0; i < count && rc == DB_OK; ++i) {
    const BYTE* e = base + size_t(order.empty() ? i : order[i].index) * bytes;  // unsorted without memory
    rc = add_key(s, e + 4, w16::get_u32(e));
  }
  free_block(handle, base);
  if (rc != DB_OK) return rc;  // add_key took the index back to its last flush
  set_position_flag(s, position);
  return DB_OK;
}

void forget_held_keys(DBINDEXSLOT& s) {
  if (HeldKeys* held = held_of(s)) held->used = 0;
}

void drop_held_keys(DBINDEXSLOT& s) {
  HeldKeys* held = held_of(s);
  if (!held) return;
  free_entries(*held);
  HGLOBAL self = held->self;
  free_block(self, held);
  s.heldKeys = nullptr;
}

}  // namespace kvdbw

/*
 * Turns an index range and a formula into a list of record numbers, then orders that list by up to
 * three fields. Selecting looks up the end of the range first and the start second, then steps
 * through the table between them, testing each record and storing the numbers that pass. Sorting
 * rereads the listed records and compares keys built from their bytes. The list memory is one
 * block held in the shared database state, so allocating a new list ends the old one.
 */
#include "record_selection.h"

#include <w16/byte_io.h>
#include <w16/windows.h>

#include <kvutil.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "database_state.h"
#include "date_display.h"
#include "find_record.h"
#include "formula.h"
#include "index_table.h"
#include "record_access.h"

namespace kvdbmn {

namespace {

constexpr uint8_t kNoSortField = 0xFF;
constexpr size_t kWorkBytes = 300;

std::string boundedText(w16::ByteReader& r, size_t n) { return std::string(r.field(n)); }

bool isStoredDate(const std::string& text) {
  return text.size() == 8 && text.find_first_not_of("0123456789") == std::string::npos;
}

// Comparing one character past the longer text takes in the closing NUL, so "AB" and "ABC" do not
// compare equal.
int compareNoCase(const std::string& a, const std::string& b) {
  return _LSTRNICMP(a.c_str(), b.c_str(), int(std::max(a.size(), b.size())) + 1);
}

// The selection formula as tokenised work text in parentheses; false when it does not
// tokenise or fit.
bool workText(const std::string& formula, std::string* work) {
  work->clear();
  if (formula.empty()) return true;
  // Two of the 300 bytes are kept for the parentheses: 297 characters of tokens make 299 with
  // them, plus the NUL.
  char tokens[kWorkBytes - 2] = {};
  if (tokenizeFormula(tokens, formula.c_str()) != 0) return false;
  *work = "(" + std::string(tokens) + ")";
  return true;
}

// Walks from the current record to the end record, testing each record of the kind.
bool scanRange(DBCONTEXT* c, std::span<uint32_t> list, std::span<const uint8_t> code, int kind,
               uint32_t endRecord, uint32_t* count) {
  for (;;) {
    if (testFormula(c, code) == 1) {
      // A full list fails the whole selection instead of cutting it short; matches that exactly
      // fill the list still succeed.
      if (*count >= list.size()) return false;
      list[(*count)++] = c->currentRecord;
    }
    // The end record is compared after its own test, so it belongs to the range, and a range of
    // one record is tested once. Stepping first would run past the end.
    if (c->currentRecord == endRecord) return true;
    if (stepRecord(c, kind == kRemovedRecords ? 2 : 1) != 0) return false;
  }
}

int selectIn(DBCONTEXT* c, std::span<uint32_t> list, const SelectionRange& range, int kind, uint32_t* count) {
  std::string work;
  if (!workText(range.formula, &work)) return 0;
  const FIELDOBJ* field = nullptr;
  std::string start = range.start, end = range.end;
  // Indexes count from 1. Zero or a number beyond the table's indexes selects without an index,
  // and start and end are then looked up with no field.
  if (range.index >= 1 && range.index <= kMaxIndexes && range.index <= c->indexes) {
    INDEXDESC* d = indexDesc(range.index);
    field = d ? findFieldByNumber(d->fieldNumber) : nullptr;
    if (!field) return 0;
    setCurrentIndex(c, range.index);
    // Dates are compared in their stored form of eight digits. 01/01/80 also has eight characters,
    // but its slashes send it through displayToDate.
    if (d->typeCode == kDate) {
      if (!start.empty() && !isStoredDate(start)) start = displayToDate(start);
      if (!end.empty() && !isStoredDate(end)) end = displayToDate(end);
      if (!start.empty() && !end.empty() && start > end) return 0;
    } else if (d->typeCode == kCharacter) {
      if (!start.empty() && !end.empty() && compareNoCase(start, end) > 0) return 0;
    }
  } else {
    setCurrentIndex(c, 0);
  }

  // The end of the range: a wildcard reaches every key that begins with what precedes it.
  if (size_t w = end.find_first_of("*?+"); w != std::string::npos) end[w] = '\xFF';
  int found = 0;
  // The lookup works by moving the current record, so the end's number must be taken before the
  // start is looked up.
  int rc = findRecord(c, field, end.c_str(), kind, &found, kFromStart | kRangeEnd);
  if (rc != 0) {
    // An end value that cannot be placed selects nothing, while an empty one falls back to the
    // last record of the kind.
    if (!end.empty()) return 0;
    rc = kind == kRemovedRecords ? lastRemovedRecord(c) : lastRecord(c);
    if (rc != 0) return 1;  // no record of the kind at all
  }
  uint32_t endRecord = c->currentRecord;

  // The start is cut at its first wildcard, so "AB*" is looked up as "AB", whereas the same text
  // as an end keeps a high byte there.
  if (size_t w = start.find_first_of("*?+"); w != std::string::npos) start.resize(w);
  firstRecord(c);
  rc = findRecord(c, field, start.c_str(), kind, &found, kFromStart | kRangeStart);
  if (rc == kNotFound) return 0;
  if (rc != 0) {
    if (kind == kRemovedRecords) {
      if (firstRemovedIfAny(c) != 0) return 1;
    } else if (firstRecord(c) != 0) {
      return 1;
    }
  }

  uint8_t code[kSelectionFormulaBytes] = {};
  // Only a formula with a logical result can choose records; one of another type makes the
  // selection answer 0.
  if (!work.empty() && compileFormula(work.c_str(), code) != kTypeLogical) return 0;
  std::span<const uint8_t> program = work.empty() ? std::span<const uint8_t>() : std::span<const uint8_t>(code);
  return scanRange(c, list, program, kind, endRecord, count) ? 1 : 0;
}

// One sort key of a record: its bytes over the field's display width, and its number.
struct SortKey {
  int16_t fieldNumber = 0;
  uint16_t offset = 0;
  uint16_t storedWidth = 0;
  uint16_t width = 0;
  bool numeric = false;
  bool ascending = true;
};

// The numbers go by position in the key list and are set only for numeric keys; the bytes hold
// every key, one after the other.
struct SortEntry {
  uint32_t record;
  std::string bytes;
  double numbers[3];
};

std::vector<SortKey> sortKeys(const uint8_t sort[3], uint8_t directions) {
  std::vector<SortKey> keys;
  for (int i = 0; i < 3; ++i) {
    // Unused slots close up, but each key keeps the direction bit of its own slot. With slots 5,
    // 0xFF, 7 and directions 4, field 5 sorts descending and field 7, now the second key,
    // ascending.
    if (sort[i] == kNoSortField) continue;
    const FIELDOBJ* object = findFieldByNumber(sort[i]);
    const DBFIELDDEF* def = object ? fieldDef(object->fieldNumber) : nullptr;
    if (!object || !def) continue;
    SortKey k;
    k.fieldNumber = object->fieldNumber;
    k.offset = object->recordOffset;
    k.storedWidth = def->width;
    k.width = uint16_t(std::max(0, fieldDisplayWidth(object)));
    k.numeric = object->typeCode == kNumeric;
    k.ascending = directions & (1u << i);
    if (k.width) keys.push_back(k);
  }
  return keys;
}

void buildEntry(const std::vector<SortKey>& keys, const char* record, size_t length, SortEntry* e) {
  e->bytes.clear();
  for (size_t i = 0; i < keys.size(); ++i) {
    const SortKey& k = keys[i];
    std::string part(k.width, ' ');
    size_t n = std::min<size_t>(k.width, k.storedWidth);
    // The copy stops at the end of the record: a key 10 wide at offset 96 of a 100-byte record
    // takes 4 bytes, and the rest stays blank.
    if (k.offset < length) n = std::min(n, length - k.offset);
    else n = 0;
    std::memcpy(part.data(), record + k.offset, n);
    if (k.numeric) {
      std::string text = part.substr(part.find_first_not_of(' ') == std::string::npos ? part.size()
                                                                                     : part.find_first_not_of(' '));
      double v = 0;
      textToNumber(text.c_str(), &v);
      e->numbers[i] = v;
    }
    // Numeric keys add their bytes too, because compareEntries moves its offset by the width of
    // every key.
    e->bytes += part;
  }
}

int compareEntries(const std::vector<SortKey>& keys, const SortEntry& a, const SortEntry& b) {
  size_t at = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    const SortKey& k = keys[i];
    int r = 0;
    if (k.numeric) {
      r = a.numbers[i] > b.numbers[i] ? 1 : a.numbers[i] < b.numbers[i] ? -1 : 0;
    } else {
      r = _LSTRNICMP(a.bytes.data() + at, b.bytes.data() + at, k.width);
      r = r > 0 ? 1 : r < 0 ? -1 : 0;
    }
    at += k.width;
    // The first key that differs decides, turned round for a descending key; equal keys pass the
    // choice to the next one.
    if (r != 0) return k.ascending ? r : -r;
  }
  return 0;
}

}  // namespace

// The parts are read in block order, 1 + 41 + 41 + 123 = 206 bytes, so the order of these reads is
// the layout.
SelectionRange readSelectionRange(std::span<const uint8_t, kSelectionBlockBytes> block) {
  w16::ByteReader r(block);
  SelectionRange range;
  range.index = r.u8();
  range.start = boundedText(r, 41);
  range.end = boundedText(r, 41);
  range.formula = boundedText(r, 123);
  return range;
}

int selectRecords(DBCONTEXT* c, std::span<uint32_t> list, const SelectionRange& range, int kind,
                  uint32_t* count) {
  *count = 0;
  int remembered = c->currentIndex;
  int answer = 0;
  try {
    answer = selectIn(c, list, range, kind, count);
  } catch (const std::bad_alloc&) {
    answer = kStatusNoMemory;
  }
  // A failed scan may already have counted matches, so any answer but 1 clears the count.
  if (answer != 1) *count = 0;
  setCurrentIndex(c, remembered);
  return answer;
}

void sortRecordList(DBCONTEXT* c, std::span<uint32_t> list, const uint8_t sort[3], uint8_t directions,
                    uint32_t count) {
  count = uint32_t(std::min<size_t>(count, list.size()));
  if (count < 2) return;
  std::vector<SortKey> keys = sortKeys(sort, directions);
  if (keys.empty()) return;
  std::vector<char> record(c->recordLength + 1);
  auto read = [&](uint32_t n, SortEntry* e) {
    uint8_t removed = 0;
    // A record that cannot be read sorts as if all its fields were blank.
    if (!readRecordInto(c, n, record.data(), &removed)) std::fill(record.begin(), record.end(), ' ');
    buildEntry(keys, record.data(), c->recordLength, e);
  };
  try {
    // Every key is built once; the sort moves the prepared entries.
    std::vector<SortEntry> entries(count);
    for (uint32_t p = 0; p < count; ++p) {
      entries[p].record = list[p];
      read(list[p], &entries[p]);
    }
    std::sort(entries.begin(), entries.end(),
              [&](const SortEntry& a, const SortEntry& b) { return compareEntries(keys, a, b) < 0; });
    // The list is rewritten only after the sort is done, so running out of memory earlier leaves
    // it whole for the fallback.
    for (uint32_t p = 0; p < count; ++p) list[p] = entries[p].record;
  } catch (const std::bad_alloc&) {
    // Without room for the keys they are read from the table at every comparison.
    SortEntry a, b;
    std::sort(list.begin(), list.begin() + count, [&](uint32_t x, uint32_t y) {
      read(x, &a);
      read(y, &b);
      return compareEntries(keys, a, b) < 0;
    });
  }
}

// Frees the previous list first, so pointers and spans taken from it end here. The extra entry
// keeps the request above zero bytes for an empty table.
uint32_t* allocRecordList(DBCONTEXT* c) {
  freeRecordList();
  RecordList& list = databaseState().recordList;
  const uint32_t entries = c->total + 1;
  list.handle = GlobalAlloc(GHND, DWORD(entries) * sizeof(uint32_t));
  if (!list.handle) return nullptr;
  list.entries = entries;
  list.numbers = static_cast<uint32_t*>(GlobalLock(list.handle));
  return list.numbers;
}

void freeRecordList() {
  RecordList& list = databaseState().recordList;
  if (!list.handle) return;
  GlobalUnlock(list.handle);
  GlobalFree(list.handle);
  // Clearing the state makes a second call return at once.
  list = RecordList{};
}

std::span<uint32_t> moduleRecordList() {
  const RecordList& list = databaseState().recordList;
  if (!list.handle) return {};
  return {list.numbers, list.entries};
}

}  // namespace kvdbmn

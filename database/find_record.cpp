/*
 * Searches read candidate records into the record buffer and test kind and contents there. A hit
 * becomes the current record and is saved in the record copy; a miss after such reads copies the
 * record copy back, so the buffer again holds the current record. findRecord picks the route: by
 * number, by range, through the table when no index is current, key by key through an index, or
 * straight to a key. Index walks step from the engine's position in the index, so that position
 * must be set first.
 */
#include "find_record.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "database_state.h"
#include "date_display.h"
#include "engine_slots.h"
#include "index_table.h"
#include "record_access.h"
#include "wildcard.h"

namespace kvdbmn {

namespace {

bool qualifies(int kind, uint8_t removed) {
  return (kind == kActiveRecords && !removed) || (kind == kRemovedRecords && removed);
}

bool isWildcard(const std::string& text) { return text.find_first_of("*?+") != std::string::npos; }

// Tells 20240131, which can be used as it stands, from a date typed in display form such as
// 1/31/2024, which has to be converted.
bool isStoredDate(const std::string& text) {
  return text.size() == 8 && text.find_first_not_of("0123456789") == std::string::npos;
}

// Relies on the record copy still holding the current record, so take may run only for a real hit.
void restore(DBCONTEXT* c) { std::memcpy(recordBuffer(c), recordCopy(c), c->recordLength); }

void take(DBCONTEXT* c, uint32_t n) {
  c->currentRecord = n;
  std::memcpy(recordCopy(c), recordBuffer(c), c->recordLength);
}

int goTo(DBCONTEXT* c, const char* text, int kind, int* found) {
  // A number of any length beyond the table finds nothing: it is compared whole, never cut
  // to the record number's width.
  errno = 0;
  // Text without a leading number gives 0 and so ends as kMovedToFirst.
  long long n = std::strtoll(text, nullptr, 10);
  if (errno == ERANGE && n > 0) n = LLONG_MAX;
  uint8_t removed = 0;
  if (n >= 1 && n <= static_cast<long long>(c->total)) {
    if (readRecordInto(c, uint32_t(n), recordBuffer(c), &removed) && qualifies(kind, removed)) {
      take(c, uint32_t(n));
      if (c->currentIndex) locateInIndex(c);
      return 0;
    }
    restore(c);
  }
  // A number inside the table whose record is of the other kind also reports DB_EOF.
  if (found) *found = n < 1 ? kMovedToFirst : DB_EOF;
  return kNotFound;
}

// Matches the record in the record buffer: positive when it matches, -1 when it lies
// beyond the pattern.
int matchRecord(DBCONTEXT* c, const FIELDOBJ* field, const std::string& pattern) {
  return matchWildcard(fieldText(c, field).c_str(), pattern.c_str());
}

// Walks index d forward from its position; ordered says the index is on the searched
// field, so that a value beyond the pattern ends the walk.
int walkKeys(DBCONTEXT* c, INDEXDESC* d, const FIELDOBJ* field, const std::string& pattern, int kind,
             bool ordered, int* found) {
  char key[kKeyBytes];
  DWORD rec = 0;
  for (;;) {
    WORD st = _DBNKEY(d->index, key, &rec, indexSlots());
    if (st != DB_OK) {
      if (found) *found = st;
      break;
    }
    uint8_t removed = 0;
    // An unreadable record is passed over and does not end the walk.
    if (!readRecordInto(c, rec, recordBuffer(c), &removed)) continue;
    int m = matchRecord(c, field, pattern);
    if (m > 0 && qualifies(kind, removed)) {
      take(c, rec);
      if (found && ordered) *found = DB_NEXTKEY;
      return 0;
    }
    if (m < 0 && ordered) break;
  }
  restore(c);
  if (ordered) locateInIndex(c);
  return kNotFound;
}

// The range modes by record number.
int rangeByNumber(DBCONTEXT* c, const char* text, int kind, int* found, bool end) {
  errno = 0;
  long long n = std::strtoll(text, nullptr, 10);
  if (errno == ERANGE) n = n > 0 ? LLONG_MAX : LLONG_MIN;
  long long total = static_cast<long long>(c->total);
  int where = 0;
  // With 50 records, an end of 80 starts at 50 and reports DB_EOF with the hit. An end below 1 or
  // a start above 50 never enters the loop.
  if (end && n > total) {
    n = total;
    where = DB_EOF;
  }
  if (!end && n < 1) n = 1;
  for (long long r = n; r >= 1 && r <= total; r += end ? -1 : 1) {
    uint8_t removed = 0;
    if (readRecordInto(c, uint32_t(r), recordBuffer(c), &removed) && qualifies(kind, removed)) {
      take(c, uint32_t(r));
      if (found) *found = where;
      return 0;
    }
  }
  restore(c);
  if (found) *found = end ? kMovedToFirst : DB_EOF;
  return kNotFound;
}

// Character keys are compared over the index's key length, the other types over 8 bytes whatever
// that length is.
bool sameKey(const INDEXDESC* d, const char* a, const char* b) {
  size_t n = d->typeCode == kCharacter ? d->keyLength : 8;
  return std::memcmp(a, b, n) == 0;
}

// The range modes in the field's index.
int rangeByKey(DBCONTEXT* c, INDEXDESC* d, const char* text, int kind, int* found, bool end) {
  char key[kKeyBytes];
  bool display = d->typeCode == kDate && !isStoredDate(text);
  makeKey(key, text, d->keyLength, d->typeCode, display);
  // Done after makeKey, so the byte survives whatever makeKey made of it. Only the first 0xFF
  // counts, and only inside the key length: in AB followed by 0xFF it is key[2].
  if (end && d->typeCode == kCharacter)
    if (const char* high = std::strchr(text, '\xFF'); high && high - text < d->keyLength) key[high - text] = '\xFF';
  char entry[kKeyBytes] = {};
  DWORD rec = 0;
  WORD st = _DBTKEY(d->index, key, &rec, indexSlots());
  if (!end) {
    // Fixed by where the text's key landed; skipping records of the other kind afterwards does not
    // change it.
    int where = st == DB_OK ? 0 : DB_NEXTKEY;
    while (st == DB_OK || st == DB_NEXTKEY) {
      uint8_t removed = 0;
      if (readRecordInto(c, rec, recordBuffer(c), &removed) && qualifies(kind, removed)) {
        take(c, rec);
        if (found) *found = where;
        return 0;
      }
      st = _DBNKEY(d->index, entry, &rec, indexSlots());
    }
    restore(c);
    locateInIndex(c);
    if (found) *found = DB_EOF;
    return kNotFound;
  }
  // With keys 10, 20, 20, 30, an end of 20 steps on to 30 and the first step back gives the last
  // 20, reported as 0. An end of 25 lands on 30 at once and steps back to the same 20, reported as
  // DB_NEXTKEY. An end of 40 starts behind 30.
  int where = st == DB_OK ? 0 : st == DB_NEXTKEY ? DB_NEXTKEY : DB_EOF;
  if (st == DB_OK) {
    // Past every entry of this key: the walk back starts at the first greater one.
    do st = _DBNKEY(d->index, entry, &rec, indexSlots());
    while (st == DB_OK && sameKey(d, entry, key));
  }
  if (st != DB_OK && st != DB_NEXTKEY) _DBFWD(d->index, indexSlots());
  while (_DBPKEY(d->index, entry, &rec, indexSlots()) == DB_OK) {
    uint8_t removed = 0;
    if (readRecordInto(c, rec, recordBuffer(c), &removed) && qualifies(kind, removed)) {
      take(c, rec);
      if (found) *found = where;
      return 0;
    }
  }
  restore(c);
  locateInIndex(c);
  if (found) *found = where;
  return kNotFound;
}

}  // namespace

bool& findResetIndex() { return databaseState().findResetsIndex; }

// Reads whichever record is in the buffer, so during a search this is the candidate. A memo gives
// its ten stored bytes, not its text; a field without a definition gives an empty string.
std::string fieldText(DBCONTEXT* c, const FIELDOBJ* field) {
  const DBFIELDDEF* def = fieldDef(field->fieldNumber);
  size_t width = field->typeCode == kMemo ? 10 : def ? def->width : 0;
  const char* at = recordBuffer(c) + field->recordOffset;
  std::string text(at, strnlen(at, width));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int findRecord(DBCONTEXT* c, const FIELDOBJ* field, const char* text, int kind, int* found, int flags) {
  if (!text || !*text) return kEmptyText;
  // The end wins if both range flags are set. A field that the current index is not on falls
  // through to the ordinary search.
  if (flags & (kRangeEnd | kRangeStart)) {
    bool end = flags & kRangeEnd;
    INDEXDESC* d = c->currentIndex ? indexDesc(c->currentIndex) : nullptr;
    if (!field) return rangeByNumber(c, text, kind, found, end);
    if (d && d->fieldNumber == field->fieldNumber) return rangeByKey(c, d, text, kind, found, end);
  }
  if (!field) return goTo(c, text, kind, found);
  std::string pattern = text;
  bool wildcard = isWildcard(pattern);
  // A date with wildcards stays as typed and is matched against the stored digits.
  if (field->typeCode == kDate && !wildcard && !isStoredDate(pattern)) pattern = displayToDate(pattern);
  bool fromStart = flags & kFromStart;

  // The switch outlasts the search, even a failed one. If several indexes are on the field, the
  // last one stays current.
  if (findResetIndex())
    for (int i = 1; i <= c->indexes; ++i)
      if (indexDesc(i)->fieldNumber == field->fieldNumber) setCurrentIndex(c, i);
  INDEXDESC* d = c->currentIndex ? indexDesc(c->currentIndex) : nullptr;

  if (!d) {
    // The n >= 1 test stops the loop should n wrap round to 0.
    for (uint32_t n = fromStart ? 1 : c->currentRecord + 1; n >= 1 && n <= c->total; ++n) {
      uint8_t removed = 0;
      if (!readRecordInto(c, n, recordBuffer(c), &removed) || !qualifies(kind, removed)) continue;
      if (matchRecord(c, field, pattern) > 0) {
        take(c, n);
        return 0;
      }
    }
    restore(c);
    return kNotFound;
  }

  bool onField = d->fieldNumber == field->fieldNumber;
  if (wildcard || !onField) {
    if (fromStart) _DBREWIND(d->index, indexSlots());
    else locateInIndex(c);
    return walkKeys(c, d, field, pattern, kind, onField, found);
  }

  // The searched field's own index and a plain text: go to its key.
  int current = c->currentRecord ? matchRecord(c, field, pattern) : 0;
  // The buffer must hold the current record on entry. In key order everything after a record
  // beyond the pattern is beyond it too, and no candidate has been read yet, so there is nothing
  // to restore.
  if (!fromStart && current < 0) return kNotFound;
  // The current record matches already, so the search goes on behind it; jumping to the key could
  // find the same record again.
  if (!fromStart && current > 0) {
    locateInIndex(c);
    return walkKeys(c, d, field, pattern, kind, true, found);
  }
  char key[kKeyBytes];
  makeKey(key, pattern.c_str(), d->keyLength, d->typeCode, false);
  DWORD rec = 0;
  WORD st = _DBTKEY(d->index, key, &rec, indexSlots());
  // Only an exact key enters the loop, which then steps over matching records of the other kind.
  while (st == DB_OK) {
    uint8_t removed = 0;
    if (!readRecordInto(c, rec, recordBuffer(c), &removed)) break;
    if (matchRecord(c, field, pattern) <= 0) break;
    if (qualifies(kind, removed)) {
      take(c, rec);
      if (found) *found = DB_NEXTKEY;
      return 0;
    }
    st = _DBNKEY(d->index, key, &rec, indexSlots());
  }
  restore(c);
  locateInIndex(c);
  return kNotFound;
}

}  // namespace kvdbmn

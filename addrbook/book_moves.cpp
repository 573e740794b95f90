// Moving through the active records in name order. The index holds one entry for every
// active record; the moves keep the index cursor, the current number and the current key
// together, and set only those: the caller reads the current record.
#include "address_book.h"

#include <cstring>

namespace addrbook {
namespace {

// Steps the index one way until an entry whose record is not deleted.
WORD stepActive(bool forward) {
  Book& b = book();
  Key key{};
  Image image;
  for (;;) {
    DWORD number = 0;
    WORD rc = forward ? _DBNKEY(b.index, key.data(), &number, b.index_slots)
                      : _DBPKEY(b.index, key.data(), &number, b.index_slots);
    if (rc != DB_OK) return rc;
    BYTE deleted = 0;
    if (_DBGETR(b.table, number, image.data(), &deleted, b.table_slots) != DB_OK) return kReadFailed;
    if (deleted) continue;
    b.current = number;
    b.key = imageKey(image.data());
    return DB_OK;
  }
}

}  // namespace

WORD moveFirst() {
  Book& b = book();
  if (!b.index) return kFailed;
  if (WORD rc = _DBREWIND(b.index, b.index_slots)) return rc;
  if (b.active == 0) {
    b.key = Key{};
    return DB_OK;
  }
  return stepActive(true);
}

WORD moveLast() {
  Book& b = book();
  if (!b.index) return kFailed;
  if (WORD rc = _DBFWD(b.index, b.index_slots)) return rc;
  WORD rc = stepActive(false);
  if (endOfBook(rc)) return moveFirst();
  return rc;
}

WORD moveNext() {
  Book& b = book();
  if (!b.index) return kFailed;
  WORD rc = stepActive(true);
  if (endOfBook(rc)) moveLast();
  return rc;
}

WORD movePrevious() {
  Book& b = book();
  if (!b.index) return kFailed;
  WORD rc = stepActive(false);
  if (endOfBook(rc)) moveFirst();
  return rc;
}

WORD positionAtCurrent() {
  Book& b = book();
  if (!b.index) return kFailed;
  DWORD number = 0;
  Key key{};
  WORD rc = _DBTKEY(b.index, b.key.data(), &number, b.index_slots);
  if (rc == DB_OK || rc == DB_NEXTKEY) {
    std::memcpy(key.data(), b.key.data(), kKeyBytes);
    for (;;) {
      if (number == b.current) return DB_OK;
      if (_DBNKEY(b.index, key.data(), &number, b.index_slots) != DB_OK) break;
      if (std::memcmp(key.data(), b.key.data(), kKeyBytes) != 0) break;  // past the key's entries
    }
  }
  // No entry carries the number: the first active record of the table becomes current.
  _DBREWIND(b.index, b.index_slots);
  Image image;
  for (DWORD n = 1; n <= b.total; ++n) {
    BYTE deleted = 0;
    if (_DBGETR(b.table, n, image.data(), &deleted, b.table_slots) != DB_OK) break;
    if (deleted) continue;
    b.current = n;
    b.key = imageKey(image.data());
    return DB_OK;
  }
  b.current = b.total + 1;
  return DB_OK;
}

WORD findActiveByPosition(DWORD position) {
  Book& b = book();
  if (position < 1 || position > b.active) return kFailed;
  if (WORD rc = moveFirst()) return rc;
  for (DWORD p = 1; p < position; ++p)
    if (WORD rc = moveNext()) return rc;
  return DB_OK;
}

WORD positionOfCurrent(DWORD& position) {
  Book& b = book();
  const DWORD wanted = b.current;
  const Key wanted_key = b.key;
  position = 0;
  WORD rc = moveFirst();
  for (DWORD p = 1; rc == DB_OK && p <= b.active; ++p) {
    if (b.current == wanted) {
      position = p;
      break;
    }
    rc = moveNext();
  }
  b.current = wanted;
  b.key = wanted_key;
  positionAtCurrent();
  if (rc == kReadFailed) return rc;
  return position ? DB_OK : kFailed;
}

WORD firstSelected(bool& found) {
  Book& b = book();
  found = false;
  if (WORD rc = moveFirst()) return rc;
  if (b.active == 0) return DB_OK;
  ADDRRECORD record;
  for (;;) {
    if (readRecord(b.current, record) != DB_OK) return kReadFailed;
    if (record.mark == kSelectedMark) {
      found = true;
      return readCurrent();
    }
    WORD rc = moveNext();
    if (endOfBook(rc)) return DB_OK;
    if (rc) return rc;
  }
}

}  // namespace addrbook

// Reading, writing, saving, deleting and restoring the book's records.
#include "address_book.h"

#include <cstring>

namespace addrbook {

// With no hook bound the record keeps what the caller put in it, so callers fill it first:
// deleteCurrent copies b.record before it asks the card.
void takeCard(ADDRRECORD& record) {
  Book& b = book();
  if (b.card.take) b.card.take(record);
}

void showRecord(const ADDRRECORD& record) {
  Book& b = book();
  if (!b.display_suspended && b.card.show) b.card.show(record);
}

// The deleted flag is not looked at, so a deleted record reads like an active one. b.key follows
// the record read while b.current stays, so reading another number leaves the two apart.
WORD readRecord(DWORD number, ADDRRECORD& out) {
  Book& b = book();
  if (!b.table) return kFailed;
  Image image;
  BYTE deleted = 0;
  if (WORD rc = _DBGETR(b.table, number, image.data(), &deleted, b.table_slots)) return rc;
  imageToRecord(image.data(), out);
  b.key = imageKey(image.data());
  return DB_OK;
}

WORD readCurrent() {
  Book& b = book();
  if (WORD rc = readRecord(b.current, b.record)) return rc;
  showRecord(b.record);
  if (b.card.edits_read) b.card.edits_read();
  return DB_OK;
}

WORD writeRecord(Image& image, bool append) {
  Book& b = book();
  if (!b.table || !b.index) return kFailed;
  const DWORD number = append ? b.total + 1 : b.current;
  const Key key = imageKey(image.data());
  if (!append) {
    // The old entry is looked up by b.key, the key it was stored under, because an edit can give
    // the new image a different one. A missing entry is no failure; the new one is added below.
    WORD rc = _DBRMVKEY(b.index, b.key.data(), number, b.index_slots);
    if (rc != DB_OK && rc != DB_NOTFOUND) return rc;
  }
  // The record first, then its entry: an entry never names a record that is not there.
  if (WORD rc = append ? _DBPUTR(b.table, number, image.data(), b.table_slots)
                       : _DBUPDR(b.table, number, image.data(), b.table_slots))
    return rc;
  if (WORD rc = _DBAKEY(b.index, key.data(), number, b.index_slots)) return rc;
  if (append) {
    b.total = number;
    b.current = number;
    ++b.active;
  }
  imageToRecord(image.data(), b.record);
  showRecord(b.record);
  // An appended record counts as the blank placeholder until the caller decides: undeleteRecord
  // clears the flag afterwards.
  b.blank = append;
  b.key = key;
  // The index cursor follows the record, so that the next step starts from it.
  return positionAtCurrent();
}

WORD saveEdits() {
  Book& b = book();
  if (!b.table) return kFailed;
  if (b.blank) {
    b.blank = false;
    takeCard(b.record);
    Image image;
    recordToImage(b.record, image);
    if (imageBlank(image.data())) {
      if (b.active < 2) b.blank = true;  // the placeholder stays a placeholder
    } else if (WORD rc = writeRecord(image, false)) {
      return rc;
    }
    DWORD size = 0;
    if (WORD rc = _DBSIZE(b.table, &size, b.table_slots)) return rc;
    b.total = size;
  } else {
    Image stored;
    BYTE deleted = 0;
    if (WORD rc = _DBGETR(b.table, b.current, stored.data(), &deleted, b.table_slots)) return rc;
    takeCard(b.record);
    Image image;
    recordToImage(b.record, image);
    // The mark is not an edit: the select command writes it itself.
    if (std::memcmp(image.data() + 1, stored.data() + 1, kImageBytes - 1) != 0) {
      if (WORD rc = writeRecord(image, false)) return rc;
    }
  }
  if (b.card.states_changed) b.card.states_changed();
  return DB_OK;
}

// The append goes to b.total + 1: with five records, all deleted, the placeholder becomes record 6
// and b.active is 1, so closeBook sees 1 against 6 and packs.
WORD makePlaceholder() {
  Book& b = book();
  clearRecord(b.record);
  showRecord(b.record);
  Image image;
  recordToImage(b.record, image);
  b.active = 0;
  if (WORD rc = writeRecord(image, true)) return rc;
  b.active = 1;
  b.blank = true;
  return DB_OK;
}

WORD deleteCurrent() {
  Book& b = book();
  if (!b.table || !b.index) return kFailed;
  // The copy takes the card's fields too, so edits not yet saved come back with an undelete.
  b.undelete_copy = b.record;
  takeCard(b.undelete_copy);
  if (WORD rc = _DBFLUSH(b.table, b.table_slots)) return rc;
  const Key old_key = b.key;
  const DWORD old_number = b.current;
  // positionAtCurrent sets b.current to b.total + 1 when it finds no active record; there is
  // nothing to delete then.
  if (old_number > b.total) return DB_OK;

  // A neighbour: the next active record, else the previous one.
  const DWORD old_active = b.active;
  bool neighbour = false;
  DWORD neighbour_number = 0;
  Key neighbour_key{};
  if (old_active >= 2) {
    // At the last record moveNext returns the end code. With records 4, 7, 2 in name order and 2
    // current, the position is put back to 2 and movePrevious yields 7.
    WORD rc = moveNext();
    if (rc == DB_OK && b.current != old_number) {
      neighbour = true;
    } else {
      b.current = old_number;
      b.key = old_key;
      positionAtCurrent();
      rc = movePrevious();
      neighbour = rc == DB_OK && b.current != old_number;
    }
    if (rc == kReadFailed) {
      b.current = old_number;
      b.key = old_key;
      positionAtCurrent();
      return rc;
    }
    neighbour_number = b.current;
    neighbour_key = b.key;
  }

  // The mark comes before the index entry: if removing the key fails, the leftover entry names a
  // deleted record, which stepActive skips.
  if (WORD rc = _DBDELETE(b.table, old_number, b.table_slots)) return rc;
  WORD rc = _DBRMVKEY(b.index, old_key.data(), old_number, b.index_slots);
  if (rc != DB_OK && rc != DB_NOTFOUND) return rc;
  --b.active;
  b.blank = false;

  if (neighbour) {
    b.current = neighbour_number;
    b.key = neighbour_key;
    if (WORD move_rc = positionAtCurrent()) return move_rc;
    if (WORD read_rc = readCurrent()) return read_rc;
  } else {
    b.key = Key{};
    if (WORD place_rc = makePlaceholder()) return place_rc;
  }
  b.can_undelete = true;
  return DB_OK;
}

WORD undeleteRecord() {
  Book& b = book();
  if (!b.can_undelete) return DB_OK;
  // Saving first keeps the shown card's edits, and a placeholder that was typed in stops being
  // blank: bookEmpty() turns false and the restored record is appended instead of written over it.
  if (WORD rc = saveEdits()) return rc;
  b.record = b.undelete_copy;
  showRecord(b.record);
  ADDRRECORD restored = b.undelete_copy;
  takeCard(restored);
  Image image;
  recordToImage(restored, image);
  // In an emptied book the restored record takes the placeholder's place rather than
  // leaving a blank card beside it.
  if (WORD rc = writeRecord(image, !bookEmpty())) return rc;
  if (WORD rc = flushBook()) return rc;
  b.can_undelete = false;
  b.blank = false;
  return DB_OK;
}

}  // namespace addrbook

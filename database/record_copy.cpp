/*
 * Copies records from a source table into the open database, mapping fields by name and converting
 * each value to the type and width of its target. copyRecords drives it all: it opens the source,
 * has matchFields pair the fields, checks disk space, then builds each record in the open
 * database's record buffer and appends it or replaces a match. The field map made by matchFields
 * is used again after a rebuild, when sort fields, formulas and criteria that hold old field or
 * index numbers are rewritten. Record counts, the current record and the report work area live in
 * the shared DBCONTEXT, so they change as the copy runs.
 */
#include "record_copy.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include <w16/kernel.h>

#include "database_state.h"
#include "date_display.h"
#include "engine_slots.h"
#include "field_tokens.h"
#include "file_access.h"
#include "find_record.h"
#include "index_table.h"
#include "kdf_file.h"
#include "list_view_file.h"
#include "module_messages.h"
#include "record_access.h"
#include "report_file.h"

namespace kvdbmn {

namespace {

// A letter that is not in kTypeLetters counts as character. The test of letter is needed because
// strchr also finds the terminating NUL, which would give an index past the last type.
int typeCodeOf(char letter) {
  const char* at = std::strchr(kTypeLetters, std::toupper(static_cast<unsigned char>(letter)));
  return at && letter ? int(at - kTypeLetters) : kCharacter;
}

// A memo field takes 10 bytes in the table for its reference, whatever width its definition gives.
// Every record offset here is a running sum of these widths, so source and target must both be
// measured this way.
int tableWidth(const DBFIELDDEF& f) { return f.type == 'M' ? 10 : f.width; }

// Goes up to the next cluster even from an exact multiple, so the estimate errs on the high side:
// 5000 with clusters of 2048 gives 6144, and 4096 gives 6144 too. A cluster size of 0 leaves the
// need as it is.
uint64_t roundUp(uint64_t need, uint64_t cluster) { return cluster ? (need / cluster + 1) * cluster : need; }

// The source's own table and memo slots stay apart from the open database's.
struct SourceFiles {
  LPVOID table = nullptr;
  LPVOID memo = nullptr;
  // Closes whatever was opened on every way out of copyRecords. A pointer must therefore be null
  // when its open failed, which is why the failure branches reset it.
  ~SourceFiles() {
    if (memo) _DBMCLOSE(memo, memoSlots());
    if (table) _DBCLOSE(table, tableSlots());
  }
};

// A file that cannot be opened counts as 0 bytes, and so does one whose size comes back negative
// from the 32-bit seek.
uint64_t fileSize(const std::string& path) {
  HFILE f = _lopen(path.c_str(), READ);
  if (f == HFILE_ERROR) return 0;
  LONG size = _llseek(f, 0, 2);
  _lclose(f);
  return size > 0 ? uint64_t(size) : 0;
}

// The new number of each old index (0 when its field has no index any more), from the
// index records at the end of the old definition.
std::vector<uint8_t> indexRenumbering(const DBCONTEXT* c, const std::string& oldDefinition, const uint8_t* fieldMap) {
  // Entry k belongs to old index k; entry 0 stays unused because indexes count from 1. Each early
  // return hands back all zeros, which makes the criteria drop their index.
  std::vector<uint8_t> renumbered(kMaxIndexes + 1, 0);
  std::vector<uint8_t> old;
  if (!readWholeFile(oldDefinition, old) || old.size() < kDefinitionFixedBytes) return renumbered;
  int count = w16::ByteReader(old, kKdfIndexCount).u16();
  // The records are located by counting back from the end of the file, so a count larger than the
  // file can hold has to be turned away before that subtraction.
  if (count > kMaxIndexes || size_t(count) * kIndexRecordBytes > old.size()) return renumbered;
  // The index records end the file: {field number, base name}.
  w16::ByteReader records(old, old.size() - size_t(count) * kIndexRecordBytes);
  for (int k = 1; k <= count; ++k) {
    int oldField = records.i16();
    records.skip(kIndexRecordBytes - 2);
    // The old index survives only if its field was matched; 0xFF marks a source field that went
    // nowhere. If old index 2 was on field 5, field 5 is now field 3 and new index 1 is on field
    // 3, entry 2 becomes 1.
    if (oldField < 0 || oldField >= kFieldMapEntries || fieldMap[oldField] == 0xFF) continue;
    for (int i = 1; i <= c->indexes; ++i)
      if (indexDesc(i)->fieldNumber == fieldMap[oldField]) renumbered[size_t(k)] = uint8_t(i);
  }
  return renumbered;
}

// Criteria keep an index number and the range of its values: an index that went takes its
// range with it.
void renumberCriteriaIndex(uint8_t* criteria, const std::vector<uint8_t>& indexes) {
  if (criteria[0] == 0) return;
  // A number beyond the table's range is treated like an index that went, which also keeps the
  // lookup inside the vector.
  criteria[0] = criteria[0] <= kMaxIndexes ? indexes[criteria[0]] : 0;
  if (criteria[0] == 0) std::memset(criteria + 1, 0, 82);  // start and end values
}

// Translates the field numbers that reports and the list view keep (mode 0).
void renumberReferences(DBCONTEXT* c, const uint8_t* fieldMap, int oldFields, const std::vector<uint8_t>& indexes) {
  // Three sort fields are kept as one byte each, with 0xFF for none. A field that was not matched
  // maps to 0xFF as well, so its sort level simply falls away.
  auto mapSort = [&](uint8_t* sort) {
    for (int i = 0; i < 3; ++i)
      if (sort[i] != 0xFF) sort[i] = sort[i] < kFieldMapEntries ? fieldMap[sort[i]] : 0xFF;
  };
  // Slot 0, the default report, has just been made anew from the new form.
  for (int slot = 1; slot <= kMaxReportSlot; ++slot) {
    // Each slot is loaded into c->report, changed there and written back under the same number.
    // Slots that cannot be read are passed over.
    if (readReportDef(c, &c->report, slot) != 0) continue;
    for (COLUMNOBJ* col = firstReportColumn(&c->report); col; col = nextReportColumn(col))
      renumberFieldTokens(col->formula, sizeof col->formula, fieldMap, oldFields);
    mapSort(c->report.sortFields);
    renumberCriteriaIndex(c->report.criteria, indexes);
    writeReportDef(c, &c->report, slot);
  }
  if (readListView(c)) {
    resetListOrder();
    mapSort(listViewCriteria() + 206);
    renumberCriteriaIndex(listViewCriteria(), indexes);
    writeListView(c);
  } else {
    resetListOrder();
    resetListViewCriteria();
  }
}

}  // namespace

MergeHooks& mergeHooks() { return databaseState().mergeHooks; }

// The caller must fill fieldMap with 0xFF first, since that value is what marks a source field as
// still free. Same-named fields are paired first, then the hook may place the leftovers. Each
// source field fills at most one target and each target takes at most one source; the result is
// the number of targets filled.
int matchFields(const DBFIELDDEF* source, const DBFIELDDEF* target, int sourceCount, int targetCount,
                bool* memoFlag, FieldMatch* matches, uint8_t* fieldMap) {
  std::vector<uint16_t> offsets(static_cast<size_t>(sourceCount));
  // Widths of 20, 10 and 8 give offsets 0, 20 and 30. The first field starts at 0 because the
  // removed mark is delivered apart from the record bytes.
  for (int i = 0, at = 0; i < sourceCount; at += tableWidth(source[i]), ++i) offsets[size_t(i)] = uint16_t(at);
  int filled = 0;
  auto fill = [&](int j, int i) {
    int sourceWidth = tableWidth(source[i]);
    matches[j] = {uint8_t(typeCodeOf(source[i].type)), uint8_t(std::min(sourceWidth, tableWidth(target[j]))),
                  offsets[size_t(i)], int16_t(i)};
    fieldMap[i] = uint8_t(j);
    ++filled;
  };
  for (int j = 0; j < targetCount; ++j) {
    matches[j] = FieldMatch{};
    for (int i = 0; i < sourceCount; ++i)
      if (fieldMap[i] == 0xFF && sameName(fieldName(&source[i]), fieldName(&target[j]))) {
        fill(j, i);
        break;
      }
  }
  for (int i = 0; i < sourceCount && filled < targetCount && mergeHooks().askFieldMatch; ++i) {
    if (fieldMap[i] != 0xFF) continue;
    int j = mergeHooks().askFieldMatch(target, targetCount, source[i].name);
    // An answer is taken only for a target that is in range and still empty, so a choice in the
    // dialog cannot displace a match by name.
    if (j >= 0 && j < targetCount && matches[j].sourceField < 0) fill(j, i);
  }
  *memoFlag = false;
  // Only memos that were matched count, so a source memo field that nothing takes does not require
  // its memo file.
  for (int j = 0; j < targetCount; ++j)
    if (matches[j].sourceField >= 0 && matches[j].sourceType == kMemo) *memoFlag = true;
  return filled;
}

// Numeric targets are right-aligned and lose leading characters when too narrow; other types are
// left-aligned and lose trailing ones. Both are padded with blanks. copyWidth matters only for the
// non-numeric types.
void copyFieldValue(const char* source, int sourceWidth, uint8_t sourceType, char* target, int targetWidth,
                    uint8_t targetType, int copyWidth, char decimal) {
  std::memset(target, ' ', size_t(targetWidth));
  if (targetType == kNumeric) {
    int s = sourceWidth;
    // A character value is taken without its trailing blanks, so that it lands right-aligned.
    if (sourceType == kCharacter)
      while (s > 1 && source[s - 1] == ' ') --s;
    // The character value "12.5" followed by two blanks shrinks to 4 characters and lands in the
    // last 4 of an 8-wide field. A value of 10 characters going into 6 starts at its fifth.
    const char* from = s > targetWidth ? source + (s - targetWidth) : source;
    int n = std::min(s, targetWidth);
    char* to = target + (targetWidth - n);
    bool seenDecimal = false;
    for (int k = 0; k < n; ++k) {
      char ch = from[k];
      // Only the first decimal point is kept and later ones turn blank: "1.2.3" becomes "1.2 3".
      // With a decimal comma the characters are copied unchanged.
      if (ch == decimal && decimal != ',') {
        if (seenDecimal) ch = ' ';
        seenDecimal = true;
      }
      to[k] = ch;
    }
    return;
  }
  std::memcpy(target, source, size_t(std::min(copyWidth, targetWidth)));
  // A date is kept only when every position is a digit; otherwise the whole field is blanked, so
  // no partial date is stored. A source shorter than the target ends in blanks and is dropped too.
  if (targetType == kDate)
    for (int k = 0; k < targetWidth; ++k)
      if (!std::isdigit(static_cast<unsigned char>(target[k]))) {
        std::memset(target, ' ', size_t(targetWidth));
        return;
      }
}

uint64_t copySpaceNeeded(const DBCONTEXT* c, uint32_t count, uint64_t memoBytes, uint64_t cluster) {
  uint64_t widths = 0;
  for (int j = 0; j < c->fields; ++j) widths += tableWidth(poolObject<DBFIELDDEF>(c->fieldTable)[j]);
  // For 100 records of 50 bytes and clusters of 4096, the table needs 8000 bytes, rounded to 8192.
  // An index with 20-byte keys adds 2512, and 10704 rounds to 12288.
  uint64_t need = roundUp(uint64_t(count) * widths + 3000, cluster);
  for (int i = 1; i <= c->indexes; ++i) {
    const INDEXDESC* d = indexDesc(i);
    if (d) need += uint64_t(count) * d->keyLength + 512;
    need = roundUp(need, cluster);
  }
  if (memoBytes) need = roundUp(need + memoBytes, cluster);
  return need;
}

int copyRecords(HWND, DBCONTEXT* c, const std::string& sourcePath, int mode, bool oemSource) {
  std::string directory, base;
  splitDatabasePath(sourcePath, directory, base);
  // Rebuild and purge read the database's own former files, kept under the .~BF and .~BT
  // extensions; a merge reads an ordinary table and memo file.
  bool own = mode != kCopyMerge;
  std::string tablePath = directory + base + (own ? ".~BF" : ".DBF");
  std::string memoPath = directory + base + (own ? ".~BT" : ".DBT");

  SourceFiles source;
  if (_DBOPEN(tablePath.c_str(), &source.table, tableSlots()) != DB_OK) {
    source.table = nullptr;
    return 1;
  }
  WORD sourceLength = 0;
  BYTE month, day, year, sourceCount = 0;
  DBFIELDDEF sourceFields[DB_MAX_FIELDS] = {};
  DWORD records = 0;
  if (_DBGETF(source.table, &sourceLength, &month, &day, &year, &sourceCount, sourceFields, tableSlots()) != DB_OK ||
      _DBSIZE(source.table, &records, tableSlots()) != DB_OK)
    return 1;

  uint8_t fieldMap[kFieldMapEntries];
  std::memset(fieldMap, 0xFF, sizeof fieldMap);
  std::vector<FieldMatch> matches(size_t(std::max<int>(c->fields, 1)));
  DBFIELDDEF* target = fieldDef(0);
  bool memoSource = false;
  int filled = matchFields(sourceFields, target, sourceCount, c->fields, &memoSource, matches.data(), fieldMap);

  // Disk space, before anything is written.
  DOSDISKFREE space{};
  // DOS drive numbers start at 1 for A, so a directory on C: gives 3; 0 stands for the current
  // drive. If the query fails, the copy goes on without a space check.
  UINT drive = c->directory[0] && c->directory[1] == ':' ? UINT(std::toupper(c->directory[0]) - 'A' + 1) : 0;
  if (DosGetDiskFree(drive, &space) == 0) {
    uint64_t cluster = uint64_t(space.sectors_per_cluster) * space.bytes_per_sector;
    uint64_t memoBytes = own && memoSource ? fileSize(memoPath) : 0;
    uint64_t need = copySpaceNeeded(c, records, memoBytes, cluster);
    if (need > space.avail_bytes) {
      char text[256];
      std::snprintf(text, sizeof text, moduleString(kStringNoDiskSpace).c_str(),
                    drive ? char('A' + drive - 1) : 'C', (unsigned long)((need - space.avail_bytes) / 1024));
      moduleMessage(kStringNoDiskSpace, text);
      return 3;
    }
  }

  std::vector<char> sourceMemo;
  if (memoSource) {
    sourceMemo.assign(kMemoBufferBytes, 0);
    if (_DBMOPEN(memoPath.c_str(), &source.memo, memoSlots()) != DB_OK) {
      source.memo = nullptr;
      return 20;
    }
  }

  int status = 0;
  // A key an index refuses does not stop the copy: every record still comes over, and the
  // answer says the indexes missed keys.
  bool keysRefused = false;
  if (filled > 0) {
    int keptIndex = c->currentIndex;
    int mergeKey = 0;
    if (mode == kCopyMerge && mergeHooks().chooseMergeKey) {
      // Cancelling answers 0 like a finished copy, with no record written. It has to happen before
      // the loop for that to hold.
      mergeKey = mergeHooks().chooseMergeKey();
      if (mergeKey < 0) return 0;
    }
    const INDEXDESC* keyDesc = mergeKey > 0 ? indexDesc(mergeKey) : nullptr;
    const FIELDOBJ* keyField = keyDesc ? findFieldByNumber(keyDesc->fieldNumber) : nullptr;
    // Without a source field behind the key there is no value to look up, so every record is
    // appended.
    if (keyField && matches[size_t(keyDesc->fieldNumber)].sourceField < 0) keyField = nullptr;

    std::vector<char> sourceRecord(size_t(sourceLength) + 1, 0);
    std::vector<uint16_t> offsets(size_t(c->fields));
    for (int j = 0, at = 0; j < c->fields; at += tableWidth(target[j]), ++j) offsets[size_t(j)] = uint16_t(at);
    char decimal = intlDate().decimal;
    const bool convert = oemSource && mode == kCopyMerge;
    std::vector<uint16_t> sourceOffsets(sourceCount);
    for (int i = 0, at = 0; i < sourceCount; at += tableWidth(sourceFields[i]), ++i) sourceOffsets[size_t(i)] = uint16_t(at);

    for (uint32_t r = 1; r <= records && status == 0; ++r) {
      BYTE removed = 0;
      if (_DBGETR(source.table, r, sourceRecord.data(), &removed, tableSlots()) != DB_OK) continue;
      // Purge is the one mode that leaves removed records behind; the others carry them over and
      // mark them again after the append.
      if (mode == kCopyPurge && removed) continue;
      if (convert)
        for (int i = 0; i < sourceCount; ++i)
          if (sourceFields[i].type == 'C') {
            char* at = sourceRecord.data() + sourceOffsets[size_t(i)];
            OemToAnsiBuff(at, at, sourceFields[i].width);
          }

      bool update = false;
      // The key value is looked up without trailing blanks, though at least one character stays. A
      // hit turns this record from an append into a replacement.
      if (keyField) {
        const FieldMatch& m = matches[size_t(keyDesc->fieldNumber)];
        std::string text(sourceRecord.data() + m.sourceOffset, m.copyWidth);
        while (text.size() > 1 && text.back() == ' ') text.pop_back();
        int found = 0;
        update = findRecord(c, keyField, text.c_str(), 1, &found, kFromStart) == 0;
      }

      char* buffer = recordBuffer(c);
      // Every write is checked: a memo the file cannot take fails the copy, and with it
      // a rebuild, before its commit point.
      auto putMemo = [&](const char* text, char* reference) {
        if (_DBPUTM(c->memo, text, reference, memoSlots()) == DB_OK) return true;
        status = DB_WRITEERR;
        return false;
      };
      for (int j = 0; j < c->fields && status == 0; ++j) {
        const FieldMatch& m = matches[size_t(j)];
        char* to = buffer + offsets[size_t(j)];
        int width = tableWidth(target[j]);
        int targetType = typeCodeOf(target[j].type);
        // Blanking comes first so that nothing from the previous record stays in the buffer.
        // Fields without a source, and memos going to a numeric or date field, end up blank.
        std::memset(to, ' ', size_t(width));
        if (m.sourceField < 0) continue;
        const char* from = sourceRecord.data() + m.sourceOffset;
        int sourceWidth = tableWidth(sourceFields[m.sourceField]);
        if (m.sourceType == kMemo) {
          sourceMemo.assign(kMemoBufferBytes, 0);
          if (_DBGETM(source.memo, from, sourceMemo.data(), memoSlots()) != DB_OK) continue;
          // The forced NUL bounds the text for the conversion and the loops below, which all run
          // to the terminator.
          sourceMemo.back() = '\0';
          if (convert) OemToAnsi(sourceMemo.data(), sourceMemo.data());
          // An empty memo is not written; its reference stays blank.
          if (targetType == kMemo && sourceMemo[0]) {
            putMemo(sourceMemo.data(), to);
          } else if (targetType == kCharacter) {
            // Control characters are skipped without using up width, so a line break joins its
            // neighbours: "ab", a line break and "cd" fill a 4-wide field as "abcd".
            int k = 0;
            for (const char* t = sourceMemo.data(); *t && k < width; ++t)
              if (static_cast<unsigned char>(*t) >= 32 && *t != 127) to[k++] = *t;
          }
        } else if (targetType == kMemo) {
          std::string text(from, size_t(sourceWidth));
          while (text.size() > 1 && text.back() == ' ') text.pop_back();
          putMemo(text.c_str(), to);
        } else {
          copyFieldValue(from, sourceWidth, m.sourceType, to, width, uint8_t(targetType), m.copyWidth, decimal);
        }
      }

      if (status != 0) {
        moduleMessage(kStringCannotWrite);
        break;
      }
      // A replacement leaves total and active alone. writeRecord acts on the current record, which
      // nothing sets between findRecord and here.
      if (update) {
        // A record the merge key found that cannot be replaced is said, as an append is.
        status = writeRecord(c, 0);
        if (status != 0) moduleMessage(kStringCannotWrite);
        continue;
      }
      uint32_t n = c->total + 1;
      if (WORD st = _DBPUTR(c->table, n, buffer, tableSlots())) {
        moduleMessage(kStringCannotWrite);
        status = st;
        break;
      }
      // The total advances only after the engine took the record, so a failed append leaves the
      // count matching the table.
      c->total = n;
      c->currentRecord = n;
      std::memcpy(recordCopy(c), buffer, c->recordLength);
      if (removed) {
        // The record must exist before it can be marked removed. total counts removed records and
        // active does not: 5 source records with 2 removed, rebuilt into an empty table, give
        // total 5 and active 3, while a purge gives 3 and 3.
        if (WORD st = _DBDELETE(c->table, n, tableSlots())) {
          moduleMessage(kStringCannotWrite);
          status = st;
          break;
        }
        c->lastRemoved = n;
      } else {
        ++c->active;
      }
      // Removed records keep their keys, as they do in the database itself, so that
      // restoring one finds it in its index.
      if (c->indexes && addKeys(c, n) != 0) keysRefused = true;
    }
    // The copy is done only once the table holds every record on disk.
    if (status == 0) {
      const int flushed = flushTable(c);
      if (flushed == DB_WRITEERR) {
        moduleMessage(kStringCannotWrite);
        status = DB_WRITEERR;
      } else if (flushed != 0) {
        // Flushing also keys the records that were waiting, so a failure other than a write error
        // means missed keys and not lost records.
        keysRefused = true;
      }
    }
    if (status == 0 && keysRefused) status = 19;
    // The index that was current before the copy is set again, also after a failed one.
    if (c->indexes) setCurrentIndex(c, keptIndex);
  }
  // Only a rebuild follows a changed definition, so only then do stored field and index numbers
  // need translating. The old index list comes from the former definition, kept as .~DF.
  if (status == 0 && mode == kCopyRebuild)
    renumberReferences(c, fieldMap, sourceCount, indexRenumbering(c, directory + base + ".~DF", fieldMap));
  return status;
}

}  // namespace kvdbmn

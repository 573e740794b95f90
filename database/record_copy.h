// Copying the records of a table into the open database field by field, matching fields
// by name: the rebuild after a definition change, the purge, and the merge.
#pragma once

#include <cstdint>
#include <string>

#include <kvdbw.h>
#include <w16/wintypes.h>

#include "db_context.h"

namespace kvdbmn {

constexpr int kCopyRebuild = 0;
constexpr int kCopyMerge = 1;
constexpr int kCopyPurge = 2;

// How a target field is filled.
struct FieldMatch {
  uint8_t sourceType = 0;   // type code of the source field
  uint8_t copyWidth = 0;    // the smaller of the two widths
  uint16_t sourceOffset = 0;
  int16_t sourceField = -1;  // -1: no source field fills it
};

// 0 done; 1 the source cannot be opened; 3 no memory or not enough disk space; 19 index
// keys could not be added; 20 the source memo file cannot be opened; else the engine
// status of a failed append or update. A merge source of DOS dBase (oemSource) has its
// character fields and memo texts in the OEM character set: they are converted to ANSI.
int copyRecords(HWND owner, DBCONTEXT* c, const std::string& sourcePath, int mode, bool oemSource = false);

int matchFields(const DBFIELDDEF* source, const DBFIELDDEF* target, int sourceCount, int targetCount,
                bool* memoFlag, FieldMatch* matches, uint8_t* fieldMap);

// One target field's bytes from a source field that is not a memo (width W = target).
void copyFieldValue(const char* source, int sourceWidth, uint8_t sourceType, char* target, int targetWidth,
                    uint8_t targetType, int copyWidth, char decimal);

// Dialog hooks of the merge (filled by the merge command's dialogs): the target field a
// source field without a same-named field goes to (-1 none), and the merge key index
// (0 none, -1 cancelled).
struct MergeHooks {
  int (*askFieldMatch)(const DBFIELDDEF* target, int targetCount, const char* sourceName) = nullptr;
  int (*chooseMergeKey)() = nullptr;
};
MergeHooks& mergeHooks();

// Bytes needed on the database's drive for copying count records (64-bit).
uint64_t copySpaceNeeded(const DBCONTEXT* c, uint32_t count, uint64_t memoBytes, uint64_t cluster);

}  // namespace kvdbmn

// Remove Records and Unremove Records: records chosen by a selection are removed or
// restored together.
#pragma once

#include <cstdint>
#include <span>

#include "db_context.h"
#include "record_selection.h"

namespace kvdbmn {

// What the last Remove Records, Unremove Records and Export asked for, kept while the
// module runs.
struct RememberedCriteria {
  uint8_t remove[kSelectionBlockBytes] = {};
  uint8_t unremove[kSelectionBlockBytes] = {};
  uint8_t exportBlock[kSelectionBlockBytes] = {};
  uint8_t exportSort[3] = {0xFF, 0xFF, 0xFF};
  uint8_t exportDirections = 0x07;
};

// Removes (restore false) or restores the listed records; the current index is kept.
// The number of records changed.
uint32_t changeListedRecords(DBCONTEXT* c, std::span<const uint32_t> records, bool restore);

// The commands: the selection dialog, then the change. false when nothing was changed
// (Cancel, no memory, or no record selected, which is said with a message).
bool removeRecordsCommand(bool restore);

}  // namespace kvdbmn

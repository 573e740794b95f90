// KVDBMN, the database module: what the frame and the other modules call.
#pragma once

#include <w16/wintypes.h>

// The module's one entry point for the frame (exported as _SENDAPP).
W16EXPORT LPARAM _SENDAPP(HINSTANCE instance, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Record selection for other programs --------------------------------------------------

#pragma pack(push, 1)
// How records of a database are selected and sorted; stored whole in the label maker's
// job files. Texts are NUL-terminated within their fields.
struct CRITERIA {
  WORD version;     // 0x0100, written by _INITCRITERIA
  BYTE index;       // 0 none (start and end are record numbers), 1 to 3 an index
  char start[41];   // as typed
  char end[41];
  char formula[123];  // with field names, at most 122 characters
  BYTE sort[3];     // field numbers of the first to third key, 0xFF none
  BYTE directions;  // bit i set: key i ascending
};
#pragma pack(pop)
static_assert(sizeof(CRITERIA) == 212, "the criteria block is 212 bytes");

// A record list: a global memory block of 32-bit record numbers (DWORD), the first count
// of them the selected records in their order.
W16EXPORT void _INITCRITERIA(CRITERIA* criteria);
// The database's selected and sorted records: a record list handle (unlocked) and its
// count, or 0 (count 0) when the database could not be used or the list not allocated.
// Runs the selection dialog with sort keys on the database at path and writes the block
// back on OK (Cancel leaves it as it was): 1, or 0 when the database could not be used.
W16EXPORT WORD _GETCRITERIA(HWND owner, LPCSTR path, CRITERIA* criteria);
W16EXPORT HGLOBAL _PROCESSCRITERIA(LPCSTR path, const CRITERIA* criteria, DWORD* count);
W16EXPORT void _DESTROYRECORDLIST(HGLOBAL list);

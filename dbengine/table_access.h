// Record access on an open table slot, shared by the table calls and the calls that
// combine an index step with a record read or write.
#pragma once

#include <kvdbw.h>

namespace kvdbw {

// _DBGETR (forward) and its backward form.
WORD read_record(DBTABLESLOT& slot, DWORD record, bool backward, LPSTR image, BYTE* deleted);
// _DBPUTR and _DBUPDR.
WORD put_record(DBTABLESLOT& slot, DWORD record, LPSTR image);
WORD update_record(DBTABLESLOT& slot, DWORD record, LPSTR image);

}  // namespace kvdbw

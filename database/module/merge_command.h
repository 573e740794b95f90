// The Merge command: the records of another database, an address book or a dBase table
// appended to the open database, field by field by name, or replacing the records a merge
// key finds.
#pragma once

#include <string>

namespace kvdbmn {

// Runs the file choice (starting in startDirectory) and the merge; true when records were
// merged (the record entry is then shown on the first record by the caller).
bool mergeCommand(const std::string& startDirectory);

}  // namespace kvdbmn

// The text lines of the list view and of list printing: a header with the column names, a
// separator under it, and a line for each record. All lines of one list have the same
// length, the header's.
#pragma once

#include <string>
#include <string_view>

#include "db_context.h"

namespace kvdbmn {

// " rec# | " and each column's name across its width, " | " between, ending in " |".
std::string listHeaderLine();
// The header with every "|" made "+" and every other character "-".
std::string listSeparatorLine(std::string_view header);
// The current record's number and its column values, each across its column's width.
std::string listRecordLine(DBCONTEXT* c);
// One field's value as the list shows it, over the field's stored width.
std::string listValueText(DBCONTEXT* c, const FIELDOBJ* field);

}  // namespace kvdbmn

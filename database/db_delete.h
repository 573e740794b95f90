// The Delete command's callback: whether a file is a database definition, and deleting
// every file of that database.
#pragma once

#include <w16/wintypes.h>

namespace kvdbmn {

constexpr WORD kDeleteAskOwner = 1;  // is it ours?
constexpr WORD kDeleteRemove = 2;    // delete it
constexpr int kDeleteOwnFiles = 12;  // a database definition: the module deletes it itself

int DBDELETEFILE(HWND dialog, LPCSTR path, WORD flags);

}  // namespace kvdbmn

/*
 * Answers the two requests of the delete callback. Both open the path in the module's one context,
 * only to look, which shows that it is a database definition; the first then closes it and claims
 * the file, the second removes the files that belong to it. A file that cannot be deleted does not
 * stop the remaining deletions.
 */
#include "db_delete.h"

#include <cstdio>
#include <string>

#include "db_lifecycle.h"
#include "file_access.h"
#include "module_messages.h"

namespace kvdbmn {

namespace {

// The format takes the message, the stem and an extension; a format that spells out its extension
// leaves the last argument unread.
void cannotDelete(const char* format, const std::string& a, const std::string& b) {
  char text[300];
  std::snprintf(text, sizeof text, format, moduleString(kStringCannotDelete).c_str(), a.c_str(), b.c_str());
  moduleMessage(kStringCannotDelete, text);
}

void removeDatabase(DBCONTEXT* c) {
  std::string stem = std::string(c->directory) + c->baseName;
  for (int i = 1; i <= c->indexes; ++i) {
    std::string extension = ".NX" + std::to_string(i);
    if (!deleteFile(stem + extension)) cannotDelete("%s\"%s%s\".", stem, extension);
  }
  int reports = c->reports;
  bool memo = c->memoFields > 0;
  closeDatabase(c);
  for (int slot = 0; slot <= reports; ++slot) {
    char extension[8];
    // Slot 10 gives .RPa, which keeps the extension at three characters.
    std::snprintf(extension, sizeof extension, ".RP%x", slot);
    if (fileExists(stem + extension) && !deleteFile(stem + extension)) {
      char text[300];
      std::snprintf(text, sizeof text, "%s\"%s.RP%d\".", moduleString(kStringCannotDelete).c_str(), stem.c_str(), slot);
      moduleMessage(kStringCannotDelete, text);
    }
  }
  deleteFile(stem + ".LV0");
  if (!deleteFile(stem + ".KDF")) cannotDelete("%s\"%s.KDF\".", stem, "");
  if (!deleteFile(stem + ".DBF")) cannotDelete("%s\"%s.DBF\".", stem, "");
  if (memo && !deleteFile(stem + ".DBT")) cannotDelete("%s\"%s.DBT\".", stem, "");
}

}  // namespace

// A removal answers 0 whether or not it succeeded.
int DBDELETEFILE(HWND, LPCSTR path, WORD flags) {
  int answer = 0;
  if (flags & kDeleteAskOwner) {
    if (initContext() && openDatabase(&dbContext(), path, OpenPurpose::look) == OpenResult::opened) {
      closeDatabase(&dbContext());
      answer = kDeleteOwnFiles;
    } else {
      moduleMessage(kStringNotADatabase);
    }
  } else if (flags & kDeleteRemove) {
    if (initContext() && openDatabase(&dbContext(), path, OpenPurpose::look) == OpenResult::opened) {
      removeDatabase(&dbContext());
      markDatabaseOpen(false);
    } else {
      std::string directory, base;
      splitDatabasePath(path, directory, base);
      char text[300];
      std::snprintf(text, sizeof text, moduleString(kStringNotCompleted).c_str(),
                    moduleString(kStringCannotOpen).c_str(), base.c_str());
      moduleMessage(kStringCannotOpen, text);
    }
  }
  // Either request has taken over the module's context, so it is dropped in both cases, and with
  // the suspended name gone resumeDatabase has nothing to reopen.
  discardContext();
  suspendedDatabase().baseName.clear();
  return answer;
}

}  // namespace kvdbmn

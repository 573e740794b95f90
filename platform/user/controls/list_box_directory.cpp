// The directory entries a list box lists for LB_DIR and DlgDirList: files matching a
// pattern by their DOS attributes, then the folder's directories as "[name]" and the drives
// as "[-c-]", all in lower case as Windows 3.1 shows them.
#include "user/controls/list_box.h"

#include <w16/kernel_file.h>

#include "kernel/drive_table.h"

#include <cstring>
#include <string>

namespace w16::controls {

int list_add_directory(HWND list, UINT attributes, const char* files) {
  std::string pattern = files && *files ? files : "*.*";
  int last = LB_ERR;
  auto add = [&](const std::string& text) {
    int r = int(SendMessage(list, LB_ADDSTRING, 0, LPARAM(text.c_str())));
    if (r >= 0) last = r;
    return r != LB_ERRSPACE;
  };
  constexpr UINT kTypeBits = DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_ARCHIVE;
  bool exclusive = attributes & DDL_EXCLUSIVE;
  // Files first: the listing shows the file names in lower case, as Windows 3.1 does.
  if (!exclusive || (attributes & kTypeBits) || !(attributes & (DDL_DIRECTORY | DDL_DRIVES))) {
    std::string oem(pattern.size() + 1, '\0');
    AnsiToOem(pattern.c_str(), oem.data());
    DOSFINDDATA found{};
    UINT want = (attributes & kTypeBits) & ~DDL_ARCHIVE;
    for (UINT rc = DosFindFirst(oem.c_str(), want, &found); rc == 0; rc = DosFindNext(&found)) {
      if (found.attrib & 0x10) continue;  // directories come below
      if (exclusive) {
        UINT file_bits = found.attrib & kTypeBits;
        if (!(attributes & kTypeBits) ? file_bits != 0 : !(file_bits & attributes & kTypeBits))
          continue;
      }
      char ansi[16];
      OemToAnsi(found.name, ansi);
      AnsiLower(ansi);
      if (!add(ansi)) return LB_ERRSPACE;
    }
  }
  if (attributes & DDL_DIRECTORY) {
    // The directories of the folder the pattern names.
    std::string folder = pattern;
    size_t cut = folder.find_last_of("\\:");
    folder = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
    std::string all = folder + "*.*";
    std::string oem(all.size() + 1, '\0');
    AnsiToOem(all.c_str(), oem.data());
    DOSFINDDATA found{};
    for (UINT rc = DosFindFirst(oem.c_str(), 0x10 | (attributes & (DDL_HIDDEN | DDL_SYSTEM)), &found);
         rc == 0; rc = DosFindNext(&found)) {
      if (!(found.attrib & 0x10) || strcmp(found.name, ".") == 0) continue;
      char ansi[16];
      OemToAnsi(found.name, ansi);
      AnsiLower(ansi);
      if (!add(std::string("[") + ansi + "]")) return LB_ERRSPACE;
    }
  }
  if (attributes & DDL_DRIVES) {
    for (int d = 0; d < dos::kDriveCount; ++d) {
      if (dos::drive_root(d).empty()) continue;
      if (!add(std::string("[-") + char('a' + d) + "-]")) return LB_ERRSPACE;
    }
  }
  return last;
}

}  // namespace w16::controls

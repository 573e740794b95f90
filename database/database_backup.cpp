/*
 * Copies the open database's files to another directory in three steps that share one file list:
 * the list is built, its total size is held against the room on the target drive, and each file is
 * then copied in blocks. On failure the helpers fill in a message number and the path concerned,
 * and the check and the copy both stop at the first such problem.
 */
#include "database_backup.h"

#include <whole_file_save.h>
#include <w16/kernel.h>

#include <cctype>
#include <cstdio>

#include "db_lifecycle.h"
#include "file_access.h"
#include "index_table.h"

namespace kvdbmn {

namespace {

constexpr UINT kCopyBlock = 32 * 1024;  // _lread and _lwrite count in 16 bits
constexpr uint64_t kPerFileSlack = 1024;

std::string nameOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\:/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The size of a file, or false when it cannot be opened (problem 318) or read (320).
bool sizeOf(const std::string& path, uint64_t* size, BackupProblem* problem) {
  OFSTRUCT of{};
  HFILE file = OpenFile(path.c_str(), &of, OF_READ);
  if (file == HFILE_ERROR) {
    *problem = {kStringNoSourceFile, path};
    return false;
  }
  // Origin 2 is the end of the file, so the position returned is its length; a failed seek gives a
  // negative one.
  const LONG end = _llseek(file, 0, 2);
  _lclose(file);
  if (end < 0) {
    *problem = {kStringReadingSource, path};
    return false;
  }
  *size = uint64_t(end);
  return true;
}

bool copyOne(const std::string& source, const std::string& destination, std::vector<char>& block,
             BackupProblem* problem) {
  // Tested before the destination is opened, so a backup onto itself ends without touching the
  // source.
  if (DosSameFile(source.c_str(), destination.c_str())) {
    *problem = {kStringSameDirectory, destination};
    return false;
  }
  OFSTRUCT of{};
  HFILE in = OpenFile(source.c_str(), &of, OF_READ);
  if (in == HFILE_ERROR) {
    *problem = {kStringNoSourceFile, source};
    return false;
  }
  WholeFileSave save(destination.c_str());
  if (!save.open()) {
    _lclose(in);
    *problem = {kStringNoDestinationFile, destination};
    return false;
  }
  for (;;) {
    const UINT got = _lread(in, block.data(), kCopyBlock);
    if (got == UINT(HFILE_ERROR)) {
      _lclose(in);
      *problem = {kStringReadingSource, source};
      return false;
    }
    if (got == 0) break;
    if (_lwrite(save.file(), block.data(), got) != got) {
      _lclose(in);
      *problem = {kStringWritingDestination, destination};
      return false;
    }
    // A short block marks the end: 70000 bytes come as 32768, 32768 and 4464. A file of exactly
    // 65536 bytes needs a third read, which gives 0 and leaves the loop above.
    if (got < kCopyBlock) break;
  }
  _lclose(in);
  if (!save.commit()) {
    *problem = {kStringWritingDestination, destination};
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> backupFileNames(const DBCONTEXT* c) {
  std::vector<std::string> files;
  for (int i = 1; i <= kMaxIndexes && i <= c->indexes; ++i)
    if (indexDesc(i)) files.push_back(indexFileName(c, i));
  // Report slots start at 0 and include the one numbered c->reports, while indexes start at 1. The
  // slot is written in lower-case hexadecimal, so slot 10 gives .RPa.
  for (int slot = 0; slot <= c->reports && slot < kReportSlots; ++slot) {
    char extension[8];
    std::snprintf(extension, sizeof extension, ".RP%x", slot);
    if (fileExists(databaseFile(c, extension))) files.push_back(databaseFile(c, extension));
  }
  files.push_back(databaseFile(c, ".KDF"));
  files.push_back(databaseFile(c, ".DBF"));
  if (c->memoFields > 0) files.push_back(databaseFile(c, ".DBT"));
  if (fileExists(databaseFile(c, ".LV0"))) files.push_back(databaseFile(c, ".LV0"));
  return files;
}

// Each file counts its size plus 1024 bytes: files of 5000 and 300 bytes need 7348. A file that
// cannot be measured ends the check at once, with drive already set but needed left as it was.
int checkBackupSpace(const std::vector<std::string>& files, const std::string& target, uint64_t* needed,
                     char* drive, BackupProblem* problem) {
  *drive = target.size() >= 2 && target[1] == ':' ? char(std::toupper(static_cast<unsigned char>(target[0])))
                                                    : char('A' + DosGetDrive());
  uint64_t need = 0;
  for (const std::string& f : files) {
    uint64_t size = 0;
    if (!sizeOf(f, &size, problem)) return -1;
    need += size + kPerFileSlack;
  }
  *needed = need;
  DOSDISKFREE space{};
  // A drive whose room cannot be read is not refused here; its writes report themselves.
  if (DosGetDiskFree(UINT(*drive - 'A' + 1), &space) != 0) return 1;
  // Room exactly equal to the need is refused.
  return need < space.avail_bytes ? 1 : 0;
}

bool backupDatabase(const std::vector<std::string>& files, const std::string& target, BackupProblem* problem) {
  std::vector<char> block(kCopyBlock);
  for (const std::string& f : files)
    if (!copyOne(f, target + nameOf(f), block, problem)) return false;
  return true;
}

}  // namespace kvdbmn

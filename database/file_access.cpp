#include "file_access.h"

#include <w16/kernel.h>

namespace kvdbmn {

namespace {

constexpr UINT kChunk = 32768;

bool writeAll(HFILE file, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    UINT n = UINT(std::min<size_t>(kChunk, bytes.size() - done));
    if (_lwrite(file, bytes.data() + done, n) != n) return false;
    done += n;
  }
  return true;
}

std::string oemName(const std::string& path) {
  std::string oem(path.size() + 1, '\0');
  AnsiToOem(path.c_str(), oem.data());
  oem.resize(path.size());
  return oem;
}

}  // namespace

// The new content of a file is written beside it under this name before it replaces it.
std::string unfinishedSaveName(const std::string& path) { return path + ".~NW"; }

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  // A save that ended before its replacing step left the old file whole: what it wrote
  // beside it never counted as saved.
  std::string unfinished = unfinishedSaveName(path);
  if (fileExists(unfinished)) deleteFile(unfinished);
  HFILE file = _lopen(path.c_str(), READ);
  if (file == HFILE_ERROR) return false;
  uint8_t buffer[kChunk];
  bool ok = true;
  for (;;) {
    UINT n = _lread(file, buffer, kChunk);
    if (n == UINT(HFILE_ERROR)) ok = false;
    if (n == 0 || n == UINT(HFILE_ERROR)) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  _lclose(file);
  return ok;
}

bool writeWholeFile(const std::string& path, std::span<const uint8_t> bytes) {
  // Written beside the file and brought onto the disk, then moved over it in one step:
  // whenever the process ends, the file holds either its old content or the new.
  std::string temp = unfinishedSaveName(path);
  HFILE file = _lcreat(temp.c_str(), 0);
  if (file == HFILE_ERROR) return false;
  bool ok = writeAll(file, bytes) && DosCommit(file) == 0;
  ok = _lclose(file) != HFILE_ERROR && ok;
  ok = ok && DosReplaceFile(oemName(temp).c_str(), oemName(path).c_str()) == 0;
  if (!ok) deleteFile(temp);
  return ok;
}

bool fileExists(const std::string& path) {
  OFSTRUCT of{};
  return OpenFile(path.c_str(), &of, OF_EXIST) != HFILE_ERROR;
}

bool renameFile(const std::string& from, const std::string& to) {
  return DosRename(oemName(from).c_str(), oemName(to).c_str()) == 0;
}

bool deleteFile(const std::string& path) { return DosDelete(oemName(path).c_str()) == 0; }

void splitDatabasePath(const std::string& path, std::string& directory, std::string& baseName) {
  size_t slash = path.find_last_of("\\:");
  directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  if (!directory.empty() && directory.back() == ':') directory += '\\';
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find('.');
  baseName = dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace kvdbmn

// File helpers: writing through the run-time library, and renaming.
#include <kvutil.h>
#include <w16/kernel.h>

#include <string>

size_t _LFWRITE(const void* buffer, size_t size, size_t count, FILE* stream) {
  if (!stream || size == 0 || count == 0) return 0;
  return std::fwrite(buffer, size, count, stream);
}

// The DOS service takes OEM names; the suite's paths are ANSI.
int _LRENAME(LPCSTR old_path, LPCSTR new_path) {
  std::string from(old_path);
  std::string to(new_path);
  AnsiToOem(from.c_str(), from.data());
  AnsiToOem(to.c_str(), to.data());
  return static_cast<int>(DosRename(from.c_str(), to.c_str()));
}

// Whether a file can be written: an existing one is opened for writing, a missing one is
// created and deleted again at once.
BOOL _UTISREADONLY(LPCSTR path) {
  OFSTRUCT of{};
  if (OpenFile(path, &of, OF_EXIST) != HFILE_ERROR) {
    const HFILE file = OpenFile(path, &of, OF_WRITE);
    if (file == HFILE_ERROR) return TRUE;
    _lclose(file);
    return FALSE;
  }
  const HFILE file = OpenFile(path, &of, OF_CREATE);
  if (file == HFILE_ERROR) return TRUE;
  _lclose(file);
  OpenFile(path, &of, OF_DELETE);
  return FALSE;
}

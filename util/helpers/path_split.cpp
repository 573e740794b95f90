// Splitting a DOS path into drive, directory, name and extension.
#include <kvutil.h>

#include <cstring>
#include <string_view>

namespace {

// Copies a part cut to the buffer's size, when there is a buffer.
void put_part(LPSTR buffer, std::string_view part) {
  // Callers pass null for a part they don't want.
  if (!buffer) return;
  // One byte is kept for the NUL; a longer part is cut without an error.
  const size_t n = part.size() < KV_PATH_PART_SIZE - 1 ? part.size() : KV_PATH_PART_SIZE - 1;
  if (n) std::memcpy(buffer, part.data(), n);
  buffer[n] = 0;
}

// The parts are views into the caller's path, so they hold no text of their own and must not
// outlive it.
struct PathParts {
  std::string_view drive, directory, name, extension;
};

// The order matters: drive and directory come off first, so a dot in a directory is not taken for
// an extension. "C:\A.B\README" gives "C:", "\A.B\", "README" and no extension.
PathParts split(std::string_view path) {
  PathParts p;
  if (path.size() >= 2 && path[1] == ':') {
    p.drive = path.substr(0, 2);
    path.remove_prefix(2);
  }
  const size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) {
    p.directory = path.substr(0, slash + 1);
    path.remove_prefix(slash + 1);
  }
  const size_t dot = path.rfind('.');
  // Without a dot, `dot` is npos and the whole rest is the name. The last dot decides: "A.B.TXT"
  // gives "A.B" and ".TXT", and ".TXT" alone gives an empty name.
  p.name = path.substr(0, dot);
  if (dot != std::string_view::npos) p.extension = path.substr(dot);
  return p;
}

}  // namespace

int __LSPLITPATH(LPCSTR path, LPSTR drive, LPSTR directory, LPSTR name, LPSTR extension) {
  const PathParts p = split(path ? std::string_view(path) : std::string_view());
  put_part(drive, p.drive);
  put_part(directory, p.directory);
  put_part(name, p.name);
  put_part(extension, p.extension);
  int found = 0;
  if (!p.drive.empty()) found |= KV_SPLIT_DRIVE;
  if (!p.directory.empty()) found |= KV_SPLIT_DIRECTORY;
  if (name) found |= KV_SPLIT_NAME;
  if (!p.extension.empty()) found |= KV_SPLIT_EXTENSION;
  // Wildcards are looked for in the uncut name and extension; one in the directory does not count.
  if (p.name.find_first_of("*?") != std::string_view::npos ||
      p.extension.find_first_of("*?") != std::string_view::npos)
    found |= KV_SPLIT_WILDCARD;
  return found;
}

LPSTR _SPLITNAME(LPCSTR path, LPSTR name, LPSTR extension, LPSTR drive_and_directory) {
  char drive[KV_PATH_PART_SIZE];
  char directory[KV_PATH_PART_SIZE];
  __LSPLITPATH(path, drive, directory, name, extension);
  // The name and extension are already filled in when this returns null.
  if (!drive_and_directory) return nullptr;
  const size_t d = std::strlen(drive);
  std::memcpy(drive_and_directory, drive, d);
  // The drive and directory are each cut separately, so the joined text can be longer than one
  // part buffer. The extra byte copied is the NUL.
  std::memcpy(drive_and_directory + d, directory, std::strlen(directory) + 1);
  return drive_and_directory;
}

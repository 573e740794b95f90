// DOS paths to host paths and back.
#include "kernel/dos_path.h"
#include "kernel/path_resolution.h"

#include "kernel/codepage.h"
#include "kernel/dos_names.h"
#include "kernel/drive_table.h"

#include <w16/kernel_text.h>

#include <sys/stat.h>

#include <algorithm>

#include <cerrno>

namespace w16::dos {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string ResolvedPath::host() const { return join_host(drive_root(drive), folders); }

// Walks the host names from the drive root down, looking up each DOS name in the folder reached so
// far. With no folders the result is the bare root, such as "C:\" for drive 2.
std::string ResolvedPath::dos() const {
  std::string path(1, char('A' + drive));
  path += ":\\";
  std::string folder = drive_root(drive);
  for (size_t i = 0; i < folders.size(); ++i) {
    if (i) path += '\\';
    std::string name;
    // A last entry that does not exist has no DOS name to look up, so it takes the upper-case form
    // below: "new.txt" becomes "NEW.TXT".
    if (i + 1 < folders.size() || exists) name = dos_name_in_folder(folder, folders[i]);
    if (name.empty()) name = oem_upper(cp::utf8_to_oem(folders[i]));
    path += name;
    // The walk follows the host name, not the DOS name just added, because the next lookup reads
    // the host folder.
    folder = join_host(folder, {folders[i]});
  }
  return path;
}

int resolve(std::string_view path, ResolvedPath& out) {
  if (path.empty()) return kDosPathNotFound;
  // Clears whatever an earlier call left in out. After a failure out may be partly filled, so it
  // counts only with kDosOk.
  out = ResolvedPath{};
  out.drive = current_drive();
  // A drive letter alone does not make the path absolute: "C:x" starts from the current directory
  // of C:, "C:\x" from its root.
  if (path.size() >= 2 && path[1] == ':') {
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return kDosInvalidDrive;
    out.drive = letter - 'A';
    path.remove_prefix(2);
  }
  const std::string& root = drive_root(out.drive);
  if (root.empty()) return kDosInvalidDrive;
  struct stat st;
  if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kDosInvalidDrive;

  if (!path.empty() && is_separator(path[0]))
    out.folders.clear();
  else
    out.folders = current_directory(out.drive);

  // Split into names; only the last may be missing.
  std::vector<std::string_view> names;
  size_t at = 0;
  while (at < path.size()) {
    size_t end = at;
    while (end < path.size() && !is_separator(path[end])) ++end;
    // Empty names are dropped, so doubled and trailing separators add nothing: "a\\b\" gives "a"
    // and "b".
    if (end > at) names.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  out.exists = true;
  bool found_last = false;  // else the folder reached (by "..", or the current one) is checked
  for (size_t i = 0; i < names.size(); ++i) {
    std::string_view name = names[i];
    bool last = i + 1 == names.size();
    // Reset for each name, so that "a\.." ends with false although "a" was found.
    found_last = false;
    if (name == ".") continue;
    if (name == "..") {
      // At the root there is nothing to pop, so ".." cannot climb above the drive.
      if (!out.folders.empty()) out.folders.pop_back();
      continue;
    }
    std::string folder = join_host(root, out.folders);
    std::optional<std::string> host = find_in_folder(folder, name);
    if (host) {
      out.folders.push_back(*host);
      found_last = true;
      // A name with more names after it must be a folder; a file in that position fails the whole
      // path.
      if (!last) {
        std::string next = join_host(folder, {*host});
        if (stat(next.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kDosPathNotFound;
      }
      continue;
    }
    // In "a\b\c" only "c" may be missing, and only when the folder that would hold it can be
    // listed.
    if (!last || !list_folder(folder)) return kDosPathNotFound;
    // A new name loses trailing dots and blanks, as DOS and Windows store it, and is made
    // in lower case: DOS cannot tell, but host tools that pair files by name (a table and
    // its memo file) look for the lower-case form.
    size_t keep = name.find_last_not_of(". ");
    // A name of nothing but dots and blanks, such as "...", would be empty after trimming.
    if (keep == std::string_view::npos) return kDosPathNotFound;
    std::string made = cp::oem_to_utf8(name.substr(0, keep + 1));
    // Only A to Z are lowered; accented letters keep their case.
    for (char& c : made)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    out.folders.push_back(made);
    out.exists = false;
    found_last = true;
  }
  // Reached for a bare root, for an empty remainder as in "C:", or when the path ends in "." or
  // "..". No lookup has confirmed the final folder then, and a current directory may have vanished
  // since it was set.
  if (!found_last) {
    std::string folder = join_host(root, out.folders);
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kDosPathNotFound;
  }
  return kDosOk;
}

bool creatable_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    // The cast matters where char is signed: OEM letters from 0x80 up would otherwise be negative
    // and be refused as control characters.
    if (uint8_t(c) < 0x20) return false;
    if (std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos) return false;
  }
  return true;
}

std::string oem_from_ansi(const char* ansi) {
  std::string oem(ansi ? ansi : "");
  // Converts in place in pieces whose length fits even a 16-bit UINT: 0x9000 bytes go as 0x8000
  // and then 0x1000. Splitting anywhere is harmless because each byte converts on its own.
  for (size_t at = 0; at < oem.size(); at += 0x8000)
    AnsiToOemBuff(oem.data() + at, oem.data() + at,
                  UINT(std::min<size_t>(oem.size() - at, 0x8000)));
  return oem;
}

std::string ansi_from_oem(std::string_view oem) {
  std::string ansi(oem);
  for (size_t at = 0; at < ansi.size(); at += 0x8000)
    OemToAnsiBuff(ansi.data() + at, ansi.data() + at,
                  UINT(std::min<size_t>(ansi.size() - at, 0x8000)));
  return ansi;
}

// not_found replaces only ENOENT, letting the caller choose between a missing file and a missing
// path. Errors not listed answer kDosAccessDenied.
int dos_error_from_errno(int error, int not_found) {
  switch (error) {
    case ENOENT:
      return not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EEXIST:
      return kDosFileExists;
    case EXDEV:
      return kDosNotSameDevice;
    default:
      return kDosAccessDenied;
  }
}

// Also succeeds when just the last name is missing, so a result does not prove that the file
// exists.
std::optional<std::string> to_host(std::string_view dos_oem) {
  ResolvedPath resolved;
  if (resolve(dos_oem, resolved) != kDosOk) return std::nullopt;
  return resolved.host();
}

std::optional<std::string> from_host(std::string_view host) {
  int drive;
  std::vector<std::string> folders;
  struct stat st;
  std::string path(host);
  // Unlike to_host, this needs an existing entry, which is why exists can be set to true below.
  if (path.empty() || stat(path.c_str(), &st) != 0) return std::nullopt;
  if (!locate_host(path, drive, folders)) return std::nullopt;
  ResolvedPath resolved;
  resolved.drive = drive;
  resolved.folders = std::move(folders);
  resolved.exists = true;
  std::string folder = drive_root(drive);
  for (const std::string& name : resolved.folders) {
    // Checked for each name first, because dos() would otherwise fall back to an upper-cased name
    // that the folder lookup does not know.
    if (dos_name_in_folder(folder, name).empty()) return std::nullopt;
    folder = join_host(folder, {name});
  }
  return resolved.dos();
}

}  // namespace w16::dos
